/*
 * Draws a fixed-width card of app and device facts into an image. loadView builds the labels once,
 * still without values; getDeviceSpecificationImage then writes the details into them, lays the
 * card out again and renders it. Both rely on layOutLines, which reads the texts and hidden flags
 * the labels hold at that moment, so it has to run after they change. What is rendered is the card
 * itself, not the root view around it.
 */
#include "app/DeviceSpecifcationViewController.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/ui/Compositor.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {

namespace device_specification_card {

constexpr double cardWidth = 360;
constexpr double margin = 20;
constexpr double lineHeight = 26;
constexpr double captionWidth = 100;
// Values start at 20 + 100 = 120, which leaves them 360 - 120 - 20 = 220 of width.
constexpr double valueX = margin + captionWidth;
constexpr double valueWidth = cardWidth - valueX - margin;

std::shared_ptr<ui::Label> label(ui::View& parent, const ui::Font& font, ui::Color colour) {
    auto made = std::make_shared<ui::Label>();
    made->setFont(font);
    made->setTextColor(colour);
    parent.addSubview(made);
    return made;
}

// The texts that are there, joined by the separator.
std::string joined(std::initializer_list<std::string> texts, const std::string& separator) {
    // The separator goes in only once the line has text, so "a", "" and "b" give "a", one
    // separator and "b", and texts that are all empty give an empty line.
    std::string line;
    for (const std::string& text : texts) {
        if (text.empty()) continue;
        if (!line.empty()) line += separator;
        line += text;
    }
    return line;
}

}  // namespace device_specification_card

DeviceSpecifcationViewController::DeviceSpecifcationViewController(DeviceDetails details)
    : details_(std::move(details)) {}

void DeviceSpecifcationViewController::loadView() {
    namespace card = device_specification_card;
    const ui::Color ink{0.13, 0.13, 0.16, 1}, muted{0.45, 0.45, 0.5, 1};
    const ui::Font body = ui::Font::systemFont(15), caption = ui::Font::systemFont(15, ui::FontWeight::medium);

    // The height starts at 0 because it depends on which lines show; layOutLines sets it.
    viewDeviceSpecView = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {card::cardWidth, 0}});
    viewDeviceSpecView->setBackgroundColor(ui::Color::white());
    ui::View& cardView = *viewDeviceSpecView;
    lblAppTitle = card::label(cardView, ui::Font::boldSystemFont(20), ink);
    lblAppTitle->setFrame({{card::margin, card::margin}, {card::cardWidth - 2 * card::margin, 30}});
    // Fills the label member through the reference and records the pair in lines_, so the order of
    // the calls below is the order of the lines on the card.
    auto line = [&](const char* title, std::shared_ptr<ui::Label>& value) {
        auto captionLabel = card::label(cardView, caption, muted);
        captionLabel->setText(title);
        value = card::label(cardView, body, ink);
        value->setNumberOfLines(0);
        lines_.push_back({captionLabel, value});
    };
    line("Version", lblAppVersion);
    line("Device", lblDeviceModel);
    line("System", lblIOSVersion);
    line("Language", lblPrefferedLanguage);
    line("Country", lblCountry);
    lblReviewStatus = card::label(cardView, caption, ui::Color{0.91, 0.25, 0.48, 1});
    lblReviewStatus->setText(reviewStatusText);
    lblBundleId = card::label(cardView, ui::Font::systemFont(13), muted);
    // Runs before the root is made, since the root takes its size from the card's frame.
    layOutLines();

    auto root = std::make_shared<ui::View>(viewDeviceSpecView->frame());
    root->addSubview(viewDeviceSpecView);
    setView(root);
}

void DeviceSpecifcationViewController::layOutLines() {
    namespace card = device_specification_card;
    // The title ends at 20 + 30 = 50, so starting at 64 leaves a gap of 14 under it.
    double y = card::margin + 44;
    for (const Line& line : lines_) {
        const bool known = !line.value->text().empty();
        line.caption->setHidden(!known);
        line.value->setHidden(!known);
        if (!known) continue;
        // A short value keeps the common line height: measured at 18 it gives max(26, 22) = 26. A
        // wrapped one measured at 36 gives 40 and pushes the following lines down.
        const double height =
            std::max(card::lineHeight, std::ceil(line.value->sizeThatFits({card::valueWidth, 0}).height) + 4);
        line.caption->setFrame({{card::margin, y}, {card::captionWidth, card::lineHeight}});
        line.value->setFrame({{card::valueX, y}, {card::valueWidth, height}});
        y += height;
    }
    const double fullWidth = card::cardWidth - 2 * card::margin;
    lblReviewStatus->setFrame({{card::margin, y}, {fullWidth, card::lineHeight}});
    // A hidden status or an empty identifier line gets a frame but takes no room. With five
    // one-line values and both of these shown, y runs 64, 194, 220, 228, 254 and ends at a card
    // height of 274.
    if (!lblReviewStatus->isHidden()) y += card::lineHeight;
    y += 8;
    lblBundleId->setFrame({{card::margin, y}, {fullWidth, card::lineHeight}});
    if (!lblBundleId->text().empty()) y += card::lineHeight;
    y += card::margin;
    viewDeviceSpecView->setFrame({{0, 0}, {card::cardWidth, y}});
    // The call from loadView comes before setView, so there is no root to resize yet.
    if (isViewLoaded()) view().setFrame(viewDeviceSpecView->frame());
}

img::ImagePtr DeviceSpecifcationViewController::getDeviceSpecificationImage() {
    // Called for its effect only: the labels used below are null until loadView has run.
    view();
    const DeviceDetails& spec = details_;
    lblAppTitle->setText("Support for " + spec.displayName);
    lblAppVersion->setText(spec.appVersion);
    lblDeviceModel->setText(spec.deviceModel);
    lblIOSVersion->setText(spec.systemVersion);
    lblPrefferedLanguage->setText(spec.preferredLanguage);
    lblCountry->setText(spec.country);
    lblReviewStatus->setHidden(!spec.isRated);
    lblBundleId->setText(device_specification_card::joined({spec.bundleIdentifier, spec.storeIdentifier}, "  ||  "));
    // The new texts decide which lines show and how tall they are, so this comes after all of them
    // and before the drawing.
    layOutLines();
    return imageFromView(*viewDeviceSpecView);
}

img::ImagePtr DeviceSpecifcationViewController::imageFromView(const ui::View& view) {
    // The same scale goes to the renderer and to the image, so a 360 wide card at scale 2 is 720
    // pixels that still measure 360.
    const double scale = ui::Screen::main().scale();
    auto pixels = ui::Compositor::render(view, scale, false);
    if (!pixels) return nullptr;
    return img::Image::make(std::move(*pixels), scale);
}

}  // namespace pellix
