/*
 * Builds the tutorial list screen in code: the list fills the view, and a white bar with the title
 * and the close button lies over its top. viewDidLoad makes the views, has loadTutorialInfo fill
 * the list, then links the header label and scrolls to `type`. topBarHeight gives both the bar's
 * height and the list's top inset, so the two stay equal.
 */
#include "app/VQTutorialViewController.hpp"

#include "app/VQTutorialManager.hpp"
#include "foundation/DeviceWrapper.hpp"
#include "foundation/ZVRColor.hpp"

namespace pellix {

double VQTutorialViewController::topBarHeight() {
    // With a safe area of 44 the bar is 94 high and its 44-point title row starts at 50, below the
    // notch; elsewhere the row starts at 20.
    return DeviceWrapper::isIphoneX() ? DeviceWrapper::getSafeAreaInsetTop() + 50 : 64;
}

void VQTutorialViewController::viewDidLoad() {
    auto& root = view();
    const core::Rect2D b = root.bounds();
    colViewTutorial = VQTutorialColView::make(b);
    colViewTutorial->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    root.addSubview(colViewTutorial);

    const double barHeight = topBarHeight();
    topBar = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {b.width(), barHeight}});
    topBar->setBackgroundColor(ui::Color::white());
    topBar->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    // Sixty points at each side keep the centred title clear of the button, which ends at 52.
    lblHeader = std::make_shared<ui::Label>(core::Rect2D{{60, barHeight - 44}, {b.width() - 120, 44}});
    lblHeader->setFont(ui::Font::systemFont(18, ui::FontWeight::semibold));
    lblHeader->setTextColor(ZVRColor::colorWithHexaValue("383838", 1.0));
    lblHeader->setTextAlignment(ui::TextAlignment::center);
    btnCross = std::make_shared<ui::Button>(ui::ButtonType::system, core::Rect2D{{8, barHeight - 44}, {44, 44}});
    btnCross->setTitle("✕", ui::controlStateNormal);
    btnCross->setTitleColor(ZVRColor::colorWithHexaValue("383838", 1.0), ui::controlStateNormal);
    btnCross->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) { btnCrossPressed(); });
    topBar->addSubview(lblHeader);
    topBar->addSubview(btnCross);
    root.addSubview(topBar);

    // The list needs its records before it can scroll to one of them.
    loadTutorialInfo();
    colViewTutorial->lblTopBarHeader = lblHeader;
    if (type) colViewTutorial->scrollToItem(*type);
}

void VQTutorialViewController::loadTutorialInfo() {
    // The list starts below the top bar, which is opaque: the large "Tutorials" title stands whole
    // beneath it, on a phone with a notch as on any other.
    colViewTutorial->setTutorials(VQTutorialManager::sharedInstance().getTutorialInfo(), {topBarHeight(), 16, 16, 16});
}

void VQTutorialViewController::btnCrossPressed() { dismiss(true); }

bool VQTutorialViewController::performKeyCommand(ui::KeyCommand command) { return ui::pressForEscape(command, btnCross.get()); }

}  // namespace pellix
