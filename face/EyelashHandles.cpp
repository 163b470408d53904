#include "face/EyelashHandles.hpp"

#include "platform/ui/GraphicsContext.hpp"

namespace pellix {
namespace {

constexpr double kHandleSide = 10;
constexpr double kSymbolScale = 4;  // pixels per point: sharp up to a zoom of four
const ui::Color kPurple{175 / 255.0, 82 / 255.0, 222 / 255.0, 1};

// The up-and-down arrow in a circle, white, the arrow cut out so the photo shows through it.
img::ImagePtr upAndDownSymbol() {
    const int side = static_cast<int>(kHandleSide * kSymbolScale);
    img::Bitmap disc(side, side), arrow(side, side);
    ui::GraphicsContext::forBitmap(disc, kSymbolScale).fillEllipse({{0, 0}, {kHandleSide, kHandleSide}}, ui::Color::white());
    auto pen = ui::GraphicsContext::forBitmap(arrow, kSymbolScale);
    const ui::Color ink = ui::Color::white();
    const double width = 1.1, mid = kHandleSide / 2;
    pen.strokeLine({mid, 2.2}, {mid, 7.8}, width, ink, ui::LineCap::round);
    for (const double tip : {2.2, 7.8}) {
        const double back = tip < mid ? tip + 1.7 : tip - 1.7;
        pen.strokeLine({mid - 1.7, back}, {mid, tip}, width, ink, ui::LineCap::round);
        pen.strokeLine({mid + 1.7, back}, {mid, tip}, width, ink, ui::LineCap::round);
    }
    // Premultiplied white: every byte of a pixel is its coverage.
    for (int y = 0; y < side; ++y) {
        std::uint8_t* out = disc.row(y);
        const std::uint8_t* cut = arrow.row(y);
        for (int x = 0; x < side * 4; x += 4) {
            const auto kept = static_cast<std::uint8_t>(out[x + 3] * (255 - cut[x + 3]) / 255);
            out[x] = out[x + 1] = out[x + 2] = out[x + 3] = kept;
        }
    }
    return img::Image::make(std::move(disc), kSymbolScale);
}

}  // namespace

std::shared_ptr<ui::ImageView> makeEyelashHandle(bool apex) {
    static const img::ImagePtr symbol = upAndDownSymbol();
    auto handle = std::make_shared<ui::ImageView>(core::Rect2D{{0, 0}, {kHandleSide, kHandleSide}}, apex ? symbol : nullptr);
    if (!apex) {
        handle->layer().setCornerRadius(kHandleSide / 2);
        handle->layer().setBorderWidth(1);
        handle->layer().setBorderColor(ui::Color::black());
        handle->setBackgroundColor(kPurple);
    }
    return handle;
}

}  // namespace pellix
