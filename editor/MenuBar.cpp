/*
 * Builds the editor's menu and moves it between two levels: the feature tabs, and one open tool
 * with its action bar. loadFromNib lays out the views, then fills and wires them. showFeature
 * presents a strip or panel, openPanelTool and openToolView go down to a tool, and
 * returnToFeatureLevel comes back. The open tool's tunes sit in activeToolItem_ and feed the
 * sliders; selectedFeatureView_ is the strip or panel last presented. The methods here reach the
 * delegate through tellDelegate, which first delivers a waiting tool selection, so calls arrive in
 * order.
 */
#include "editor/MenuBar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/AccessoriesNotifications.hpp"
#include "editor/MenuBarPictures.hpp"
#include "editor/MenuBarSlider.hpp"
#include "editor/MenuColours.hpp"
#include "editor/ToolBarCollectionFlowLayout.hpp"
#include "foundation/DeviceWrapper.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {
namespace {

constexpr unsigned menuFills = ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight;
// A flexible left margin absorbs a change in width, so the view keeps its distance from the right
// edge; flexing both side margins splits the change and keeps it centred.
constexpr unsigned keepsRight = ui::autoresizingFlexibleLeftMargin;
constexpr unsigned staysCentred = ui::autoresizingFlexibleLeftMargin | ui::autoresizingFlexibleRightMargin;

// The sizes of the interface description on a phone and on an iPad.
struct Metrics {
    // On both devices bottomBar is 2 points taller than bar. A bar resting on the bottom edge thus
    // leaves room for the shadow that applyShadow casts above it.
    double topBar, container, bottomBar, bar, disc, margin, sliderHeight;

    static Metrics current() {
        if (DeviceWrapper::isIpad()) return {72, 120, 92, 90, 40, 16, 34};
        return {56, 84, 62, 60, 34, 10, 30};
    }
};

// The message's one line in the middle of the top bar.
constexpr double messageLineWidth = 220, messageLineHeight = 30;
// Room above and below the lines of a longer message.
constexpr double messageMargin = 8;

// The message's text kept clear of its box's rounded sides.
class MessageLabel : public ui::Label {
public:
    static constexpr double inset = 12;
    using ui::Label::Label;
    // Measures the text in the width left between the insets, then adds them back: offered 355
    // points, the text gets 331 and the answer is its width plus 24. An offer under 24 leaves the
    // text 0 points, not a negative width.
    core::Size2D sizeThatFits(core::Size2D size) const override {
        const core::Size2D text = ui::Label::sizeThatFits({std::max(0.0, size.width - 2 * inset), size.height});
        return {text.width + 2 * inset, text.height};
    }
    // Draws in the same narrowed width that sizeThatFits measured with, so the text wraps into the
    // lines placeMessage made room for.
    void draw(ui::GraphicsContext& context, const core::Rect2D& rect) const override {
        ui::Label::draw(context, {{rect.minX() + inset, rect.minY()}, {std::max(0.0, rect.width() - 2 * inset), rect.height()}});
    }
};

std::shared_ptr<ui::Button> pictureButton(MenuBarPicture picture, core::Rect2D frame, unsigned autoresizing) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::custom, frame);
    button->setImage(menuBarPicture(picture), ui::controlStateNormal);
    button->setAutoresizingMask(autoresizing);
    return button;
}

}  // namespace

MenuBar::MenuBar(Private, core::Rect2D frame, PanelMaker makePanel) : ui::View(frame), makePanel_(std::move(makePanel)) {}

MenuBar::~MenuBar() = default;

std::shared_ptr<MenuBar> MenuBar::loadFromNib(core::Rect2D frame, PanelMaker makePanel) {
    // Creation goes in steps because self() uses shared_from_this, which fails until a shared_ptr
    // owns the menu, and setUp needs it to hand the menu out as delegate. buildInterface comes
    // before awakeFromNib, which configures the views it makes.
    auto menu = std::make_shared<MenuBar>(Private{}, frame, std::move(makePanel));
    menu->buildInterface();
    menu->awakeFromNib();
    return menu;
}

void MenuBar::awakeFromNib() {
    ui::View::awakeFromNib();
    setUp();
    // The empty message label stays invisible until showMessage fades it in.
    labelMessage_->setAlpha(0);
}

std::shared_ptr<MenuBar> MenuBar::self() { return std::static_pointer_cast<MenuBar>(shared_from_this()); }

void MenuBar::buildInterface() {
    const Metrics m = Metrics::current();
    const double W = frame().width();
    // Only the width of the caller's frame counts. The height becomes the sum of the three bars:
    // 56 + 84 + 62 = 202 points on a phone, 72 + 120 + 92 = 284 on an iPad.
    setFrame({frame().origin, {W, m.topBar + m.container + m.bottomBar}});

    // The top bar lies over the canvas's lower edge: the buttons float on it, the slider between them.
    viewMenuTopBar_ = std::make_shared<MenuTopBarView>(core::Rect2D{{0, 0}, {W, m.topBar}});
    viewMenuTopBar_->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    addSubview(viewMenuTopBar_);
    topBarComponentContainerView_ = std::make_shared<ui::View>(viewMenuTopBar_->bounds());
    topBarComponentContainerView_->setAutoresizingMask(menuFills);
    viewMenuTopBar_->addSubview(topBarComponentContainerView_);
    // Centres the discs in the top bar: on a phone (56 - 34) / 2 = 11 points down. Undo then spans
    // 10 to 44 across and redo 52 to 86.
    const double discY = (m.topBar - m.disc) / 2;
    btnUndo_ = pictureButton(MenuBarPicture::undo, {{m.margin, discY}, {m.disc, m.disc}}, ui::autoresizingNone);
    btnRedo_ = pictureButton(MenuBarPicture::redo, {{m.margin + m.disc + 8, discY}, {m.disc, m.disc}},
                             ui::autoresizingNone);
    for (const auto& button : {btnUndo_, btnRedo_}) {
        button->setImage(menuBarPicture(button == btnUndo_ ? MenuBarPicture::undo : MenuBarPicture::redo, true),
                         ui::controlStateDisabled);
        // Nothing to undo or redo until an undo manager says there is.
        button->setEnabled(false);
    }
    btnCompare_ = pictureButton(MenuBarPicture::compare, {{W - m.margin - m.disc, discY}, {m.disc, m.disc}}, keepsRight);
    // Fit and favourite share this place left of compare, 289 to 323 in a phone menu 375 points
    // wide. Favourite starts hidden, as the two would overlap if both were shown.
    const core::Rect2D besideCompare{{W - m.margin - 2 * m.disc - 8, discY}, {m.disc, m.disc}};
    btnFit_ = pictureButton(MenuBarPicture::fit, besideCompare, keepsRight);
    btnFavourite_ = pictureButton(MenuBarPicture::favourite, besideCompare, keepsRight);
    btnFavourite_->setImage(menuBarPicture(MenuBarPicture::favouriteSelected), ui::controlStateSelected);
    btnFavourite_->setHidden(true);
    for (const auto& button : {btnUndo_, btnRedo_, btnCompare_, btnFit_, btnFavourite_})
        topBarComponentContainerView_->addSubview(button);

    // The room taken by the margin, two discs and their 8-point gap, plus 12 points of clearance:
    // 10 + 68 + 8 + 12 = 98 on a phone. Kept free on both sides, it leaves 375 - 196 = 179 points
    // for the slider.
    const double sliderInset = m.margin + 2 * m.disc + 8 + 12;
    auto slider = std::make_shared<MenuBarSlider>(
        core::Rect2D{{sliderInset, (m.topBar - m.sliderHeight) / 2}, {W - 2 * sliderInset, m.sliderHeight}});
    slider->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    slider->minimumTrackTintColor = kMenuAccentColour;
    slider->maximumTrackTintColor = ui::Color::white().withAlpha(0.7);
    bottomSlider_ = slider;
    viewMenuTopBar_->addSubview(bottomSlider_);
    // The value label rides above the thumb; layouts give it its size.
    lblSliderValue_ = std::make_shared<ui::Label>(
        core::Rect2D{{sliderInset, bottomSlider_->frame().minY() - m.disc - 4}, {m.disc, m.disc}});
    lblSliderValue_->setFont(ui::Font::systemFont(DeviceWrapper::isIpad() ? 15 : 12, ui::FontWeight::bold));
    lblSliderValue_->setTextAlignment(ui::TextAlignment::center);
    lblSliderValue_->setTextColor(ui::Color::white());
    lblSliderValue_->setBackgroundColor(kMenuAccentColour);
    lblSliderValue_->setAlpha(0);
    viewMenuTopBar_->addSubview(lblSliderValue_);
    labelMessage_ = std::make_shared<MessageLabel>(core::Rect2D{
        {W / 2 - messageLineWidth / 2, (m.topBar - messageLineHeight) / 2}, {messageLineWidth, messageLineHeight}});
    labelMessage_->setAutoresizingMask(staysCentred);
    labelMessage_->setFont(ui::Font::systemFont(14, ui::FontWeight::medium));
    labelMessage_->setTextAlignment(ui::TextAlignment::center);
    labelMessage_->setTextColor(ui::Color::white());
    labelMessage_->setBackgroundColor(ui::Color::black().withAlpha(0.65));
    labelMessage_->layer().setCornerRadius(15);
    labelMessage_->setClipsToBounds(true);
    viewMenuTopBar_->addSubview(labelMessage_);

    // The strip area: the feature strips in their container, panels and tool views over it.
    viewMenuConatiner_ = std::make_shared<ui::View>(core::Rect2D{{0, m.topBar}, {W, m.container}});
    viewMenuConatiner_->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    viewMenuConatiner_->setBackgroundColor(ui::Color::white());
    addSubview(viewMenuConatiner_);
    // The strips live inside this container, while panels and tool views are added to
    // viewMenuConatiner_ as its siblings. A panel sent to the back therefore lies behind this
    // white background, and one brought to the front covers the strips.
    featureToolCollectionContainer_ = std::make_shared<ui::View>(viewMenuConatiner_->bounds());
    featureToolCollectionContainer_->setAutoresizingMask(menuFills);
    featureToolCollectionContainer_->setBackgroundColor(ui::Color::white());
    viewMenuConatiner_->addSubview(featureToolCollectionContainer_);

    // The bottom bar: the feature tabs, or the action bar of an open tool, slid in from below.
    viewBottomBar_ = std::make_shared<ui::View>(core::Rect2D{{0, m.topBar + m.container}, {W, m.bottomBar}});
    viewBottomBar_->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    viewBottomBar_->setBackgroundColor(ui::Color::white());
    // The bar not in use is parked below the lower edge by moveBar; without clipping it would
    // still be drawn there.
    viewBottomBar_->setClipsToBounds(true);
    addSubview(viewBottomBar_);
    auto tabLayout = std::make_shared<ToolBarCollectionFlowLayout>();
    tabLayout->setScrollDirection(ui::ScrollDirection::horizontal);
    featureCollection_ = FeatureToolBarCollectionView::create({{0, m.bottomBar - m.bar}, {W, m.bar}}, tabLayout);
    featureCollection_->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    featureCollection_->setBackgroundColor(ui::Color::white());
    viewBottomBar_->addSubview(featureCollection_);
    // Starts in moveBar's hidden position, 5 points past the bottom edge (y = 67 on a phone). The
    // first showing slides it up from there, and a hide before that finds it in place and does
    // nothing.
    viewActionBar_ = std::make_shared<ui::View>(core::Rect2D{{0, m.bottomBar + 5}, {W, m.bar}});
    viewActionBar_->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    viewActionBar_->setBackgroundColor(ui::Color::white());
    viewBottomBar_->addSubview(viewActionBar_);
    const double action = 44, actionY = (m.bar - action) / 2;
    btnCancel_ = pictureButton(MenuBarPicture::cancel, {{m.margin, actionY}, {action, action}}, ui::autoresizingNone);
    btnDone_ = pictureButton(MenuBarPicture::done, {{W - m.margin - action, actionY}, {action, action}}, keepsRight);
    btnTutorial_ = std::make_shared<ui::Button>(ui::ButtonType::custom,
                                                core::Rect2D{{W / 2 - 110, actionY}, {220, action}});
    btnTutorial_->setAutoresizingMask(staysCentred);
    btnTutorial_->titleLabel().setFont(ui::Font::systemFont(DeviceWrapper::isIpad() ? 17 : 15, ui::FontWeight::medium));
    btnTutorial_->setTitleColor(ui::Color{0.25, 0.25, 0.28, 1}, ui::controlStateNormal);
    // titleTutorialForPanel disables this button to use it as a plain title, so the disabled
    // colour equals the normal one and the text looks the same.
    btnTutorial_->setTitleColor(ui::Color{0.25, 0.25, 0.28, 1}, ui::controlStateDisabled);
    btnTutorial_->titleEdgeInsets = {0, 12, 0, 0};
    for (const auto& button : {btnCancel_, btnTutorial_, btnDone_}) viewActionBar_->addSubview(button);
}

void MenuBar::wireActions() {
    // Binds a member function to a control's events. The closure captures plain this: a shared
    // pointer would make the controls own the menu that owns them, and neither would be freed.
    const auto on = [this](ui::Control& control, ui::ControlEvents events, void (MenuBar::*action)(ui::Control*)) {
        control.addTarget(this, events, [this, action](ui::Control& sender, const ui::TouchEvent*) {
            (this->*action)(&sender);
        });
    };
    // A touch taken away ends what its touch-down began.
    constexpr ui::ControlEvents lifted = ui::controlTouchUpInside | ui::controlTouchUpOutside | ui::controlTouchCancel;
    on(*btnUndo_, ui::controlTouchUpInside, &MenuBar::btnUndoPressed);
    on(*btnRedo_, ui::controlTouchUpInside, &MenuBar::btnRedoPressed);
    on(*btnCompare_, ui::controlTouchDown, &MenuBar::btnCompareTouchedDown);
    on(*btnCompare_, lifted, &MenuBar::btnCompareTouchedUp);
    on(*btnFit_, ui::controlTouchUpInside, &MenuBar::btnFitPressed);
    on(*btnFavourite_, ui::controlTouchUpInside, &MenuBar::btnFavouritePressed);
    on(*btnDone_, ui::controlTouchUpInside, &MenuBar::btnDone);
    on(*btnCancel_, ui::controlTouchUpInside, &MenuBar::btnCancel);
    on(*btnTutorial_, ui::controlTouchUpInside, &MenuBar::btnTutorial);
    on(*bottomSlider_, ui::controlTouchDown, &MenuBar::sliderTouchDown);
    on(*bottomSlider_, lifted, &MenuBar::sliderTouchUP);
}

// Called at each opening of a panel, so a reopened panel's item begins with these tunes and not
// with those its last item held. The first becomes activeTune. Filters, Lip and Hair have a second
// for extendedTune; Eye and LightFX have one, so extendedTune gives null for them.
TuneList MenuBar::panelTunes(Tool tool) {
    switch (tool) {
    case Tool::Filters:
    case Tool::Lip:
        return {Tune::createTuneHair(1.0f, 0, 1), Tune::createTuneHair(0.7f, 0, 1)};
    case Tool::Hair:
        return {Tune::createTuneHair(0.7f, 0, 1), Tune::createTuneHair(0.2f, 0, 1)};
    case Tool::Eye:
        return {Tune::createTuneHair(0.5f, 0, 1)};
    case Tool::LightFX:
        return {Tune::createDefaultTune()};
    default:
        return {};
    }
}

// The bar refers back to the menu weakly, so the two don't keep each other alive. Null is accepted
// and leaves the menu with one slider, which is why uses of extendedMenubar_ check it or go
// through hideView.
void MenuBar::setExtendedMenubar(std::shared_ptr<ExtendedMenuBar> bar) {
    extendedMenubar_ = std::move(bar);
    if (!extendedMenubar_) return;
    extendedMenubar_->delegate = std::static_pointer_cast<ExtendedMenubarDelegate>(self());
    extendedMenubar_->setHidden(true);
}

// Tool::None answers both for no open tool and for an item without a type.
Tool MenuBar::activeTool() const {
    return activeToolItem_ && activeToolItem_->type ? *activeToolItem_->type : Tool(Tool::None);
}

// The tune under the bottom slider, null without an open tool or when it has no tunes. The first
// entry may itself be null, so callers test the result in either case.
TunePtr MenuBar::activeTune() const {
    if (!activeToolItem_ || activeToolItem_->tunes.empty()) return nullptr;
    return activeToolItem_->tunes.front();
}

TunePtr MenuBar::extendedTune() const {
    if (!activeToolItem_ || activeToolItem_->tunes.size() < 2) return nullptr;
    return activeToolItem_->tunes[1];
}

// The top bar is left out because it lies over the canvas: 84 + 62 = 146 points on a phone, 120 +
// 92 = 212 on an iPad.
double MenuBar::contentHeight() {
    const Metrics m = Metrics::current();
    return m.container + m.bottomBar;
}

// Null for a tool without a panel. openPanelTool dereferences the result, so it may be called only
// with tools listed here.
std::shared_ptr<AccessoriesPanel> MenuBar::panel(Tool tool) const {
    switch (tool) {
    case Tool::Filters:
        return filterPanel_;
    case Tool::LightFX:
        return lightFXPanel_;
    case Tool::Lip:
        return lipPanel_;
    case Tool::Eye:
        return eyePanel_;
    case Tool::Hair:
        return hairPanel_;
    default:
        return nullptr;
    }
}

// Null for a tool without a sub-tool view, the panel tools among them, so the result has to be
// checked.
std::shared_ptr<FaceEditingToolView> MenuBar::toolView(Tool tool) const {
    switch (tool) {
    case Tool::Smooth:
        return smoothEditingToolView_;
    case Tool::Smoother:
        return smootherEditingToolView_;
    case Tool::Whiten:
        return teethWhiteningEditingToolView_;
    case Tool::Heal:
        return healEditingToolView_;
    case Tool::Reshape:
        return reshapeEditingToolView_;
    case Tool::Accessories:
        return accessoriesEditingToolView_;
    case Tool::Tavro_Face:
        return tavroFaceEditingToolView_;
    case Tool::Tavro_Eye:
        return tavroEyeEditingToolView_;
    case Tool::Tavro_Nose:
        return tavroNoseEditingToolView_;
    case Tool::Tavro_Lip:
        return tavroLipEditingToolView_;
    case Tool::LensBlur:
        return lensBlurEditingToolView_;
    case Tool::HSBC:
        return hsbcEditingToolView_;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up

void MenuBar::setUp() {
    const bool pad = DeviceWrapper::isIpad();
    // The cast is unchecked and relies on buildInterface giving the tab strip this layout class.
    // Spacing and width are set before the items arrive below.
    auto& tabs = static_cast<ToolBarCollectionFlowLayout&>(*featureCollection_->collectionViewLayout());
    tabs.cellItemSpace = pad ? 50 : 10;
    tabs.cellItemWidth = pad ? 66 : 46;
    applyShadow(*viewActionBar_);
    applyShadow(*featureCollection_);
    setUpSlider();
    featureCollection_->selectionDelegate = std::static_pointer_cast<FeatureSelectionDelegate>(self());
    featureCollection_->setArrMenuItems(ToolItem::features());
    // The makers called from here on copy the bounds and background colour of
    // featureToolCollectionContainer_, so buildInterface must have run before them.
    setUpFaceToolBar();
    setUpGlimoraToolBar();
    setUpAdjustToolBar();
    setUpMakeupToolBar();
    setUpLightFXPanel();
    setUpLipPanel();
    setUpEyePanel();
    setUpHairPanel();
    setUpFilterPanel();
    setUpAccessoriesToolView();
    setUndoRedoButtonFrame();
    // The observer's closure holds the menu weakly; a strong reference would let the notification
    // centre keep it alive. A notification that comes after the menu is gone does nothing.
    std::weak_ptr<MenuBar> weak = self();
    sliderHideObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        kSliderHideNotification, [weak](const core::Notification& note) {
            if (auto menu = weak.lock()) menu->SelectionChangeWithNotification(note);
        });
}

// The shadow falls outside the view's bounds, so masking has to be off for it to show. The offset
// of -1 casts it upwards, towards the strip area.
void MenuBar::applyShadow(ui::View& view) {
    view.layer().setMasksToBounds(false);
    view.layer().setShadowOffset({0, -1});
    view.layer().setShadowColor(ui::Color::black().withAlpha(0.1));
    view.layer().setShadowOpacity(0.5);
    view.layer().setShadowRadius(1);
}

void MenuBar::setUpSlider() {
    bottomSlider_->setHidden(true);
    // The slider runs from 0 to 100, and setTunes multiplies a tune's defaultValue by 100 to
    // match. Changing the range here means changing that factor too.
    bottomSlider_->setMinimumValue(0);
    bottomSlider_->setMaximumValue(100);
    bottomSlider_->setValue(100);
    // Wired apart from the actions in wireActions because this handler takes the slider and the
    // touch event, which the helper there doesn't pass on.
    bottomSlider_->addTarget(this, ui::controlValueChanged, [this](ui::Control& sender, const ui::TouchEvent* event) {
        onSliderValChanged(static_cast<ui::Slider&>(sender), event);
    });
    wireActions();
}

// The new strip is not hidden here, so strips lie on top of one another in the container.
// presentFeatureView brings the wanted one to the front, where its background covers the rest.
std::shared_ptr<ActionToolBarCollectionView> MenuBar::makeToolStrip(ToolItem::List items) {
    auto layout = std::make_shared<ToolBarCollectionFlowLayout>();
    layout->setScrollDirection(ui::ScrollDirection::horizontal);
    auto strip = ActionToolBarCollectionView::create(featureToolCollectionContainer_->bounds(), layout);
    strip->setAutoresizingMask(menuFills);
    strip->setBackgroundColor(featureToolCollectionContainer_->backgroundColor());
    strip->setArrSecondaryMenuItem(std::move(items));
    strip->selectionDelegate = std::static_pointer_cast<ActionToolBarSelectionDelegate>(self());
    featureToolCollectionContainer_->addSubview(strip);
    layout->cellItemWidth = DeviceWrapper::isIpad() ? 96 : 60;
    return strip;
}

// The view takes its size from the strips' container but is added beside it, in
// viewMenuConatiner_, so that it lies over the strips when shown.
std::shared_ptr<FaceEditingToolView> MenuBar::makeToolView(Tool tool) {
    auto view = FaceEditingToolView::create(tool, featureToolCollectionContainer_->bounds());
    view->delegate = std::static_pointer_cast<EditingToolDelegate>(self());
    viewMenuConatiner_->addSubview(view);
    return view;
}

std::shared_ptr<AccessoriesPanel> MenuBar::makePanel(Tool tool) {
    const core::Rect2D frame = featureToolCollectionContainer_->bounds();
    // The maker may be absent or return null for a tool. A plain AccessoriesPanel then takes its
    // place, so after setUp each tool known to panel() has one.
    std::shared_ptr<AccessoriesPanel> panel = makePanel_ ? makePanel_(tool, frame) : nullptr;
    if (!panel) panel = std::make_shared<AccessoriesPanel>(frame);
    panel->setBackgroundColor(featureToolCollectionContainer_->backgroundColor());
    panel->setAutoresizingMask(menuFills);
    panel->accessoriesPanelDelegate = std::static_pointer_cast<AccesoriesPanelDelegate>(self());
    panel->setHidden(true);
    viewMenuConatiner_->addSubview(panel);
    return panel;
}

void MenuBar::setUpFaceToolBar() {
    faceToolCollection_ = makeToolStrip(ToolItem::faceTools());
    smoothEditingToolView_ = makeToolView(Tool::Smooth);
    smootherEditingToolView_ = makeToolView(Tool::Smoother);
    teethWhiteningEditingToolView_ = makeToolView(Tool::Whiten);
    healEditingToolView_ = makeToolView(Tool::Heal);
    reshapeEditingToolView_ = makeToolView(Tool::Reshape);
    tavroFaceEditingToolView_ = makeToolView(Tool::Tavro_Face);
    tavroEyeEditingToolView_ = makeToolView(Tool::Tavro_Eye);
    tavroNoseEditingToolView_ = makeToolView(Tool::Tavro_Nose);
    tavroLipEditingToolView_ = makeToolView(Tool::Tavro_Lip);
    lensBlurEditingToolView_ = makeToolView(Tool::LensBlur);
    hsbcEditingToolView_ = makeToolView(Tool::HSBC);
}

void MenuBar::setUpGlimoraToolBar() { glimoraToolCollection_ = makeToolStrip(ToolItem::glimoraTools()); }

void MenuBar::setUpAdjustToolBar() { adjustToolCollection_ = makeToolStrip(ToolItem::adjustTools()); }

void MenuBar::setUpMakeupToolBar() { makeupToolCollection_ = makeToolStrip(ToolItem::makeupTools()); }

void MenuBar::setUpLightFXPanel() { lightFXPanel_ = makePanel(Tool::LightFX); }

void MenuBar::setUpLipPanel() { lipPanel_ = makePanel(Tool::Lip); }

void MenuBar::setUpHairPanel() { hairPanel_ = makePanel(Tool::Hair); }

void MenuBar::setUpEyePanel() { eyePanel_ = makePanel(Tool::Eye); }

void MenuBar::setUpFilterPanel() { filterPanel_ = makePanel(Tool::Filters); }

void MenuBar::setUpAccessoriesToolView() { accessoriesEditingToolView_ = makeToolView(Tool::Accessories); }

// Gives the top bar the area of the undo and redo buttons at full bar height. On a phone the width
// is 34 + 34 + (52 - 34) + 10 = 96 points, which is redo's right edge at 86 plus a margin of 10.
// It reads the buttons' frames, so they must be laid out first.
void MenuBar::setUndoRedoButtonFrame() {
    const core::Rect2D t = viewMenuTopBar_->frame(), u = btnUndo_->frame(), r = btnRedo_->frame();
    viewMenuTopBar_->undoRedoButtonFrame =
        core::Rect2D{t.origin, {(u.width() + r.width()) + (r.minX() - (t.minX() + u.width())) + u.minX(), t.height()}};
}

void MenuBar::SelectionChangeWithNotification(const core::Notification& notification) {
    // Under Makeup the notification is ignored. Elsewhere true shows the slider and false hides
    // it, while a notification that gives no answer leaves it as it was.
    if (selectedFeature_ == std::optional<FeatureIndex>(FeatureIndex::Makeup)) return;
    if (const std::optional<bool> selected = accessoryIsSelected(notification)) bottomSlider_->setHidden(!*selected);
}

void MenuBar::layoutSubviews() {
    const bool pad = DeviceWrapper::isIpad();
    // Scales the value label with the screen: 26 points at a width of 320, so about 30.5 at 375;
    // on an iPad 36 at 768, so 48 at 1024. Half the side as corner radius makes it round.
    const double side = (pad ? 36.0 : 26.0) * ui::Screen::main().bounds().width() / (pad ? 768.0 : 320.0);
    lblSliderValue_->setFrame({lblSliderValue_->frame().origin, {side, side}});
    lblSliderValue_->layer().setCornerRadius(side / 2);
    lblSliderValue_->setClipsToBounds(true);
}

// ---------------------------------------------------------------------------------------------
// Levels

void MenuBar::setTunes(const TuneList& tunes) {
    // Replaces the open tool's tunes and puts the sliders at their defaults, 0.7 becoming 70.
    // Without an open tool there is no item to hold the tunes, and an empty list would leave none
    // to drive, so both are ignored.
    if (tunes.empty() || !activeToolItem_) return;
    activeToolItem_->tunes = tunes;
    if (activeTune() && tunes.front()) bottomSlider_->setValue(tunes.front()->defaultValue * 100);
    if (const TunePtr second = extendedTune(); second && extendedMenubar_)
        extendedMenubar_->slider().setValue(second->defaultValue * 100);
}

// Choosing the current feature again does nothing. selectedFeature_ is stored only after the
// switch, so the helpers called from it still see the feature being left; openAccessories depends
// on that to hide the filter panel.
void MenuBar::showFeature(FeatureIndex feature) {
    if (selectedFeature_ == std::optional<FeatureIndex>(feature)) return;
    if (auto mask = btnMaskEdit.lock()) mask->setHidden(true);
    hideView(extendedMenubar_.get());
    switch (feature) {
    case FeatureIndex::Face:
        showFaceTools();
        break;
    case FeatureIndex::Glimora:
        showGlimoraTools();
        break;
    case FeatureIndex::Makeup:
        showMakeupTools();
        break;
    case FeatureIndex::Filters:
        showFilterPanel();
        break;
    case FeatureIndex::Adjust:
        showAdjustTools();
        break;
    case FeatureIndex::Accessories:
        openAccessories();
        break;
    }
    if (feature == FeatureIndex::Accessories) {
        // The accessories are a tool over the current feature: the highlight stays where it was.
        featureCollection_->selectCell(selectedFeature_ ? selectedFeature_->rawValue() : 0);
        // Returning here leaves selectedFeature_ on the feature underneath, which
        // returnToFeatureLevel reads when the accessories close.
        return;
    }
    // As if the tab were pressed: a tab not yet highlighted asks the delegate through selectFeature.
    featureCollection_->didPressCell(feature.rawValue());
    selectedFeature_ = feature;
}

// selectedFeatureView_ goes on pointing at the hidden view until presentFeatureView replaces it.
// Sending the view to the back undoes the move to the front made there.
void MenuBar::hideSelectedFeatureView() {
    if (!selectedFeatureView_) return;
    selectedFeatureView_->setHidden(true);
    if (ui::View* parent = selectedFeatureView_->superview()) parent->sendSubviewToBack(selectedFeatureView_.get());
}

// Unhiding is not enough, since siblings in the same superview may lie over the view; it has to
// come to the front as well.
void MenuBar::presentFeatureView(const std::shared_ptr<ui::View>& view) {
    selectedFeatureView_ = view;
    view->setHidden(false);
    if (ui::View* parent = view->superview()) parent->bringSubviewToFront(view.get());
}

// Works for the strip already on show too: it is hidden, reloaded and presented again.
void MenuBar::showStrip(const std::shared_ptr<ActionToolBarCollectionView>& strip) {
    hideSelectedFeatureView();
    strip->reloadItems();
    presentFeatureView(strip);
}

void MenuBar::showFaceTools() { showStrip(faceToolCollection_); }

void MenuBar::showGlimoraTools() { showStrip(glimoraToolCollection_); }

void MenuBar::showAdjustTools() { showStrip(adjustToolCollection_); }

void MenuBar::showMakeupTools() {
    if (auto mask = btnMaskEdit.lock()) mask->setHidden(true);
    showStrip(makeupToolCollection_);
}

// The title comes from activeTool(), so activeToolItem_ must be set before this is called.
void MenuBar::titleTutorialForPanel() {
    btnTutorial_->setEnabled(false);
    btnTutorial_->setImage(nullptr, ui::controlStateNormal);
    btnTutorial_->setTitle(std::string(activeTool().rawValue()), ui::controlStateNormal);
}

// Swaps the tabs for the action bar. showActionBar goes through tellDelegate, which would deliver
// a queued selection at once, so the callers queue theirs only after this.
void MenuBar::showToolLevelBars() {
    showFeatureBar(false, true);
    showActionBar(true, true);
}

// Unlike the strip features, Filters goes straight to the tool level: its panel comes up together
// with its tunes, the title and the action bar.
void MenuBar::showFilterPanel() {
    hideSelectedFeatureView();
    filterPanel_->reloadPanel();
    presentFeatureView(filterPanel_);
    activeToolItem_ = std::make_shared<ToolItem>("", "", Tool::Filters, panelTunes(Tool::Filters));
    titleTutorialForPanel();
    showToolLevelBars();
    queueToolSelection(Tool::Filters);
}

// Opens one of the panel tools. The item is made before titleTutorialForPanel, which reads the
// tool from it. LightFX skips the mask button and the preparing calls; for Lip, Hair and Eye the
// null argument goes out before the panel is reloaded.
void MenuBar::openPanelTool(Tool tool) {
    hideSelectedFeatureView();
    if (tool != Tool::LightFX) {
        if (auto mask = btnMaskEdit.lock()) mask->setHidden(false);
        // The delegate prepares the masks and the empty pass before the panel shows.
        tellDelegate([tool](MenuBarDelegate& d) {
            if (tool == Tool::Lip) d.menuBarDidSelectLip(nullptr);
            if (tool == Tool::Hair) d.menuBarDidSelectHair(nullptr);
            if (tool == Tool::Eye) d.menuBarDidSelectEyelash(nullptr);
        });
    }
    const std::shared_ptr<AccessoriesPanel> opened = panel(tool);
    opened->reloadPanel();
    presentFeatureView(opened);
    activeToolItem_ = std::make_shared<ToolItem>("", "", tool, panelTunes(tool));
    titleTutorialForPanel();
    showToolLevelBars();
    // The lip selection waits for a later turn of the main queue or for the next delegate call,
    // whichever comes first. The other tools are reported before this method returns.
    if (tool == Tool::Lip)
        queueToolSelection(tool);
    else
        tellDelegate([tool](MenuBarDelegate& d) { d.menuBarDidSelect(tool); });
    btnFit_->setHidden(true);
}

void MenuBar::openLipTool() { openPanelTool(Tool::Lip); }

void MenuBar::openEyeTool() { openPanelTool(Tool::Eye); }

void MenuBar::openHairTool() { openPanelTool(Tool::Hair); }

void MenuBar::openLightFXTool() { openPanelTool(Tool::LightFX); }

// Accepts null, so the optional second slider can be passed without a check.
void MenuBar::hideView(ui::View* view) {
    if (view) view->setHidden(true);
}

void MenuBar::showView(ui::View* view) {
    if (view) view->setHidden(false);
}

// Opens a tool that has sub-tools. Unlike openPanelTool it makes no item and leaves
// selectedFeatureView_ alone, so the strip underneath is still there when the tool closes.
void MenuBar::openToolView(const std::shared_ptr<FaceEditingToolView>& view) {
    if (!view->toolType) core::fatal("A tool view without its tool was opened");
    const Tool tool = *view->toolType;
    // Stored before show(), which reports its first sub-tool back to the menu before it returns.
    activeEditingToolView_ = view;
    view->show();
    btnTutorial_->setEnabled(true);
    btnTutorial_->setImage(menuBarPicture(MenuBarPicture::tutorial), ui::controlStateNormal);
    btnTutorial_->setTitle(std::string(tool.title()), ui::controlStateNormal);
    showToolLevelBars();
    queueToolSelection(tool);
    if (view == lensBlurEditingToolView_) btnFit_->setHidden(true);
}

void MenuBar::openSmootherTool() { openToolView(smootherEditingToolView_); }

void MenuBar::openReshapeTool() { openToolView(reshapeEditingToolView_); }

void MenuBar::openTeethWhiteningTool() {
    if (!teethWhiteningEditingToolView_) return;
    // The mask is asked for first, so the delegate hears of it before the sub-tool's view opens
    // and before the tool's selection is delivered.
    tellDelegate([](MenuBarDelegate& d) { d.menuBarNeedsTeethMask(); });
    openToolView(teethWhiteningEditingToolView_);
}

void MenuBar::openAccessories() {
    // presentFeatureView put the filter panel in front of its siblings, the tool views among them.
    // Left visible, it would cover the accessories.
    if (selectedFeature_ == std::optional<FeatureIndex>(FeatureIndex::Filters)) filterPanel_->setHidden(true);
    openToolView(accessoriesEditingToolView_);
}

void MenuBar::returnToFeatureLevel() {
    // Brings back the panel that openAccessories hid. The showFeature call at the end can't do it,
    // since it returns at once for the feature already selected.
    if (selectedFeature_ == std::optional<FeatureIndex>(FeatureIndex::Filters)) filterPanel_->setHidden(false);
    if (activeEditingToolView_) {
        activeEditingToolView_->hide();
        activeEditingToolView_->resetTunes();
        activeEditingToolView_.reset();
    }
    // With the item gone activeTune and extendedTune give null, so updateSliderValueLabel does
    // nothing until another tool is open.
    activeToolItem_.reset();
    bottomSlider_->setHidden(true);
    hideView(extendedMenubar_.get());
    showFeatureBar(true, true);
    showActionBar(false, true);
    // Before a first feature has been chosen, this opens Face.
    showFeature(selectedFeature_.value_or(FeatureIndex::Face));
}

// Slides a bar between its two resting places in the bottom bar. On a phone, with 62 points of
// height and a 60-point bar, shown means y = 2 and hidden y = 67. moves points to the bar's own
// counter, so that the tabs and the action bar, which slide at the same time, don't cancel each
// other.
void MenuBar::moveBar(ui::View& bar, std::uint64_t MenuBar::*moves, bool show, bool animated) {
    const ui::View* parent = bar.superview();
    if (!parent) return;
    const double height = parent->bounds().height();
    const core::Size2D size = bar.bounds().size;
    const core::Rect2D target{{0, show ? height - size.height : height + 5}, size};
    // A bar already there (or on its way there) stays as it is.
    if (bar.frame() == target) return;
    // Counted for unanimated moves too, so an earlier slide that ends later finds a newer number
    // and leaves the bar's touches alone.
    const std::uint64_t move = ++(this->*moves);
    if (!animated) {
        bar.setFrame(target);
        bar.setUserInteractionEnabled(true);
        return;
    }
    // A sliding bar takes no touches: its buttons are not yet (or no longer) where they are drawn.
    bar.setUserInteractionEnabled(false);
    // The completion keeps only a reference to the bar. The menu owns both bars, so locking it
    // first ensures that the reference is still good.
    std::weak_ptr<MenuBar> weak = self();
    ui::View::animate(barSlideSeconds, [&] { bar.setFrame(target); }, [weak, &bar, moves, move](bool) {
        // Only the bar's latest slide gives it its touches back.
        if (auto menu = weak.lock(); menu && menu.get()->*moves == move) bar.setUserInteractionEnabled(true);
    });
}

void MenuBar::showFeatureBar(bool show, bool animated) {
    moveBar(*featureCollection_, &MenuBar::featureBarMoves_, show, animated);
}

void MenuBar::showActionBar(bool show, bool animated) {
    // The delegate is told even when the action bar is already in place and moveBar has nothing to
    // do.
    tellDelegate([show](MenuBarDelegate& d) { d.menuBarHideTopBar(show); });
    moveBar(*viewActionBar_, &MenuBar::actionBarMoves_, show, animated);
}

void MenuBar::showMessage(const std::string& text, double holdSeconds) {
    // Only the message label and the buttons it covers change: the rest of the application keeps
    // taking touches while it shows.
    const std::uint64_t number = ++messageNumber_;
    // A message still fading gives way at once.
    labelMessage_->layer().removeAllAnimations();
    // Message and buttons share the top bar, so the buttons stay hidden until the last message has
    // faded out.
    topBarComponentContainerView_->setHidden(true);
    labelMessage_->setText(text);
    placeMessage();
    std::weak_ptr<MenuBar> weak = self();
    // The fade-out starts from the fade-in's completion, with holdSeconds as its delay. Each
    // message has its number, and a completion carrying an older one stops there, so an earlier
    // message can't fade out a newer one.
    ui::View::animate(messageFadeInSeconds, [this] { labelMessage_->setAlpha(1); }, [weak, number, holdSeconds](bool) {
        auto menu = weak.lock();
        if (!menu || menu->messageNumber_ != number) return;
        ui::View::animate(
            messageFadeOutSeconds, holdSeconds, ui::animationCurveEaseInOut,
            [&] { menu->labelMessage_->setAlpha(0); },
            [weak, number](bool) {
                auto shown = weak.lock();
                if (shown && shown->messageNumber_ == number) shown->topBarComponentContainerView_->setHidden(false);
            });
    });
}

// Tries a single line of 220 points first, which leaves 196 for the text after MessageLabel's
// insets. A longer text gets the whole width less the margins and as many lines as it needs.
void MenuBar::placeMessage() {
    const Metrics m = Metrics::current();
    const double width = viewMenuTopBar_->bounds().width();
    const core::Rect2D line{{width / 2 - messageLineWidth / 2, (m.topBar - messageLineHeight) / 2},
                            {messageLineWidth, messageLineHeight}};
    // The line count is set before each measurement because sizeThatFits depends on it.
    labelMessage_->setNumberOfLines(1);
    if (labelMessage_->sizeThatFits(line.size).width <= messageLineWidth) return labelMessage_->setFrame(line);
    labelMessage_->setNumberOfLines(0);
    const double wide = width - 2 * m.margin;
    const double height = std::max(messageLineHeight,
                                   labelMessage_->sizeThatFits({wide, ui::TextLayout::unlimited}).height + 2 * messageMargin);
    // The lower edge stays where the single line has it, at 43 on a phone, and the box grows
    // upwards. Text 51 points high gives 51 + 16 = 67, so the box starts at -24, above the top
    // bar.
    labelMessage_->setFrame({{m.margin, line.maxY() - height}, {wide, height}});
}

void MenuBar::hideSlider() { bottomSlider_->setHidden(true); }

// Writes the active tune's sliderValue and moves the label over the thumb. Without a tune both
// text and place stay as they are.
void MenuBar::updateSliderValueLabel() {
    const TunePtr tune = activeTune();
    if (!tune) return;
    // A value that is infinite or not a number keeps the old text, but the label still follows the
    // thumb.
    if (std::isfinite(tune->sliderValue)) {
        char text[32];
        // Halves away from zero, and no "-0".
        std::snprintf(text, sizeof text, "%.0f", std::round(tune->sliderValue) + 0.0f);
        lblSliderValue_->setText(text);
    }
    const core::Rect2D bounds = bottomSlider_->bounds();
    const core::Rect2D thumb =
        bottomSlider_->thumbRect(bounds, bottomSlider_->trackRect(bounds), bottomSlider_->value());
    // thumbRect answers in the slider's own coordinates, while the label is its sibling in the top
    // bar, so the slider's left edge is added. With the slider at 98 and a 30-point thumb at 50,
    // the centre is 98 + 50 + 15 = 163. The height is left unchanged.
    lblSliderValue_->setCenter({bottomSlider_->frame().minX() + thumb.minX() + thumb.width() * 0.5,
                                lblSliderValue_->center().y});
}

// Forces the first entry of the face strip to show selected while applied is true; false removes
// the forced selection.
void MenuBar::markRetouchApplied(bool applied) {
    faceToolCollection_->setForceSelectedIndex(applied ? std::optional<int>(0) : std::nullopt);
}

void MenuBar::deselectFaceTuningTool(int index, int part) {
    const std::shared_ptr<FaceEditingToolView> views[] = {tavroFaceEditingToolView_, tavroEyeEditingToolView_,
                                                          tavroNoseEditingToolView_, tavroLipEditingToolView_};
    // part picks the view in the order of the array: 0 face, 1 eye, 2 nose, 3 lip. Other values
    // are ignored, while index goes on to the strip unchecked.
    if (part >= 0 && part < 4) views[part]->deselectTool(index);
}

// ---------------------------------------------------------------------------------------------
// Delegate calls

void MenuBar::tellDelegate(const std::function<void(MenuBarDelegate&)>& call) {
    // A waiting selection goes out first, so the delegate never hears of a later event before the
    // tool it follows. The locked pointer keeps the delegate alive during the call.
    deliverQueuedToolSelection();
    if (auto delegate = menuBarDelegate.lock()) call(*delegate);
}

// Puts off menuBarDidSelect until the caller has finished. There is room for one selection, so an
// earlier one is delivered first and not overwritten.
void MenuBar::queueToolSelection(Tool tool) {
    deliverQueuedToolSelection();
    queuedToolSelection_ = tool;
    std::weak_ptr<MenuBar> weak = self();
    // If tellDelegate has already delivered the selection, this block finds nothing waiting and
    // does nothing.
    core::DispatchQueue::main().async([weak] {
        if (auto menu = weak.lock()) menu->deliverQueuedToolSelection();
    });
}

void MenuBar::deliverQueuedToolSelection() {
    if (!queuedToolSelection_) return;
    const Tool tool = *queuedToolSelection_;
    // Cleared before the call, because the delegate may call back into the menu and tellDelegate
    // would otherwise deliver the same selection again. Without a delegate the selection is
    // dropped.
    queuedToolSelection_.reset();
    if (auto delegate = menuBarDelegate.lock()) delegate->menuBarDidSelect(tool);
}

}  // namespace pellix
