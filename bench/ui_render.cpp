// A phone-sized screen of 50 views with text and pictures, drawn as the window redraws it, against
// a copy of the same framebuffer's bytes.
#include "bench/BenchSupport.hpp"
#include "bench/WindowFrame.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"

namespace {
using namespace pellix;

constexpr double scale = 3;
const ui::DeviceProfile profile = ui::DeviceProfile::phone();

img::ImagePtr picture(int seed) {
    img::Bitmap pixels(360, 270);
    for (int y = 0; y < pixels.height(); ++y) {
        std::uint8_t* p = pixels.row(y);
        for (int x = 0; x < pixels.width(); ++x, p += 4) {
            p[0] = static_cast<std::uint8_t>(x + seed * 40);
            p[1] = static_cast<std::uint8_t>(y * 2 + seed * 10);
            p[2] = static_cast<std::uint8_t>((x ^ y) + seed);
            p[3] = 255;
        }
    }
    return img::Image::make(std::move(pixels), 2);
}

// The window, a title and sixteen cards (background, picture, caption): 50 views.
struct Screen {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(core::Rect2D{{0, 0}, profile.screenSize});
    std::shared_ptr<ui::View> moving;
    int frame = 0;

    Screen() {
        window->setBackgroundColor(ui::Color::gray(0.95));
        auto title = std::make_shared<ui::Label>(core::Rect2D{{16, 50}, {358, 40}}, "Projects");
        title->setFont(*ui::Font::named("Quicksand-Bold", 30));
        window->addSubview(title);
        for (int i = 0; i < 16; ++i) {
            const double x = 16 + (i % 2) * 187, y = 100 + (i / 2) * 92;
            auto card = std::make_shared<ui::View>(core::Rect2D{{x, y}, {171, 84}});
            card->setBackgroundColor(ui::Color::white());
            card->layer().setCornerRadius(10);
            auto image = std::make_shared<ui::ImageView>(core::Rect2D{{6, 6}, {96, 72}}, picture(i));
            image->setContentMode(ui::ContentMode::scaleAspectFill);
            image->setClipsToBounds(true);
            auto caption = std::make_shared<ui::Label>(core::Rect2D{{106, 20}, {60, 44}}, "Look " + std::to_string(i + 1));
            caption->setFont(*ui::Font::named("Quicksand-Medium", 14));
            caption->setNumberOfLines(2);
            card->addSubview(image);
            card->addSubview(caption);
            window->addSubview(card);
        }
        moving = window->subviews()[5];
        window->layoutIfNeeded();
        ui::Compositor::render(*window, scale);  // pictures and text are prepared once, as on screen
    }

    void draw() {
        // One view moves each frame, as during an animation.
        moving->setCenter({moving->center().x + (++frame % 2 ? 1 : -1), moving->center().y});
        bench::drawFrame(*window, scale);
    }
};

Screen& screen() {
    static Screen s;
    return s;
}

const bench::Registrar registrar{
    {"ui_render", 20, [] { screen().draw(); }, bench::copying(bench::framebufferBytes(profile.screenSize, scale))}};

}  // namespace
