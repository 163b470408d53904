#pragma once
// The canvas driven as the editor drives it, headless: a window holding the canvas at the
// picture's size, a host as its delegate, a finger on the window, the main queue pumped, and
// the canvas's notifications recorded.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/MetalCanvasView.hpp"
#include "canvas/SliderNotifications.hpp"
#include "face/MaskManager.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/render/BrushTestSupport.hpp"
#include "tests/render/TintPass.hpp"
#include "tests/support/Portrait.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::test {

using Bytes = std::vector<std::uint8_t>;

// A picture of the bundle, or null when it is missing or unreadable.
inline img::ImagePtr bundledImage(const std::string& path) {
    const auto file = core::Bundle::path(path);
    if (!file) return nullptr;
    auto loaded = img::Image::load(*file);
    return loaded ? *loaded : nullptr;
}

// The faces of the photo found, as the router does before the editor opens.
inline void analyseFaces(const img::ImagePtr& photo) {
    auto& manager = MaskManager::shared();
    manager.image = photo;
    manager.processImageWithCallback([] {});
}

inline Bytes bytesOf(const gpu::TexturePtr& texture) {
    if (!texture) return {};
    const Pixels pixels(texture);
    return {pixels.at(0, 0), pixels.at(0, 0) + std::size_t(pixels.width) * pixels.height * 4};
}

inline Bytes bytesOf(const img::Bitmap& bitmap) {
    Bytes bytes;
    for (int y = 0; y < bitmap.height(); ++y) bytes.insert(bytes.end(), bitmap.row(y), bitmap.row(y) + bitmap.width() * 4);
    return bytes;
}

// Writes a picture of the bytes under the tests' output folder, for a person to look at.
inline void writePng(const Bytes& bytes, int width, int height, const std::string& name) {
    img::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) std::copy_n(bytes.begin() + std::size_t(y) * width * 4, width * 4, bitmap.row(y));
    const auto png = img::Image::make(std::move(bitmap))->encodePNG();
    ASSERT_TRUE(png);
    std::ofstream(outputPath(name), std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
}

// What the editor's host answers; it takes no touches unless told.
struct CanvasHost : MetalCanvasViewDelegate {
    bool accessories = false;
    bool takesTouches = false;
    bool isCanvasEditingEnabled() override { return !accessories; }
    bool isCanvasSlidingEnabled() override { return !accessories; }
    bool isAccessoriesLayerEnabled() override { return accessories; }
    bool handleTouchesBegan(const ui::TouchSet&, const ui::TouchEvent&) override { return takesTouches; }
    bool handleTouchesMoved(const ui::TouchSet&, const ui::TouchEvent&) override { return takesTouches; }
    bool handleTouchesEnded(const ui::TouchSet&, const ui::TouchEvent&) override { return takesTouches; }
    void showProgressAnimation() override {}
    double currentZoomScale() override { return 1; }
};

// A tool of the tests: paints its colour through the brush like the colour brush does.
class TestCanvas : public MetalCanvasView {
public:
    using MetalCanvasView::MetalCanvasView;
    static std::shared_ptr<TestCanvas> make(core::Rect2D frame) {
        auto canvas = std::make_shared<TestCanvas>(frame);
        canvas->setUpLayer();
        return canvas;
    }
    void activateTint(std::array<float, 4> colour = {0.9f, 0.1f, 0.6f, 1}) {
        installLibraryWithMaskBlend();
        tint = MetalShader::make<TintPass>(bounds().size, colour);
        clearUndoHistory();
        startPass(tint);
        linkPass(tint);
        clearStroke();
        brushShader()->setBrushDrawnTextureIntensity(1);
        brushShader()->setBrushingMode(BrushingModeBrushing);
    }
    // The edited picture becomes the picture given without being shown, as a tool's end may do.
    void drawIntoEditedPicture(const img::ImagePtr& picture) {
        draw(resources.getTextureFrom(picture), currentModifiedTexture);
    }
    std::shared_ptr<TintPass> tint;
};

// The notifications a canvas posts, in order.
class CanvasEvents {
public:
    struct Update {
        bool canUndo = false, canRedo = false;
        std::optional<float> intensity;
        std::optional<std::string> action;
    };
    CanvasEvents() {
        auto& center = core::NotificationCenter::defaultCenter();
        tokens_.push_back(center.addObserver(MetalCanvasView::MetalCanvasViewUndoRedoUpdateNotification,
                                             [this](const core::Notification& note) {
                                                 const auto* info = note.value<support::ZVObjectPtr>("info");
                                                 ASSERT_TRUE(info && *info);
                                                 Update update;
                                                 update.canUndo = *(*info)->value<bool>("canUndo");
                                                 update.canRedo = *(*info)->value<bool>("canRedo");
                                                 if (auto v = (*info)->value<float>("intensity")) update.intensity = *v;
                                                 if (auto v = (*info)->value<std::string>("action")) update.action = *v;
                                                 updates.push_back(update);
                                                 names.push_back("update");
                                             }));
        for (const char* name : {MetalCanvasView::MetalCanvasViewTouchStarted, MetalCanvasView::MetalCanvasViewTouchEnded,
                                 MetalCanvasView::MetalCanvasViewImageRendered})
            tokens_.push_back(center.addObserver(name, [this](const core::Notification& note) { names.push_back(note.name); }));
    }
    void clear() {
        updates.clear();
        names.clear();
    }
    std::vector<Update> updates;
    std::vector<std::string> names;

private:
    std::vector<std::shared_ptr<core::ObserverToken>> tokens_;
};

// The canvas of a picture in a window of its size, laid out (which loads the picture).
template <class Canvas = TestCanvas>
struct CanvasOnScreen {
    explicit CanvasOnScreen(const img::ImagePtr& picture) : window(windowFor(picture)), finger(*window) {
        canvas = Canvas::make({{0, 0}, picture ? picture->size() : core::Size2D{}});
        canvas->image = picture;
        canvas->canvasViewDelegate = host;
        window->addSubview(canvas);
        window->layoutIfNeeded();
    }
    // The frame on the screen and the edited picture, as bytes.
    Bytes screen() const { return bytesOf(canvas->presentedDrawable ? canvas->presentedDrawable->texture() : nullptr); }
    Bytes edited() const { return bytesOf(canvas->currentModifiedTexture); }
    // A stroke of the finger in canvas points (the window's, since the canvas sits at its origin).
    void stroke(core::Point2D from, core::Point2D to, int moves = 4) {
        finger.drag(from, to, moves);
        core::RunLoop::runUntilIdle();
    }

    static std::shared_ptr<ui::Window> windowFor(const img::ImagePtr& picture) {
        const core::Size2D size = picture ? picture->size() : core::Size2D{};
        return ui::test::makeWindow(std::max(size.width, 1.0), std::max(size.height, 1.0));
    }

    core::ScopedManualClock clock;
    std::shared_ptr<CanvasHost> host = std::make_shared<CanvasHost>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Canvas> canvas;
    ui::test::Finger finger;
};

// The editor's slider: a move between its begin and end notifications, then the main queue's turn.
inline void slide(MetalCanvasView& canvas, double value) {
    auto& center = core::NotificationCenter::defaultCenter();
    center.post(kMenuBarSliderDidBeginSliding);
    canvas.setSliderValue(value);
    center.post(kMenuBarSliderDidEndSliding);
    core::RunLoop::runUntilIdle();
}

// How many pixels differ (by more than `tolerance` in some byte) between two pictures of the same
// size, and inside a box (x0, y0, x1, y1 in picture pixels, top-left origin) how many of them lie.
struct Difference {
    int total = 0, inside = 0;
};
inline Difference difference(const Bytes& a, const Bytes& b, int width, std::array<int, 4> box, int tolerance = 0) {
    Difference d;
    for (std::size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4) {
        const bool same = std::equal(a.begin() + i, a.begin() + i + 4, b.begin() + i,
                                     [&](std::uint8_t x, std::uint8_t y) { return std::abs(x - y) <= tolerance; });
        if (same) continue;
        ++d.total;
        const int x = int(i / 4) % width, y = int(i / 4) / width;
        if (x >= box[0] && x < box[2] && y >= box[1] && y < box[3]) ++d.inside;
    }
    return d;
}

}  // namespace pellix::test
