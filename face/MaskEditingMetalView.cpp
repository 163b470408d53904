/*
 * Lets the user paint masks over a picture and shows the result as the stroke moves. A pan becomes
 * segments; each is encoded as dabs into the active mask, after which redraw tints the affected
 * part of the picture into finalViewTexture and brings the next frame up to date, all in one
 * command buffer. Textures are set up in the first layout pass, and until they exist a redraw does
 * nothing. As frames can come back with old content, a list of debts records what each still
 * lacks.
 */
#include "face/MaskEditingMetalView.hpp"

#include <algorithm>
#include <cmath>

#include "foundation/ImageHelpers.hpp"
#include "render/RenderingResources.hpp"

namespace pellix {
namespace {

bool isFinite(core::Point2D p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// About a fifth of the brush between dabs, but never fewer than 25 nor more than 50 in a segment.
int dabCount(double distance, double brush) {
    // With a brush of 20, a distance of 120 gives 30 dabs; a distance of 60 gives 15, raised to
    // 25.
    const double m = distance / brush * 5;
    // The negated test also sends NaN, as from 0 / 0, to 25. Infinity from a zero brush meets the
    // cap of 50 before the conversion to int, which could not hold it.
    if (!(m >= 25)) return 25;
    return m >= 50 ? 50 : static_cast<int>(m);
}

std::shared_ptr<ui::View> circleView() {
    auto circle = std::make_shared<ui::View>();
    circle->setBackgroundColor(ui::Color::white().withAlpha(0.5));
    circle->layer().setBorderColor(ui::Color::white());
    // Touches pass through the circle, so a pan starting on it is not caught there.
    circle->setUserInteractionEnabled(false);
    return circle;
}

void placeCircle(ui::View& circle, double side, double border, core::Point2D centre) {
    circle.setBounds({{0, 0}, {side, side}});
    circle.setCenter(centre);
    circle.layer().setCornerRadius(side / 2);
    circle.layer().setBorderWidth(border);
}

}  // namespace

void MaskEditingMetalView::setDrawingMode(std::optional<MaskDrawer::OperationType> mode) {
    // Kept even when no drawers exist yet, so that setupTextures can hand it to them. An empty
    // mode leaves the drawers with their last one.
    drawingMode_ = mode;
    for (MaskDrawer* drawer : {maskDrawer1.get(), maskDrawer2.get()})
        if (drawer && mode) drawer->drawingMode = *mode;
    draw();
}

void MaskEditingMetalView::layoutSubviews() {
    // Runs once: a second setup would replace the drawers and lose what was painted. The two
    // offsets therefore keep the frame size of the first layout.
    if (!initialized) {
        initialized = true;
        setupTextures();
        widthOffset = 1 / frame().size.width;
        heightOffset = 1 / frame().size.height;
    }
    BasicRenderingCanvas::layoutSubviews();
}

void MaskEditingMetalView::setupTextures() {
    auto& resources = RenderingResources::shared();
    // Without a picture the surface stays empty.
    imageTexture = resources.getTextureFrom(image);
    if (!imageTexture) return;
    // The composed picture lives apart from the frames, so a partial redraw can build on the
    // previous result whichever frame comes next.
    finalViewTexture = resources.getTextureOf({double(imageTexture->width()), double(imageTexture->height())});
    maskDrawer1 = std::make_shared<MaskDrawer>(true, maskSide, maskSide);
    maskDrawer2 = std::make_shared<MaskDrawer>(true, maskSide, maskSide);
    for (MaskDrawer* drawer : {maskDrawer1.get(), maskDrawer2.get()})
        if (drawingMode_) drawer->drawingMode = *drawingMode_;
    overlayDrawer = std::make_shared<OverlayDrawer>(std::array<float, 4>{1, 0, 0, 0.5f});
    basicDrawer = std::make_shared<BasicDrawer>();
    // Comes after the drawers are made, since loading skips a drawer that does not exist.
    loadMasks();
}

void MaskEditingMetalView::loadMasks() {
    // A mask that was not given stays as it is (opaque black at first).
    const auto load = [](const std::shared_ptr<MaskDrawer>& drawer, const img::ImagePtr& mask) {
        if (drawer && mask) drawer->setMask(resized(*mask, {double(maskSide), double(maskSide)}, 1));
    };
    load(maskDrawer1, maskImage1);
    load(maskDrawer2, maskImage2);
}

void MaskEditingMetalView::draw() {
    if (imageTexture) redraw(PixelRegion::whole(imageTexture->width(), imageTexture->height()));
}

void MaskEditingMetalView::redraw(PixelRegion changed) {
    MaskDrawer* drawer = activeDrawer();
    if (!imageTexture || !finalViewTexture || !drawer || !overlayDrawer) return;
    // drawStroke leaves its buffer here with the dabs already encoded, so the overlay reads the
    // mask after them. Other callers start a fresh one.
    if (!commandBuffer) commandBuffer = RenderingResources::shared().commandQueue->commandBuffer();
    encodeMaskOverlay(*commandBuffer, imageTexture, drawer->maskTexture(), finalViewTexture,
                      overlayDrawer->overlayColorValue, changed);
    // Each known frame falls behind by this change, including the one about to be drawn. This has
    // to precede owedTo, or that frame would be shown without the change.
    for (FrameDebt& debt : frameDebts_) debt.missing = debt.missing.united(changed);
    // Without a drawable only the showing waits: the dabs and the shown picture are kept.
    if (const auto drawable = nextDrawable()) {
        const gpu::TexturePtr& frame = drawable->texture();
        if (frame->width() == finalViewTexture->width() && frame->height() == finalViewTexture->height())
            encodeRegionCopy(*commandBuffer, finalViewTexture, frame, owedTo(frame));
        else
            basicDrawer->draw(finalViewTexture, frame, nullptr, {}, {}, commandBuffer, 1.0f);
        // Presenting is encoded before the commit, because a committed buffer takes no further
        // work; the reset below makes the next redraw start a new one.
        commandBuffer->presentDrawable(drawable);
    }
    commandBuffer->commit();
    commandBuffer.reset();
}

// Returns what the frame lacks and settles the debt in the same step, so the caller must copy the
// returned region. With frames A and B in turn, a change shown on A stays in B's debt and is
// united with the next change when B comes up.
PixelRegion MaskEditingMetalView::owedTo(const gpu::TexturePtr& frame) {
    // The debts hold frames weakly, so entries for released textures are dropped here instead of
    // piling up.
    std::erase_if(frameDebts_, [](const FrameDebt& debt) { return debt.frame.expired(); });
    for (FrameDebt& debt : frameDebts_) {
        if (debt.frame.lock() != frame) continue;
        return std::exchange(debt.missing, {});
    }
    // A frame not drawn before holds nothing yet.
    frameDebts_.push_back({frame, {}});
    return PixelRegion::whole(frame->width(), frame->height());
}

void MaskEditingMetalView::handlePan(ui::GestureRecognizer& recognizer) {
    const core::Point2D location = recognizer.locationIn(this);
    const ui::GestureState state = recognizer.state();
    const bool ends = state == ui::GestureState::ended || state == ui::GestureState::cancelled;
    // Before the canvas has sized the brush, or for a touch that is not a place, no stroke moves;
    // an ending still ends the stroke.
    if (!offsetDistanceInPixel || !isFinite(location)) {
        if (ends)
            if (auto delegate = customDelegate.lock()) delegate->strokeDidEnd();
        return;
    }
    // Stored before raise() is called, which reads it.
    touchType_ = recognizer.touchType();
    // The brush sits above the touch: with a raise of 60, a touch at y 200 paints at y 140.
    const core::Point2D brushPoint{location.x, location.y - raise()};
    if (state == ui::GestureState::began) {
        // Forgetting the last point keeps the new stroke from being joined to the end of the
        // previous one. Nothing is painted until the first move.
        lastDrawPoint.reset();
        if (auto delegate = customDelegate.lock()) delegate->strokeDidBegin();
    } else if (state == ui::GestureState::changed) {
        drawStroke(brushPoint);
    } else if (ends) {
        lastDrawPoint = brushPoint;
        updateCircleViews();
        if (auto delegate = customDelegate.lock()) delegate->strokeDidEnd();
    }
}

void MaskEditingMetalView::drawStroke(core::Point2D to) {
    MaskDrawer* drawer = activeDrawer();
    if (!drawer || !brushSizeInPixel || !image) return;
    // On the first move there is no last point, so start and end coincide and 25 dabs fall on one
    // spot.
    const core::Point2D from = lastDrawPoint.value_or(to);
    const double brush = *brushSizeInPixel;
    const int count = dabCount(std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)), brush);
    const core::Size2D size = image->size();
    // From x 0 to 100 with a brush of 20 there are 25 dabs, 4 apart, at 0, 4, … 96.
    const core::Point2D step{(to.x - from.x) / count, (to.y - from.y) / count};

    // The first dab lies on the start, the last one step short of the end, where the next segment starts.
    MaskDabs dabs{{}, brush / size.width, brush / size.height};
    // Each axis is divided by its own side because the square mask is stretched over the picture;
    // this keeps a dab as wide as it is high there.
    for (int k = 0; k < count; ++k)
        dabs.centres.push_back({(from.x + k * step.x) / size.width, (from.y + k * step.y) / size.height});
    commandBuffer = RenderingResources::shared().commandQueue->commandBuffer();
    encodeMaskDabs(*commandBuffer, drawer->maskTexture(), drawer->isSmoothBrush(),
                   drawer->drawingMode == MaskDrawer::OperationType::draw, std::move(dabs));
    lastDrawPoint = to;

    // The shown picture changes where the dabs fell, and as far as the mask's texels reach beyond.
    const double texel = std::max(size.width, size.height) / maskSide;
    // If the picture's longer side is three times maskSide, a texel spans 3, and a brush of 20
    // reaches 10 + 6 + 1 = 17 around each centre.
    const double reach = brush / 2 + 2 * std::ceil(texel) + 1;
    const core::Point2D last{from.x + (count - 1) * step.x, from.y + (count - 1) * step.y};
    const core::Rect2D touched{{std::min(from.x, last.x) - reach, std::min(from.y, last.y) - reach},
                               {std::abs(last.x - from.x) + 2 * reach, std::abs(last.y - from.y) + 2 * reach}};
    // This also commits the buffer holding the dabs.
    redraw(PixelRegion::covering(touched, imageTexture->width(), imageTexture->height()));

    updateCircleViews();
    if (auto delegate = customDelegate.lock()) {
        delegate->strokeDidMove();
        delegate->updateMagnifier(finalViewTexture, to, static_cast<float>(widthOffset.value_or(0)),
                                  static_cast<float>(heightOffset.value_or(0)));
    }
}

void MaskEditingMetalView::updateCircleViews() {
    if (!brushSizeInPixel || !offsetSizeInPixel || !offsetDistanceInPixel || !brushBorderSizeInPixel) return;
    if (!brushCircleView) {
        brushCircleView = circleView();
        brushCircleView->setAlpha(0.5);
        addSubview(brushCircleView);
    }
    if (!offsetCircleView) {
        offsetCircleView = circleView();
        addSubview(offsetCircleView);
    }
    const core::Rect2D b = bounds();
    // With no last point the circles rest in the middle of the view.
    const core::Point2D centre = lastDrawPoint.value_or(core::Point2D{b.midX(), b.midY()});
    placeCircle(*brushCircleView, *brushSizeInPixel * 0.7, *brushBorderSizeInPixel, centre);
    // Adding the raise undoes the subtraction in handlePan, which puts this circle under the touch
    // itself.
    placeCircle(*offsetCircleView, *offsetSizeInPixel, *brushBorderSizeInPixel,
                {centre.x, centre.y + raise()});
}

// An indirect pointer paints exactly where it points; for other touches an unset offset counts as
// 0.
float MaskEditingMetalView::raise() const {
    return touchType_ == ui::TouchType::indirectPointer ? 0.0f : offsetDistanceInPixel.value_or(0.0f);
}

void MaskEditingMetalView::setCircleViewsAlpha(float alpha) {
    for (const auto& circle : {brushCircleView, offsetCircleView})
        if (circle) circle->setAlpha(alpha);
}

void MaskEditingMetalView::reset() {
    // Loading changes only the masks, so the full draw must follow to show them.
    loadMasks();
    draw();
}

// The images have the masks' square size, not the picture's, and an entry is null while its drawer
// does not exist.
std::pair<img::ImagePtr, img::ImagePtr> MaskEditingMetalView::editedMasks() {
    auto& resources = RenderingResources::shared();
    const auto read = [&](const std::shared_ptr<MaskDrawer>& drawer) {
        return drawer ? resources.imageFrom(drawer->maskTexture()) : nullptr;
    };
    return {read(maskDrawer1), read(maskDrawer2)};
}

}  // namespace pellix
