/*
 * Builds a row of text tabs inside a scroll view and keeps one selector view behind them. A tap
 * goes through toolPressed, which selects the tab, slides the selector and scrolls the row, and
 * then tells the delegate. Changes of size or titles throw away the tabs and the selector and
 * build them again. The tabs are not stored separately: they are found among the scroll view's
 * subviews and told apart by their tags, so initialization has to create the scroll view before
 * the tabs.
 */
#include "editor/ZVRTabToolbar.hpp"

#include <algorithm>

namespace pellix {
namespace {

constexpr double tabSide = 44;
constexpr double tabHeight = 42;
constexpr double selectorHeight = 24;
constexpr double slideSeconds = 0.2;

// Falls back to the system font of the same size when the named font is not available.
ui::Font quicksandRegular(double size) { return ui::Font::named("Quicksand-Regular", size).value_or(ui::Font::systemFont(size)); }

}  // namespace

ui::Font ZVRTabToolbar::getToolTitleFont() const { return quicksandRegular(12); }
ui::Font ZVRTabToolbar::getToolTitleSelectionFont() const { return quicksandRegular(12); }

void ZVRTabToolbar::initialization() {
    setBackgroundColor(getMainBackgroundColor());
    addScrollView();
    addToolsWithAutoSelection(true);
}

void ZVRTabToolbar::addScrollView() {
    scView = std::make_shared<ui::ScrollView>(bounds());
    scView->alwaysBounceHorizontal = true;
    scView->showsHorizontalScrollIndicator = false;
    scView->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    scView->setContentSize(scView->frame().size);
    addSubview(scView);
}

void ZVRTabToolbar::addToolsWithAutoSelection(bool autoSelection) {
    const double space = getSpaceBetweenTools();
    const double y = (frame().height() - tabSide) / 2;
    double x = space;
    // The button's closure holds the bar weakly, because the bar owns the button through the
    // scroll view and a strong pointer would form a cycle. The bar must already be owned by a
    // shared_ptr here, or the pointer is empty and taps do nothing.
    const std::weak_ptr<ui::View> weak = weak_from_this();
    for (std::size_t i = 0; i < toolInfo.size(); ++i) {
        auto button = std::make_shared<ui::Button>(ui::ButtonType::custom, core::Rect2D{{x, y}, {tabSide, tabSide}});
        button->setAutoresizingMask(ui::autoresizingFlexibleHeight);
        button->setTitle(getTitleForToolNo(static_cast<int>(i)), ui::controlStateNormal);
        button->titleLabel().setFont(getToolTitleFont());
        button->setTitleColor(getToolTitleColorForNormalState(), ui::controlStateNormal);
        button->setTitleColor(getToolTitleColorForSelectedState(), ui::controlStateSelected);
        button->setBackgroundColor(getBackgroundColorForTool());
        // The width is measured after the title and font are set, since both determine it. A title
        // that needs 50 gives a tab 60 wide.
        const core::Size2D fitted = button->sizeThatFits({});
        button->setFrame({{x, y}, {fitted.width + 10, tabHeight}});
        button->setTag(static_cast<int>(i));
        button->addTarget(this, ui::controlTouchUpInside, [weak](ui::Control& sender, const ui::TouchEvent*) {
            if (auto bar = std::static_pointer_cast<ZVRTabToolbar>(weak.lock()))
                bar->toolPressed(static_cast<ui::Button&>(sender), true);
        });
        scView->addSubview(button);
        if (i == 0 && autoSelection) toolPressed(*button, true);
        x += space + button->frame().width();
    }
    const double width = scView->frame().width();
    if (x > width) scView->setContentSize({x, scView->contentSize().height});
    // x already counts a gap at both ends, so half of what is left centres the row. In a bar 320
    // wide with gaps of 10, two tabs 60 wide end at x = 150; the shift of 85 moves them from 10
    // and 80 to 95 and 165.
    if (x < width) updateToolPositionsForSpace((width - x) / 2);
    addSelector();
}

void ZVRTabToolbar::updateToolPositionsForSpace(double space) {
    for (ui::Button* button : tabs()) {
        core::Rect2D f = button->frame();
        f.origin.x += space;
        button->setFrame(f);
    }
}

void ZVRTabToolbar::addSelector() {
    viewSelector = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {0, selectorHeight}});
    viewSelector->setHidden(true);
    viewSelector->layer().setCornerRadius(4);
    viewSelector->setBackgroundColor(getSelectorBackgroundColor());
    // The selector must not take touches, and it goes behind the tabs so that the titles stay
    // readable over it.
    viewSelector->setUserInteractionEnabled(false);
    scView->addSubview(viewSelector);
    scView->sendSubviewToBack(viewSelector.get());
}

void ZVRTabToolbar::removeAllSubViews() {
    // Works on a copy of the list, as each removal changes the scroll view's own one.
    const auto subviews = scView->subviews();
    for (const auto& view : subviews) view->removeFromSuperview();
}

void ZVRTabToolbar::updateToolBarSize(double width, double height) {
    setFrame({frame().origin, {width, height}});
    // The bar's frame is set first because bounds() is read from it.
    scView->setFrame(bounds());
    const core::Size2D content = scView->contentSize(), size = scView->frame().size;
    scView->setContentSize({std::max(content.width, size.width), std::max(content.height, size.height)});
    adjustToolPositions();
}

void ZVRTabToolbar::updateToolBarContentSize(core::Size2D size) {
    scView->setContentSize(size);
    adjustToolPositions();
}

void ZVRTabToolbar::adjustToolPositions() {
    // The selector is removed along with the tabs; the build then makes a new hidden one.
    removeAllSubViews();
    addToolsWithAutoSelection(false);
}

void ZVRTabToolbar::adjustToolPositionsForToolInfo(std::vector<std::string> titles) {
    toolInfo = std::move(titles);
    adjustToolPositions();
}

void ZVRTabToolbar::selectDefaultTool(int index) {
    if (ui::Button* button = tab(index)) toolPressed(*button, false);
}

void ZVRTabToolbar::changeSelectionToDefaultTool(int index) {
    if (ui::Button* button = tab(index)) selectBtn(*button, true);
}

std::string ZVRTabToolbar::getTitleForToolNo(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < toolInfo.size() ? toolInfo[index] : std::string();
}

void ZVRTabToolbar::toolPressed(ui::Button& button, bool animate) {
    const int index = button.tag();
    selectBtn(button, animate);
    // The delegate is told last, when currentToolIndex and the tab's state already show the new
    // choice.
    if (auto delegate = customDelegate.lock()) delegate->tabToolPressed(index);
}

void ZVRTabToolbar::selectBtn(ui::Button& button, bool animate) {
    // deselectAllTools hides the selector, so its earlier state is remembered and put back. A
    // visible selector thus stays in view while it slides, and a new one stays hidden until the
    // slide has ended.
    const bool selectorHidden = viewSelector && viewSelector->isHidden();
    deselectAllTools();
    if (viewSelector) viewSelector->setHidden(selectorHidden);
    currentToolIndex = button.tag();
    button.setSelected(true);
    button.titleLabel().setFont(getToolTitleSelectionFont());
    // Reads currentToolIndex for the colour, so the index has to be set before this call.
    updateSelectorForButton(button);
    scrollToolToCenter(button, animate);
}

void ZVRTabToolbar::updateSelectorForButton(ui::Button& button) {
    // There is no selector yet when the first tab is pressed during the first build.
    if (!viewSelector) return;
    const core::Point2D centre = viewSelector->center();
    viewSelector->setBounds({{0, 0}, {button.frame().width() + 10, viewSelector->bounds().height()}});
    // Only the width changes here, to 5 beyond the tab on either side; the move to the tab is left
    // to the animation in scrollToolToCenter.
    viewSelector->setCenter(centre);
    viewSelector->setBackgroundColor(getSelectorBackgroundColorForToolIndex(currentToolIndex));
}

void ZVRTabToolbar::deselectAllTools() {
    if (viewSelector) viewSelector->setHidden(true);
    for (ui::Button* button : tabs()) {
        button->setSelected(false);
        button->titleLabel().setFont(getToolTitleFont());
    }
}

void ZVRTabToolbar::scrollToolToCenter(ui::Button& button, bool animate) {
    const double w = scView->frame().width(), c = scView->contentSize().width;
    double cx = button.center().x;
    // Keeps the scrolled area inside the content. With a width of 320 and content of 500, a tab
    // centred at 100 gives offset 0 and one at 450 gives 340 - 160 = 180.
    if (cx < w / 2)
        cx = w / 2;
    else if (cx > c - w / 2)
        cx = c - w / 2;
    const core::Point2D tabCentre = button.center();
    // The completion refers to the selector of this slide, so it does not reveal a new one if the
    // bar is rebuilt meanwhile.
    const std::weak_ptr<ui::View> selector = viewSelector;
    ui::View::animate(
        animate ? slideSeconds : 0, 0, ui::animationCurveLinear,
        [&] {
            scView->setContentOffset({cx - w / 2, 0});
            // A tab in a bar 44 high starts at 0 and is 42 high, with its centre at 21; the extra
            // 1 puts the selector at the bar's middle, 22.
            if (viewSelector) viewSelector->setCenter({tabCentre.x, tabCentre.y + 1});
        },
        [selector](bool) {
            if (auto view = selector.lock()) view->setHidden(false);
        });
}

void ZVRTabToolbar::animateToolBarForTool(ui::Button& button) {
    const double w = scView->frame().width(), c = scView->contentSize().width;
    // The lower bound is applied last, so content narrower than the bar gives 0 and not a negative
    // offset.
    const double offset = std::max(0.0, std::min(button.center().x - w / 2, c - w));
    const core::Point2D tabCentre = button.center();
    ui::View::animate(slideSeconds, [&] {
        scView->setContentOffset({offset, scView->contentOffset().y});
        if (viewSelector) viewSelector->setCenter(tabCentre);
    });
}

ui::Button* ZVRTabToolbar::tab(int index) const {
    for (ui::Button* button : tabs())
        if (button->tag() == index) return button;
    return nullptr;
}

std::vector<ui::Button*> ZVRTabToolbar::tabs() const {
    std::vector<ui::Button*> out;
    if (!scView) return out;
    // The cast leaves out the selector, which is a plain view among the same subviews.
    for (const auto& view : scView->subviews())
        if (auto* button = dynamic_cast<ui::Button*>(view.get())) out.push_back(button);
    return out;
}

}  // namespace pellix
