// The accessories layer over a 2048 × 1536 photo, against a memcpy of the photo's bytes:
// - accessory_drag_frame: one move of a finger dragging a 1024 × 1024 accessory, from the touch
//   through the gesture to the accessory drawn in its surface;
// - accessories_flatten: five placed accessories drawn over the photo into a new picture.
#include <benchmark/benchmark.h>

#include <vector>

#include <opencv2/imgproc.hpp>

#include "bench/BenchSupport.hpp"
#include "bench/ByteCopy.hpp"
#include "bench/PortraitPhoto.hpp"
#include "panels/AccessoriesContainerView.hpp"
#include "panels/AccessoriesFlattening.hpp"
#include "platform/ui/Window.hpp"

namespace {
using namespace pellix;

constexpr double kWidth = 2048, kHeight = 1536;

img::ImagePtr accessoryPicture(int side) {
    cv::Mat picture;
    cv::resize(bench::portraitPhoto().mat()(cv::Rect(512, 256, 1024, 1024)), picture, {side, side}, 0, 0, cv::INTER_AREA);
    // A round sticker: clear outside the circle.
    cv::Mat mask = cv::Mat::zeros(side, side, CV_8UC1);
    cv::circle(mask, {side / 2, side / 2}, side / 2 - 1, 255, cv::FILLED);
    cv::Mat clear = cv::Mat::zeros(side, side, CV_8UC4);
    clear.copyTo(picture, ~mask);
    return img::Image::make(img::Bitmap(picture));
}

// The layer in a window of the photo's size, as the canvas's scroll view holds it.
struct Layer {
    Layer() {
        scroll->setContentSize({kWidth, kHeight});
        scroll->addSubview(container);
        scroll->accessoriesContainerView = container;
        container->setScrollViewRef(scroll);
        window->addSubview(scroll);
    }
    std::shared_ptr<accessories::AccessoriesView> place(const img::ImagePtr& picture, core::Point2D centre, double half) {
        container->createAccessoryView(picture);
        window->layoutIfNeeded();
        auto view = container->accessoriesView;
        const double corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        for (int i = 0; i < 4; ++i) {
            view->controlLocation[2 * i] = static_cast<float>(centre.x + corners[i][0]);
            view->controlLocation[2 * i + 1] = static_cast<float>(centre.y + corners[i][1]);
        }
        view->updateMidPointsAndCentre();
        view->drawAccessory();
        RenderingResources::shared().flushCommandQueue();
        return view;
    }
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(core::Rect2D{{0, 0}, {kWidth, kHeight}});
    std::shared_ptr<TouchControllableScrollView> scroll =
        std::make_shared<TouchControllableScrollView>(core::Rect2D{{0, 0}, {kWidth, kHeight}});
    std::shared_ptr<accessories::AccessoriesContainerView> container =
        accessories::AccessoriesContainerView::initWithFrame({{0, 0}, {kWidth, kHeight}});
};

struct DragFrame {
    DragFrame() {
        layer.place(accessoryPicture(1024), {kWidth / 2, kHeight / 2}, 512);
        // A finger down on the accessory, moved far enough for the drag to have begun.
        layer.window->sendTouches({{1, ui::TouchPhase::began, at}}, 0);
        at.x += 20;
        layer.window->sendTouches({{1, ui::TouchPhase::moved, at}}, 0.01);
    }
    void frame() {
        // Back and forth, so the accessory stays where it is over many frames.
        at.x += step;
        step = -step;
        layer.window->sendTouches({{1, ui::TouchPhase::moved, at}}, 0.02);
        RenderingResources::shared().flushCommandQueue();
    }
    Layer layer;
    core::Point2D at{kWidth / 2, kHeight / 2};
    double step = 3;
};

DragFrame& dragFrame() {
    static DragFrame instance;
    return instance;
}

struct Flatten {
    Flatten() {
        const auto picture = accessoryPicture(768);
        const core::Point2D centres[5] = {{600, 500}, {1450, 500}, {1024, 768}, {600, 1050}, {1450, 1050}};
        for (const auto& centre : centres) layer.place(picture, centre, 384);
        // What flattening takes from each accessory; the photo is already the layer's size.
        for (const auto& subview : layer.container->subviews())
            drawn.push_back(*std::static_pointer_cast<accessories::AccessoriesView>(subview)->commitDrawnAccessory());
    }
    void flatten() { benchmark::DoNotOptimize(img::Image::make(accessories::flattenAccessories(photo, drawn))); }
    Layer layer;
    img::Bitmap photo = bench::portraitPhoto();
    std::vector<accessories::DrawnAccessory> drawn;
};

Flatten& flattening() {
    static Flatten instance;
    return instance;
}

const bench::Registrar drag{{"accessory_drag_frame", 3.0, [] { dragFrame().frame(); }, bench::copying(bench::kPictureBytes)}};
const bench::Registrar flatten{{"accessories_flatten", 8.0, [] { flattening().flatten(); }, bench::copying(bench::kPictureBytes)}};

}  // namespace
