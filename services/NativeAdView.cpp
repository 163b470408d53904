/*
 * Builds the view of a native ad from labels, two image views and a button, and places them with
 * frames worked out from the current bounds. The constructor creates the parts once and hides the
 * view; fillWithNativeAd later ties the view to an ad, copies the ad's texts and images into the
 * parts and asks for a new layout. nativeAd_ holds the ad whose registration has to be released
 * before another one takes over the view. addFilling puts such a view into a host, while
 * frameAdContainer styles a container and knows nothing of the view.
 */
#include "services/NativeAdView.hpp"

#include <algorithm>

#include "platform/ui/Button.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"

namespace pellix {

namespace native_ad_view {

// The header takes 8 + 32 + 8 = 48 points, and the text beside the icon starts 48 points from the
// left for the same reason. Changing iconSide therefore moves the text column, the body and the
// media together.
constexpr double margin = 8, iconSide = 32, footerHeight = 40;
const ui::Color ink{0.13, 0.13, 0.16, 1}, faint{0.45, 0.45, 0.5, 1};

std::shared_ptr<ui::Label> label(double size, bool bold, ui::Color colour) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(bold ? ui::Font::boldSystemFont(size) : ui::Font::systemFont(size));
    label->setTextColor(colour);
    return label;
}

}  // namespace native_ad_view

NativeAdView::NativeAdView(core::Rect2D frame)
    : ui::View(frame),
      iconView(std::make_shared<ui::ImageView>()),
      headerTitleLabel(native_ad_view::label(13, true, native_ad_view::ink)),
      sponsoredLabel(native_ad_view::label(10, false, native_ad_view::faint)),
      adChoicesView(native_ad_view::label(9, false, native_ad_view::faint)),
      bodyLabel(native_ad_view::label(11, false, native_ad_view::ink)),
      mediaView(std::make_shared<ui::ImageView>()),
      footerTitleLabel(native_ad_view::label(11, true, native_ad_view::ink)),
      socialContextLabel(native_ad_view::label(10, false, native_ad_view::faint)),
      callToActionButton(std::make_shared<ui::Button>(ui::ButtonType::custom)) {
    setBackgroundColor(ui::Color::white());
    setHidden(true);
    iconView->layer().setCornerRadius(8);
    iconView->setClipsToBounds(true);
    callToActionButton->layer().setCornerRadius(6);
    callToActionButton->setClipsToBounds(true);
    callToActionButton->setBackgroundColor(ui::Color{0.91, 0.25, 0.48, 1});
    callToActionButton->setTitleColor(ui::Color::white(), ui::controlStateNormal);
    callToActionButton->titleLabel().setFont(ui::Font::boldSystemFont(11));
    adChoicesView->setText("AdChoices");
    adChoicesView->setHidden(true);
    mediaView->setContentMode(ui::ContentMode::scaleAspectFill);
    mediaView->setClipsToBounds(true);
    bodyLabel->setNumberOfLines(2);
    // Later subviews lie over earlier ones, so the ad-choices mark goes in last: it shares the
    // top-right corner with the frame of the header title.
    for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
             iconView, headerTitleLabel, sponsoredLabel, bodyLabel, mediaView, footerTitleLabel, socialContextLabel,
             callToActionButton, adChoicesView})
        addSubview(part);
}

// The view has to start at exactly the host's bounds, as the flexible width and height carry on
// whatever gap there is at first, here none. Once this returns the host holds the view, so the
// weak pointer expires when the host lets go of it.
std::weak_ptr<NativeAdView> NativeAdView::addFilling(ui::View& host) {
    auto view = std::make_shared<NativeAdView>(host.bounds());
    view->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    host.addSubview(view);
    return view;
}

void frameAdContainer(ui::View& container, double cornerRadius) {
    container.layer().setBorderWidth(1);
    container.layer().setBorderColor(ui::Color::black().withAlpha(0.1));
    container.layer().setCornerRadius(cornerRadius);
    container.setClipsToBounds(true);
}

// Places the header, the body and the media from the top down and the footer from the bottom up;
// the media gets what is left between. At 320 × 250 the body starts at 48, the media at 78 with a
// height of 250 − 78 − 40 = 132, and the footer at 210. The clamps to 0 keep the sizes of the
// texts and the media from turning negative in a small view.
void NativeAdView::layoutSubviews() {
    namespace v = native_ad_view;
    ui::View::layoutSubviews();
    const double w = bounds().width(), h = bounds().height();
    const double textLeft = v::margin * 2 + v::iconSide, header = v::margin * 2 + v::iconSide;
    iconView->setFrame({{v::margin, v::margin}, {v::iconSide, v::iconSide}});
    headerTitleLabel->setFrame({{textLeft, v::margin}, {std::max(0.0, w - textLeft - v::margin), 17}});
    sponsoredLabel->setFrame({{textLeft, v::margin + 18}, {std::max(0.0, w - textLeft - v::margin), 14}});
    bodyLabel->setFrame({{v::margin, header}, {std::max(0.0, w - 2 * v::margin), 28}});
    const double mediaTop = header + 30;
    mediaView->setFrame({{0, mediaTop}, {w, std::max(0.0, h - mediaTop - v::footerHeight)}});
    // The 110 leaves room for the button: the text ends at w − 102 and the button starts at w −
    // 96.
    footerTitleLabel->setFrame({{v::margin, h - v::footerHeight + 5}, {std::max(0.0, w - 110), 15}});
    socialContextLabel->setFrame({{v::margin, h - v::footerHeight + 21}, {std::max(0.0, w - 110), 14}});
    callToActionButton->setFrame({{w - 88 - v::margin, h - v::footerHeight + 7}, {88, 26}});
    // The network puts its mark where the layout left it; it belongs in the top-right corner.
    adChoicesView->sizeToFit();
    adChoicesView->setFrame({{w - adChoicesView->bounds().width(), 0}, adChoicesView->bounds().size});
}

void NativeAdView::fillWithNativeAd(const std::shared_ptr<ads::PartnerNativeAd>& ad) {
    // The old ad is released while nativeAd_ still points at it, since after the assignment it
    // could no longer be reached. Filling with the same ad again unregisters it and then registers
    // it anew. With a null ad the method stops after the release.
    if (nativeAd_) nativeAd_->unregisterView();
    nativeAd_ = ad;
    if (!ad) return;
    setHidden(false);
    ad->registerViewForInteraction(*this, {callToActionButton, mediaView});
    headerTitleLabel->setText(ad->advertiserName());
    footerTitleLabel->setText(ad->advertiserName());
    socialContextLabel->setText(ad->socialContext());
    callToActionButton->setTitle(ad->callToAction(), ui::controlStateNormal);
    adChoicesView->setHidden(false);
    bodyLabel->setText(ad->bodyText());
    sponsoredLabel->setText(sponsoredText);
    iconView->setImage(ad->iconImage());
    mediaView->setImage(ad->mediaImage());
    setNeedsLayout();
}

}  // namespace pellix
