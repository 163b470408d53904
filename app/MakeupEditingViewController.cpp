#include "app/MakeupEditingViewController.hpp"

#include <utility>

#include "foundation/LoadingHud.hpp"
#include "foundation/Router.hpp"
#include "foundation/ZVRColor.hpp"
#include "panels/AccessoriesContainerView.hpp"
#include "panels/CataloguePanels.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/host/HostNotifications.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Window.hpp"
#include "services/EventTracker.hpp"
#include "services/InterstitialManager.hpp"

namespace pellix {

namespace {

std::shared_ptr<ui::Button> topBarButton(const std::string& title, core::Rect2D frame) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::custom, frame);
    button->setTitle(title, ui::controlStateNormal);
    button->setTitleColor(ui::Color::gray(0.15), ui::controlStateNormal);
    return button;
}

// The buttons over the canvas: small dark rounded tiles.
std::shared_ptr<ui::Button> canvasButton(const std::string& title, core::Rect2D frame) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::custom, frame);
    button->setTitle(title, ui::controlStateNormal);
    button->setTitleColor(ui::Color::white(), ui::controlStateNormal);
    button->setBackgroundColor(ui::Color::gray(0.1, 0.6));
    return button;
}

}  // namespace

std::shared_ptr<MakeupProject> activeMakeupProject() {
    return std::dynamic_pointer_cast<MakeupProject>(ProjectManager::shared().activeProject());
}

std::shared_ptr<MakeupEditingViewController> MakeupEditingViewController::instantiate() {
    return std::make_shared<MakeupEditingViewController>();
}

MakeupEditingViewController::MakeupEditingViewController() = default;

MakeupEditingViewController::~MakeupEditingViewController() {
    if (projectUndoManager_) projectUndoManager_->delegate = nullptr;
    if (maskBuildRunning_) LoadingHud::sharedEXT()->hideEXTWithAnimated(false);  // its answer will find nobody
    observers_.clear();
}

std::shared_ptr<MakeupEditingViewController> MakeupEditingViewController::self() {
    return std::static_pointer_cast<MakeupEditingViewController>(shared_from_this());
}

ProjectUndoManager& MakeupEditingViewController::projectUndoManager() {
    if (!projectUndoManager_) projectUndoManager_ = std::make_unique<ProjectUndoManager>();
    return *projectUndoManager_;
}

namespace {
// The safe-area insets of the application's first window (the key one), none without a window.
ui::EdgeInsets windowInsets() {
    auto& application = ui::Application::shared();
    auto window = application.keyWindow();
    if (!window && !application.windows().empty()) window = application.windows().front();
    return window ? window->safeAreaInsets() : ui::EdgeInsets{};
}
bool hasNotch() { return windowInsets().top > 20; }
}  // namespace

double MakeupEditingViewController::topInset() { return windowInsets().top; }

double MakeupEditingViewController::bottomInset() { return hasNotch() ? windowInsets().bottom : 0; }

core::Rect2D MakeupEditingViewController::canvasFrame(core::Size2D screen) {
    const double top = topInset() + topBarHeight, bottom = MenuBar::contentHeight() + bottomInset();
    return {{0, top}, {screen.width, std::max(0.0, screen.height - top - bottom)}};
}

// ---- The interface ("Main_Editing") ----

void MakeupEditingViewController::loadView() {
    ui::ViewController::loadView();
    ui::View& root = view();
    root.setBackgroundColor(ui::Color::white());
    const double width = root.bounds().width();

    // The canvas fills the space below the top bar; its scroll view is framed in `viewDidLoad`.
    accessories::AccessoriesContainerView::registerAsCanvasLayer();
    canvasView = GLCanvasContainerView::loadFromNib({{0, topInset() + topBarHeight}, {width, root.bounds().height()}});
    // The canvas shows the picture the faces were found on, unless it opened a project's edit as
    // the user left it (the edit keeps the original's size, so the faces still fit).
    const auto project = activeMakeupProject();
    const bool reopenedEdit = project && project->editedImage() && project->editedImage() == canvasView->targetImage;
    if (const auto& picture = MaskManager::shared().image; picture && picture != canvasView->targetImage && !reopenedEdit)
        canvasView->setEditingImage(picture, nullptr, true);
    canvasView->compareImageRef = canvasView->targetImage;
    root.addSubview(canvasView);

    buildTopBar();
    btnMaskEdit = canvasButton("Mask", {{10, topInset() + topBarHeight + 60}, {56, 32}});
    btnSwapFaces = canvasButton("Faces", {{width - 66, topInset() + topBarHeight + 60}, {56, 32}});
    btnMaskEdit->setHidden(true);
    root.addSubview(btnMaskEdit);
    root.addSubview(btnSwapFaces);
}

void MakeupEditingViewController::buildTopBar() {
    ui::View& root = view();
    const double width = root.bounds().width();
    viewTopBarContainer = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {width, topInset() + topBarHeight}});
    viewTopBarContainer->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    viewTopBar = std::make_shared<ui::View>(core::Rect2D{{0, topInset()}, {width, topBarHeight}});
    viewTopBar->setBackgroundColor(ui::Color::white());
    viewTopBarContainer->setBackgroundColor(ui::Color::white());
    btnBack = topBarButton("Back", {{8, 0}, {64, topBarHeight}});
    btnShare = topBarButton("Share", {{width - 144, 0}, {64, topBarHeight}});
    btnSave = topBarButton("Save", {{width - 72, 0}, {64, topBarHeight}});
    viewTopBar->addSubview(btnBack);
    viewTopBar->addSubview(btnShare);
    viewTopBar->addSubview(btnSave);
    viewTopBarContainer->addSubview(viewTopBar);
    root.addSubview(viewTopBarContainer);
}

void MakeupEditingViewController::viewDidLoad() {
    btnSwapFaces->layer().setCornerRadius(4);
    btnSwapFaces->setClipsToBounds(true);
    btnMaskEdit->layer().setCornerRadius(4);
    btnMaskEdit->setClipsToBounds(true);
    btnSwapFaces->setHidden(true);
    for (const auto& button : {btnBack, btnShare, btnSave, btnMaskEdit}) button->setExclusiveTouch(true);
    const std::weak_ptr<MakeupEditingViewController> weak = self();
    const auto on = [weak](void (MakeupEditingViewController::*action)()) {
        return [weak, action](ui::Control&, const ui::TouchEvent*) {
            if (const auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    btnBack->addTarget(this, ui::controlTouchUpInside, on(&MakeupEditingViewController::onBackButtonPressed));
    btnSave->addTarget(this, ui::controlTouchUpInside, on(&MakeupEditingViewController::onSaveButtonPressed));
    btnShare->addTarget(this, ui::controlTouchUpInside, [weak](ui::Control& sender, const ui::TouchEvent*) {
        if (const auto screen = weak.lock()) screen->shareButtonPressed(static_cast<ui::Button*>(&sender));
    });
    btnMaskEdit->addTarget(this, ui::controlTouchUpInside, [weak](ui::Control& sender, const ui::TouchEvent*) {
        if (const auto screen = weak.lock()) screen->btnMaskButtonPressed(static_cast<ui::Button*>(&sender));
    });
    btnSwapFaces->addTarget(this, ui::controlTouchUpInside, on(&MakeupEditingViewController::btnSwapFacesPressed));

    setUpMenu();
    canvasView->setBounces(true);
    projectUndoManager().delegate = this;

    auto& centre = core::NotificationCenter::defaultCenter();
    observers_.push_back(centre.addObserver(ui::applicationWillTerminateNotification, [weak](const core::Notification& n) {
        if (const auto screen = weak.lock()) screen->appWillTerminateWithNotification(n);
    }));
    observers_.push_back(centre.addObserver(FaceSwapView::faceSelectedNotification, [weak](const core::Notification& n) {
        if (const auto screen = weak.lock()) screen->faceSelectedWithNotification(n);
    }));
    observers_.push_back(centre.addObserver(host::windowWillCloseNotification, [weak](const core::Notification& n) {
        if (const auto screen = weak.lock()) screen->windowWillClose(n);
    }));
    observers_.push_back(centre.addObserver(FaceSwapView::faceSelectionCancelledNotification, [weak](const core::Notification&) {
        if (const auto screen = weak.lock()) screen->facePickerCancelled();
    }));
    // A screen asked for that cannot be shown: the edit is kept before the alert says so.
    observers_.push_back(centre.addObserver(screenMissingNotification, [weak](const core::Notification&) {
        if (const auto screen = weak.lock()) screen->saveProject();
    }));
    observers_.push_back(centre.addObserver(MetalCanvasView::MetalCanvasViewUndoRedoUpdateNotification,
                                            [weak](const core::Notification& n) {
                                                if (const auto screen = weak.lock())
                                                    screen->glCanvasViewUndoRedoHandlerWithNotification(n);
                                            }));

    const core::Rect2D canvasArea = canvasFrame(view().bounds().size);
    canvasView->setFrame(canvasArea);
    canvasView->setScrollViewFrame({{0, 0}, canvasArea.size});
    canvasView->centerContent();

    EventTracker::tagEvent("Screen", {{"name", "edit"}});
    ProjectManager::shared().setBackgroundSaveDelegate(self());
    if (promoAccessories) {
        if (const auto layer = std::dynamic_pointer_cast<accessories::AccessoriesContainerView>(
                canvasView->accessoriesContainerView()))
            layer->setAccessoriesWindowInitiate();
        menuBar->openAccessories();
    }
    exportManager = std::make_shared<ExportManager>();
    exportManager->exportManagerDelegate = self();
    adBannerView = std::make_shared<AdBannerView>();
    setUpBanner();
}

void MakeupEditingViewController::setUpMenu() {
    ui::View& root = view();
    const double B = bottomInset();
    menuBar = MenuBar::loadFromNib({{0, 0}, {root.bounds().width(), 0}}, cataloguePanelMaker());
    if (!menuBar) core::fatal("MakeupEditingViewController: the interface \"MenuBar\" made no MenuBar");
    const double menuHeight = menuBar->bounds().height();
    menuBar->setFrame({{0, root.bounds().height() - menuHeight - B}, {root.bounds().width(), menuHeight + B}});
    root.addSubview(menuBar);
    menuBar->btnMaskEdit = btnMaskEdit;
    menuBar->menuBarDelegate = std::static_pointer_cast<MenuBarDelegate>(self());
    menuBar->viewMenuTopBar().scrollViewRef = canvasView->scrollViewRef();
    // The top bar keeps its place below the safe area on every route (a reopened project
    // included), so Back, Share and Save are where the user last saw them.
    applyRoute();
    if (hasNotch()) {
        homeIndicatorFill_ = std::make_shared<ui::View>(core::Rect2D{{0, root.bounds().height() - B}, {root.bounds().width(), B}});
        homeIndicatorFill_->setBackgroundColor(ZVRColor::colorWithHexaValue("F7F7F7", 1));
        root.insertSubviewBelow(homeIndicatorFill_, menuBar.get());
    }
    sliderStrip_ = ExtendedMenuBar::loadFromNib({{0, 0}, {80, 0}});
    if (!sliderStrip_) core::fatal("MakeupEditingViewController: the interface \"ExtendedMenuBar\" made no slider strip");
    root.addSubview(sliderStrip_);
    menuBar->setExtendedMenubar(sliderStrip_);
    layoutSliderStrip();
}

// Width 80; bottom 50 above the bottom of the canvas's scroll view; as high as the menu's slider
// is wide plus 22; 10 in from the canvas's trailing edge.
void MakeupEditingViewController::layoutSliderStrip() {
    if (!sliderStrip_ || !canvasView) return;
    const auto& scroll = menuBar->viewMenuTopBar().scrollViewRef;
    // The scroll view's bounds start at its content offset: their bottom edge is its bottom.
    const double scrollBottom =
        scroll ? scroll->convertRectTo(scroll->bounds(), &view()).maxY() : canvasView->frame().maxY();
    const double height = menuBar->bottomSlider().bounds().width() + 22;
    sliderStrip_->setFrame({{canvasView->frame().maxX() - 10 - 80, scrollBottom - 50 - height}, {80, height}});
}

// The first feature and tool the route asked for. Whatever it names, the menu opens on a feature,
// so that the highlighted tab always matches the tools shown: a tool the route names in another
// feature opens there (teeth whitening is a face-tune tool), and a tool or feature it does not
// know opens the face tools.
void MakeupEditingViewController::applyRoute() {
    const auto& primary = selectedPrimaryTool;
    const auto& secondary = selectedSecondaryTool;
    if (primary == "Filters") {
        menuBarHideTopBar(false);
        menuBar->showFeature(FeatureIndex::Filters);
    } else if (primary == "Face" && secondary == "SmoothenSkin") {
        menuBar->showFeature(FeatureIndex::Face);
        menuBar->openSmootherTool();
    } else if (primary == "Face" && secondary == "ReshapeFaces") {
        menuBar->showFeature(FeatureIndex::Face);
        menuBar->openReshapeTool();
    } else if (primary == "Glimora" || (primary == "Face" && secondary == "WhitenTeeth")) {
        // The whitening opens once a face is chosen.
        if (secondary == "WhitenTeeth") pendingTeethWhiteAction = true;
        menuBarHideTopBar(false);
        menuBar->selectFeature(FeatureIndex::Glimora);
    } else if (primary == "Makeup") {
        menuBarHideTopBar(false);
        menuBar->selectFeature(FeatureIndex::Makeup);
    } else {
        menuBarHideTopBar(false);
        menuBar->showFeature(FeatureIndex::Face);
    }
}

void MakeupEditingViewController::setUpBanner() {
    ui::View& root = view();
    const auto insets = root.safeAreaInsets();
    const double width = root.frame().width() - insets.left - insets.right;
    // Below the top bar's place, whether or not a tool the route opened has slid the bar away.
    adBannerView->setFrame({{(root.bounds().width() - width) / 2, topInset() + topBarHeight}, {width, AdBannerView::height}});
    root.addSubview(adBannerView);
    adBannerView->loadRequest(width);
}

void MakeupEditingViewController::viewDidLayoutSubviews() { layoutSliderStrip(); }

void MakeupEditingViewController::viewDidAppear(bool) {
    if (noFaceAlertOnAppear_) showNoFaceAlertOnceSeen();
    if (promoAccessories) {
        auto picture = std::move(promoAccessories);
        promoAccessories = nullptr;
        selectedArtworkWithImage(picture);
    }
    faceSwapView().setFaceRects(canvasView->faceRectsInSuperview());
    faceSwapView().redraw();
}

// The create-new ad may cover the screen as it appears: the alert waits until it is closed.
void MakeupEditingViewController::showNoFaceAlertOnceSeen() {
    if (InterstitialManager::sharedInstance().isInterstitialShowing()) {
        const std::weak_ptr<MakeupEditingViewController> weak = self();
        observers_.push_back(core::NotificationCenter::defaultCenter().addObserver(
            InterstitialManager::didDismissNotification, [weak](const core::Notification&) {
                if (const auto screen = weak.lock(); screen && screen->noFaceAlertOnAppear_) screen->showNoFaceAlertOnceSeen();
            }));
        return;
    }
    noFaceAlertOnAppear_ = false;
    present(noFaceAlert(), true);
}

// ---- The face picker ----

FaceSwapContainerView& MakeupEditingViewController::faceSwapView() {
    if (!faceSwapView_) faceSwapView_ = FaceSwapContainerView::loadFromNib(view().bounds());
    return *faceSwapView_;
}

bool MakeupEditingViewController::isFacePickerShown() const { return faceSwapView_ && faceSwapView_->superview(); }

void MakeupEditingViewController::btnSwapFacesPressed() {
    auto& application = ui::Application::shared();
    application.beginIgnoringInteractionEvents();
    const std::weak_ptr<MakeupEditingViewController> weak = self();
    canvasView->fitToScreen(true, [weak] {
        if (const auto screen = weak.lock()) screen->presentFacePicker();
    });
}

// From the face check: fit, take the face rectangles as fitted, then show. It starts once what
// asked for it has ended: a route's face check comes while the screen is still being built, and
// the picker goes over the whole screen, banner and all.
void MakeupEditingViewController::showFacePicker() {
    const std::weak_ptr<MakeupEditingViewController> weak = self();
    core::DispatchQueue::main().async([weak] {
        const auto screen = weak.lock();
        if (!screen) return;
        screen->canvasView->fitToScreen(true, [weak] {
            const auto fitted = weak.lock();
            if (!fitted) return;
            fitted->faceSwapView().setFaceRects(fitted->canvasView->faceRectsInSuperview());
            fitted->faceSwapView().redraw();
            ui::Application::shared().beginIgnoringInteractionEvents();
            fitted->canvasView->fitToScreen(true, [weak] {
                if (const auto again = weak.lock()) again->presentFacePicker();
            });
        });
    });
}

core::Rect2D MakeupEditingViewController::spaceBetweenBars() {
    double top = viewTopBarContainer->frame().maxY();
    if (adBannerView && adBannerView->superview()) top = std::max(top, adBannerView->frame().maxY());
    const double bottom = menuBar->frame().minY();
    return {{0, top}, {view().bounds().width(), std::max(0.0, bottom - top)}};
}

// Called with the application's touches held; lets them go once the fade is set up.
void MakeupEditingViewController::presentFacePicker() {
    auto& picker = faceSwapView();
    picker.setFrame(view().bounds());
    picker.placeInstruction(spaceBetweenBars());
    picker.redraw();
    picker.setAlpha(0);
    if (!picker.superview()) view().addSubview(faceSwapView_);
    btnSwapFaces->setHidden(true);
    // The tool's controls that stand over the canvas would hide a face in its box.
    for (const std::shared_ptr<ui::View>& over : {std::static_pointer_cast<ui::View>(sliderStrip_),
                                                 std::static_pointer_cast<ui::View>(btnMaskEdit)})
        if (over && !over->isHidden()) {
            over->setHidden(true);
            hiddenForPicker_.push_back(over);
        }
    ui::View::animate(0.4, [&picker] { picker.setAlpha(1); });
    ui::Application::shared().endIgnoringInteractionEvents();
}

void MakeupEditingViewController::faceSelectedWithNotification(const core::Notification& notification) {
    const int* index = notification.value<int>(FaceSwapView::faceIndexKey);
    if (!index || !faceSwapView_) return;
    closeFacePicker(*index);
}

bool MakeupEditingViewController::performKeyCommand(ui::KeyCommand command) {
    switch (command) {
        case ui::KeyCommand::undo: return ui::pressControl(menuBar->btnUndo());
        case ui::KeyCommand::redo: return ui::pressControl(menuBar->btnRedo());
        case ui::KeyCommand::escape:
            if (isFacePickerShown()) {
                facePickerCancelled();
                return true;
            }
            return ui::pressControl(menuBar->btnCancel()) || (btnBack && ui::pressControl(*btnBack));
    }
    return false;
}

void MakeupEditingViewController::facePickerCancelled() {
    if (isFacePickerShown()) closeFacePicker(std::nullopt);
}

// Fades the picker out. With a face, that face becomes current; without one the current face
// stays. Either way the tab and the tool the user chose stay: a pending teeth whitening opens.
void MakeupEditingViewController::closeFacePicker(std::optional<int> face) {
    faceSwapView_->setAlpha(1);
    ui::Application::shared().beginIgnoringInteractionEvents();
    const std::weak_ptr<MakeupEditingViewController> weak = self();
    ui::View::animate(
        0.2, [picker = faceSwapView_] { picker->setAlpha(0); },
        [weak, face](bool) {
            ui::Application::shared().endIgnoringInteractionEvents();
            const auto screen = weak.lock();
            if (!screen) return;
            screen->faceSwapView_->removeFromSuperview();
            for (const auto& over : std::exchange(screen->hiddenForPicker_, {})) over->setHidden(false);
            if (face) {
                screen->keepMakeupOfFaceLeft();
                screen->canvasView->selectFace(*face, false);
                screen->currentFaceIndex = *face;
                screen->loadMasksOfNewFace();
                screen->showLookOfNewFace();
            }
            screen->btnSwapFaces->setHidden(false);
            screen->openPendingTeethWhitening();
        });
}

void MakeupEditingViewController::openPendingTeethWhitening() {
    if (!pendingTeethWhiteAction) return;
    pendingTeethWhiteAction = false;
    menuBar->openTeethWhiteningTool();
}

}  // namespace pellix
