#include "app/DeviceSpecifcationViewController.hpp"

#include <utility>

#include "platform/ui/Compositor.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {

namespace device_specification_card {

constexpr double cardWidth = 360;
constexpr double margin = 20;
constexpr double lineHeight = 26;
constexpr double captionWidth = 130;

std::shared_ptr<ui::Label> label(ui::View& parent, core::Rect2D frame, const ui::Font& font, ui::Color colour) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setFont(font);
    made->setTextColor(colour);
    parent.addSubview(made);
    return made;
}

}  // namespace device_specification_card

DeviceSpecifcationViewController::DeviceSpecifcationViewController(DeviceDetails details)
    : details_(std::move(details)) {}

void DeviceSpecifcationViewController::loadView() {
    namespace card = device_specification_card;
    const ui::Color ink{0.13, 0.13, 0.16, 1}, muted{0.45, 0.45, 0.5, 1};
    const ui::Font body = ui::Font::systemFont(15), caption = ui::Font::systemFont(15, ui::FontWeight::medium);
    const double valueX = card::margin + card::captionWidth, valueWidth = card::cardWidth - valueX - card::margin;

    viewDeviceSpecView = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {card::cardWidth, 0}});
    viewDeviceSpecView->setBackgroundColor(ui::Color::white());
    ui::View& cardView = *viewDeviceSpecView;
    lblAppTitle = card::label(cardView, {{card::margin, card::margin}, {card::cardWidth - 2 * card::margin, 30}},
                              ui::Font::boldSystemFont(20), ink);
    double y = card::margin + 44;
    auto row = [&](const char* title, std::shared_ptr<ui::Label>& value) {
        card::label(cardView, {{card::margin, y}, {card::captionWidth, card::lineHeight}}, caption, muted)->setText(title);
        value = card::label(cardView, {{valueX, y}, {valueWidth, card::lineHeight}}, body, ink);
        y += card::lineHeight;
    };
    row("Version", lblAppVersion);
    row("Device", lblDeviceModel);
    row("System", lblIOSVersion);
    row("Language", lblPrefferedLanguage);
    row("Country", lblCountry);
    lblReviewStatus = card::label(cardView, {{card::margin, y}, {card::cardWidth - 2 * card::margin, card::lineHeight}},
                                  caption, ui::Color{0.91, 0.25, 0.48, 1});
    lblReviewStatus->setText(reviewStatusText);
    y += card::lineHeight + 8;
    lblBundleId = card::label(cardView, {{card::margin, y}, {card::cardWidth - 2 * card::margin, card::lineHeight}},
                              ui::Font::systemFont(13), muted);
    y += card::lineHeight + card::margin;
    viewDeviceSpecView->setFrame({{0, 0}, {card::cardWidth, y}});

    auto root = std::make_shared<ui::View>(viewDeviceSpecView->frame());
    root->addSubview(viewDeviceSpecView);
    setView(root);
}

img::ImagePtr DeviceSpecifcationViewController::getDeviceSpecificationImage() {
    view();
    const DeviceDetails& spec = details_;
    lblAppTitle->setText("Support for " + spec.displayName);
    lblAppVersion->setText(spec.appVersion);
    lblDeviceModel->setText(spec.deviceModel);
    lblIOSVersion->setText(spec.systemVersion);
    lblPrefferedLanguage->setText(spec.preferredLanguage);
    lblCountry->setText(spec.localeIdentifier);
    lblReviewStatus->setHidden(!spec.isRated);
    lblBundleId->setText(spec.bundleIdentifier + "  ||  " + spec.storeIdentifier);
    return imageFromView(*viewDeviceSpecView);
}

img::ImagePtr DeviceSpecifcationViewController::imageFromView(const ui::View& view) {
    const double scale = ui::Screen::main().scale();
    auto pixels = ui::Compositor::render(view, scale, false);
    if (!pixels) return nullptr;
    return img::Image::make(std::move(*pixels), scale);
}

}  // namespace pellix
