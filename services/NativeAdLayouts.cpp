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

    auto mediaContainer = std::make_shared<ui::View>();
    mediaContainer->setClipsToBounds(true);
    mediaContainer->setBackgroundColor(ui::Color{0.93, 0.93, 0.95, 1});
    mediaContainer->setLayoutRule([](const ui::View& p) {
        return core::Rect2D{{0, 54}, {p.bounds().width(), std::max(0.0, p.bounds().height() - 54 - 52)}};
    });
    view->mediaView = std::make_shared<ui::ImageView>();
    view->mediaView->setContentMode(ui::ContentMode::scaleAspectFill);
    view->mediaView->setLayoutRule([](const ui::View& p) { return p.bounds(); });
    mediaContainer->addSubview(view->mediaView);

    view->bodyView = label(9, false, faint);
    view->bodyView->setNumberOfLines(2);
    view->bodyView->setLayoutRule([](const ui::View& p) {
        return core::Rect2D{{6, p.bounds().height() - 50}, {p.bounds().width() - 12, 22}};
    });
    view->storeView = label(8, false, faint);
    view->storeView->setLayoutRule([](const ui::View& p) {
        return core::Rect2D{{6, p.bounds().height() - 24}, {p.bounds().width() / 2 - 6, 18}};
    });
    view->callToActionView = std::make_shared<ui::Button>(ui::ButtonType::custom);
    view->callToActionView->setBackgroundColor(ui::Color{0.91, 0.25, 0.48, 1});
    view->callToActionView->setTitleColor(ui::Color::white(), ui::controlStateNormal);
    view->callToActionView->titleLabel().setFont(ui::Font::boldSystemFont(10));
    view->callToActionView->layer().setCornerRadius(4);
    view->callToActionView->setLayoutRule([](const ui::View& p) {
        return core::Rect2D{{p.bounds().width() / 2, p.bounds().height() - 26}, {p.bounds().width() / 2 - 6, 22}};
    });

    for (const std::shared_ptr<ui::View>& asset :
         std::initializer_list<std::shared_ptr<ui::View>>{view->iconView, view->headlineView, view->advertiserView,
                                                          view->starRatingView, view->priceView, mediaContainer,
                                                          view->bodyView, view->storeView, view->callToActionView})
        view->addSubview(asset);
    return view;
}

}  // namespace native_ad_layouts

std::shared_ptr<ads::UnifiedNativeAdView> makeNativeAdLayout(const std::string& name) {
    if (name == "GNAdMusicCell") return native_ad_layouts::featureListLayout();
    return nullptr;
}

}  // namespace pellix
