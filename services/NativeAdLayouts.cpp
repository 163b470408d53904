#include "services/NativeAdLayouts.hpp"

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

// Rows from the top: icon with headline and advertiser, stars; the media in the middle; the body
// and the call to action at the bottom. Sizes follow the cell's, whatever it is.
std::shared_ptr<ads::UnifiedNativeAdView> featureListLayout() {
    auto view = std::make_shared<ads::UnifiedNativeAdView>(core::Rect2D{{0, 0}, {160, 200}});
    view->setBackgroundColor(ui::Color::white());
    const ui::Color ink{0.13, 0.13, 0.16, 1}, faint{0.45, 0.45, 0.5, 1};

    view->iconView = std::make_shared<ui::ImageView>();
    view->iconView->layer().setCornerRadius(6);
    view->iconView->setClipsToBounds(true);
    view->iconView->setLayoutRule([](const ui::View&) { return core::Rect2D{{6, 6}, {28, 28}}; });
    view->headlineView = label(11, true, ink);
    view->headlineView->setLayoutRule([](const ui::View& p) { return core::Rect2D{{40, 5}, {p.bounds().width() - 46, 15}}; });
    view->advertiserView = label(9, false, faint);
    view->advertiserView->setLayoutRule([](const ui::View& p) { return core::Rect2D{{40, 20}, {p.bounds().width() - 46, 13}}; });
    view->starRatingView = std::make_shared<ui::ImageView>();
    view->starRatingView->setContentMode(ui::ContentMode::scaleAspectFit);
    view->starRatingView->setLayoutRule([](const ui::View&) { return core::Rect2D{{6, 38}, {60, 12}}; });
    view->priceView = label(9, false, faint);
    view->priceView->setLayoutRule([](const ui::View& p) { return core::Rect2D{{70, 37}, {p.bounds().width() - 76, 13}}; });

    auto media = mediaContainer(*view, [](const ui::View& p) {
        return core::Rect2D{{0, 54}, {p.bounds().width(), std::max(0.0, p.bounds().height() - 54 - 52)}};
    });

    view->bodyView = label(9, false, faint);
    view->bodyView->setNumberOfLines(2);
    view->bodyView->setLayoutRule([](const ui::View& p) {
        return core::Rect2D{{6, p.bounds().height() - 50}, {p.bounds().width() - 12, 22}};
    });
    view->storeView = label(8, false, faint);
    view->storeView->setLayoutRule([](const ui::View& p) {
        return core::Rect2D{{6, p.bounds().height() - 24}, {p.bounds().width() / 2 - 6, 18}};
    });
    view->callToActionView = callToAction(10, 4, [](const ui::View& p) {
        return core::Rect2D{{p.bounds().width() / 2, p.bounds().height() - 26}, {p.bounds().width() / 2 - 6, 22}};
    });

    for (const std::shared_ptr<ui::View>& asset :
         std::initializer_list<std::shared_ptr<ui::View>>{view->iconView, view->headlineView, view->advertiserView,
                                                          view->starRatingView, view->priceView, media,
                                                          view->bodyView, view->storeView, view->callToActionView})
        view->addSubview(asset);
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

}  // namespace native_ad_layouts

std::shared_ptr<ads::UnifiedNativeAdView> makeNativeAdLayout(const std::string& name) {
    if (name == "GNAdMusicCell") return native_ad_layouts::featureListLayout();
    if (name == "GNAdViewPromotion") return native_ad_layouts::promotionLayout();
    return nullptr;
}

}  // namespace pellix
