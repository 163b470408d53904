#include "services/NativeAdLayouts.hpp"

#include <cmath>

#include "platform/ui/Button.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"

namespace pellix {

namespace native_ad_layouts {

std::shared_ptr<ui::Label> label(double size, bool bold, ui::Color color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(bold ? ui::Font::boldSystemFont(size) : ui::Font::systemFont(size));
    label->setTextColor(color);
    return label;
}

// The view's media view, filling a clipping container on the media's pale ground that the rule
// places; the container, for the layout to add.
std::shared_ptr<ui::View> mediaContainer(ads::UnifiedNativeAdView& view, ui::LayoutRule rule) {
    auto container = std::make_shared<ui::View>();
    container->setClipsToBounds(true);
    container->setBackgroundColor(ui::Color{0.93, 0.93, 0.95, 1});
    container->setLayoutRule(std::move(rule));
    view.mediaView = std::make_shared<ui::ImageView>();
    view.mediaView->setContentMode(ui::ContentMode::scaleAspectFill);
    view.mediaView->setLayoutRule([](const ui::View& p) { return p.bounds(); });
    container->addSubview(view.mediaView);
    return container;
}

// The call to action: white bold text on the house pink, rounded, placed by the rule.
std::shared_ptr<ui::Button> callToAction(double fontSize, double cornerRadius, ui::LayoutRule rule) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::custom);
    button->setBackgroundColor(ui::Color{0.91, 0.25, 0.48, 1});
    button->setTitleColor(ui::Color::white(), ui::controlStateNormal);
    button->titleLabel().setFont(ui::Font::boldSystemFont(fontSize));
    button->layer().setCornerRadius(cornerRadius);
    button->setLayoutRule(std::move(rule));
    return button;
}

// What marks the view as an ad, in its top-left corner.
std::shared_ptr<ui::Label> adBadge() {
    auto badge = label(9, true, ui::Color{0.13, 0.13, 0.16, 1});
    badge->setText(adBadgeText);
    badge->setTextAlignment(ui::TextAlignment::center);
    badge->setBackgroundColor(ui::Color{0.98, 0.74, 0.18, 1});
    badge->layer().setCornerRadius(3);
    badge->setClipsToBounds(true);
    badge->setLayoutRule([](const ui::View&) { return core::Rect2D{{4, 4}, {20, 13}}; });
    return badge;
}

// The home screen's tool tile size (about 94 × 104 points): the media over the top half with an
// "Ad" badge in its corner, the headline on up to two lines beneath, the call to action at the
// bottom. The other assets are left out: a tile this small shows them only cut.
std::shared_ptr<ads::UnifiedNativeAdView> featureListLayout() {
    auto view = std::make_shared<ads::UnifiedNativeAdView>(core::Rect2D{{0, 0}, {94, 104}});
    view->setBackgroundColor(ui::Color::white());
    constexpr double margin = 5, buttonHeight = 20;
    const auto mediaHeight = [](const ui::View& p) { return std::round(p.bounds().height() * 0.48); };

    auto media = mediaContainer(*view, [mediaHeight](const ui::View& p) {
        return core::Rect2D{{0, 0}, {p.bounds().width(), mediaHeight(p)}};
    });

    auto badge = adBadge();

    view->headlineView = label(10, true, ui::Color{0.13, 0.13, 0.16, 1});
    view->headlineView->setNumberOfLines(2);
    view->headlineView->setLineBreakMode(ui::LineBreakMode::wordWrap);
    view->headlineView->setLayoutRule([mediaHeight](const ui::View& p) {
        const double top = mediaHeight(p) + 3;
        return core::Rect2D{{margin, top}, {p.bounds().width() - 2 * margin, std::max(0.0, p.bounds().height() - buttonHeight - 2 * margin + 2 - top)}};
    });

    view->callToActionView = callToAction(10, 4, [](const ui::View& p) {
        return core::Rect2D{{margin, p.bounds().height() - buttonHeight - margin}, {p.bounds().width() - 2 * margin, buttonHeight}};
    });

    for (const std::shared_ptr<ui::View>& part :
         std::initializer_list<std::shared_ptr<ui::View>>{media, badge, view->headlineView, view->callToActionView})
        view->addSubview(part);
    return view;
}

// A promotion card's shape: the media over the whole card, and along its bottom a white band
// with the icon, the headline, the body and the call to action. Sizes follow the card's.
std::shared_ptr<ads::UnifiedNativeAdView> promotionLayout() {
    auto view = std::make_shared<ads::UnifiedNativeAdView>(core::Rect2D{{0, 0}, {320, 180}});
    view->setBackgroundColor(ui::Color{0.93, 0.93, 0.95, 1});
    const ui::Color ink{0.13, 0.13, 0.16, 1}, faint{0.45, 0.45, 0.5, 1};
    constexpr double band = 52;

    auto media = mediaContainer(*view, [](const ui::View& p) {
        return core::Rect2D{{0, 0}, {p.bounds().width(), std::max(0.0, p.bounds().height() - band)}};
    });

    auto strip = std::make_shared<ui::View>();
    strip->setBackgroundColor(ui::Color::white());
    strip->setLayoutRule([](const ui::View& p) {
        return core::Rect2D{{0, p.bounds().height() - band}, {p.bounds().width(), band}};
    });
    view->iconView = std::make_shared<ui::ImageView>();
    view->iconView->layer().setCornerRadius(6);
    view->iconView->setClipsToBounds(true);
    view->iconView->setLayoutRule([](const ui::View& p) { return core::Rect2D{{8, p.bounds().height() - band + 8}, {36, 36}}; });
    view->headlineView = label(12, true, ink);
    view->headlineView->setLayoutRule([](const ui::View& p) {
        return core::Rect2D{{52, p.bounds().height() - band + 8}, {p.bounds().width() - 52 - 96, 17}};
    });
    view->bodyView = label(10, false, faint);
    view->bodyView->setLayoutRule([](const ui::View& p) {
        return core::Rect2D{{52, p.bounds().height() - band + 26}, {p.bounds().width() - 52 - 96, 18}};
    });
    view->callToActionView = callToAction(11, 13, [](const ui::View& p) {
        return core::Rect2D{{p.bounds().width() - 88, p.bounds().height() - band + 13}, {80, 26}};
    });

    for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
             media, strip, view->iconView, view->headlineView, view->bodyView, view->callToActionView})
        view->addSubview(part);
    return view;
}

// A band as wide as the project grid beneath its projects: the media as a square on the left with
// the "Ad" badge, the headline and the body beside it, the call to action on the right.
std::shared_ptr<ads::UnifiedNativeAdView> footerLayout() {
    auto view = std::make_shared<ads::UnifiedNativeAdView>(core::Rect2D{{0, 0}, {335, 80}});
    view->setBackgroundColor(ui::Color::white());
    const ui::Color ink{0.13, 0.13, 0.16, 1}, faint{0.45, 0.45, 0.5, 1};
    constexpr double gap = 8, buttonWidth = 78;
    const auto side = [](const ui::View& p) { return p.bounds().height(); };
    const auto textWidth = [side](const ui::View& p) { return std::max(0.0, p.bounds().width() - side(p) - buttonWidth - 3 * gap); };

    auto media = mediaContainer(*view, [side](const ui::View& p) { return core::Rect2D{{0, 0}, {side(p), side(p)}}; });
    view->headlineView = label(12, true, ink);
    view->headlineView->setLayoutRule([side, textWidth](const ui::View& p) {
        return core::Rect2D{{side(p) + gap, gap}, {textWidth(p), 17}};
    });
    view->bodyView = label(10, false, faint);
    view->bodyView->setNumberOfLines(2);
    view->bodyView->setLineBreakMode(ui::LineBreakMode::wordWrap);
    view->bodyView->setLayoutRule([side, textWidth](const ui::View& p) {
        return core::Rect2D{{side(p) + gap, gap + 19}, {textWidth(p), std::max(0.0, p.bounds().height() - 2 * gap - 19)}};
    });
    view->callToActionView = callToAction(11, 13, [](const ui::View& p) {
        return core::Rect2D{{p.bounds().width() - buttonWidth - gap, (p.bounds().height() - 26) / 2}, {buttonWidth, 26}};
    });

    for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
             media, adBadge(), view->headlineView, view->bodyView, view->callToActionView})
        view->addSubview(part);
    return view;
}

}  // namespace native_ad_layouts

std::shared_ptr<ads::UnifiedNativeAdView> makeNativeAdLayout(const std::string& name) {
    // The project grid's ad cell is a tile of the home screen's tool tiles' size.
    if (name == "GNAdMusicCell" || name == "GNAdViewPrjectCell") return native_ad_layouts::featureListLayout();
    if (name == "GNAdViewPromotion") return native_ad_layouts::promotionLayout();
    if (name == "GNAdViewProjectFooter") return native_ad_layouts::footerLayout();
    return nullptr;
}

}  // namespace pellix
