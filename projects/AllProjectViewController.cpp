/*
 * Runs the home screen: builds its bars and body, hosts the landing list, and turns taps into
 * route records, alerts or changes to the project list. Tool taps and a chosen artwork meet in
 * `openPicker`, which chains the picker's router to the editor's, while opening a stored project
 * goes straight to the editor's router. At start, `viewDidLoad` prepares the launch sequence, lays
 * the launch screen over the view, and the sequence's callbacks later take it away.
 * `intSelectedProject` ties the grid to the zoom: opening or creating a project sets it, and the
 * transition methods read it to find the cell.
 */
#include "projects/AllProjectViewController.hpp"

#include <algorithm>

#include "content/MakeupDataManager.hpp"
#include "foundation/AlertController.hpp"
#include "foundation/AppStoryboard.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/NavigationController.hpp"
#include "projects/Project.hpp"
#include "services/EventTracker.hpp"

namespace pellix {

namespace home_screen {
constexpr double topBarHeight = 64;
constexpr double bottomBarHeight = 84;
constexpr const char* startNew = "START_NEW_PROJECT";
constexpr const char* startNewSource = "start new project";

// A start-new record: the type, the source and the tools that are given.
support::ZVObject::Info startRecord(std::optional<std::string> primary, std::optional<std::string> secondary) {
    support::ZVObject::Info record{{RouteKey::type, std::string(startNew)}, {RouteKey::source, std::string(startNewSource)}};
    // A tool that is not given leaves its key out instead of storing an empty value: "Filters"
    // without a secondary tool yields a record of type, source and primary tool.
    if (primary) record[RouteKey::primaryTool] = *primary;
    if (secondary) record[RouteKey::secondaryTool] = *secondary;
    return record;
}

// The start-new sheet's tool entries, in the order shown.
struct SheetEntry {
    const char* title;
    const char* primary;
    const char* secondary;  // none for the filters
};
// A null primary marks an entry that opens no picker; `btnCreateNewPressed` wires it to
// `applyAccessories`. That test has to come before `startRecord`, because a string cannot be built
// from a null pointer.
constexpr SheetEntry sheetEntries[] = {
    {"Edit", "Face", "Retouch"},
    {"Smoothen Skin", "Face", "SmoothenSkin"},
    {"Whiten Teeth", "Face", "WhitenTeeth"},
    {"Apply Accessories", nullptr, nullptr},
    {"Asthetic Filters", "Filters", nullptr},
    {"Reshape Faces", "Face", "ReshapeFaces"},
};

EventAttributes clicked(const std::string& button) { return {{"button name", button}, {"screen name", "home"}}; }

std::filesystem::path promoFile() { return core::Paths::documents() / AllProjectViewController::promoFileName; }
}  // namespace home_screen

AllProjectViewController::AllProjectViewController(HomeScreenRoutes routes) : routes_(std::move(routes)) {
    title = "Picker Screen";
}

AllProjectViewController::~AllProjectViewController() { core::log("dealloc AllProjectViewController"); }

void AllProjectViewController::loadView() {
    auto root = std::make_shared<ui::View>();
    root->setBackgroundColor(ui::Color::white());
    topBar_ = std::make_shared<ui::View>();
    topBar_->setBackgroundColor(ui::Color::white());
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setText("Pellix");
    titleLabel_->setFont(ui::Font::boldSystemFont(20));
    titleLabel_->setTextAlignment(ui::TextAlignment::center);
    topBar_->addSubview(titleLabel_);
    btnSettings_ = std::make_shared<ui::Button>(ui::ButtonType::system);
    btnSettings_->setTitle("Menu", ui::controlStateNormal);
    btnSettings_->setExclusiveTouch(true);
    btnSettings_->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) { drawerButtonPressed(); });
    topBar_->addSubview(btnSettings_);

    body_ = std::make_shared<ui::View>();
    bottomBar_ = std::make_shared<ui::View>();
    bottomBar_->setBackgroundColor(ui::Color::white());
    btnStartNew_ = std::make_shared<ui::Button>(ui::ButtonType::custom);
    btnStartNew_->setTitle("Start New", ui::controlStateNormal);
    btnStartNew_->setTitleColor(ui::Color::white(), ui::controlStateNormal);
    btnStartNew_->titleLabel().setFont(ui::Font::boldSystemFont(18));
    btnStartNew_->setBackgroundColor(ui::Color{0.93, 0.29, 0.45, 1});
    btnStartNew_->layer().setCornerRadius(25);
    btnStartNew_->setExclusiveTouch(true);
    btnStartNew_->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) { btnCreateNewPressed(); });
    bottomBar_->addSubview(btnStartNew_);

    // Later subviews lie above earlier ones, so the bars go in after the body and stay on top of
    // it.
    root->addSubview(body_);
    root->addSubview(topBar_);
    root->addSubview(bottomBar_);
    setView(root);
}

void AllProjectViewController::viewDidLayoutSubviews() {
    const auto bounds = view().bounds();
    const double w = bounds.width(), h = bounds.height();
    topBar_->setFrame({{0, 0}, {w, home_screen::topBarHeight}});
    // The menu button spans 8 to 72, so a title starting at 80 clears it. Taking the same 80 off
    // the right keeps the title centred on the screen: a width of 375 leaves it 215.
    titleLabel_->setFrame({{80, 20}, {w - 160, home_screen::topBarHeight - 20}});
    btnSettings_->setFrame({{8, 20}, {64, home_screen::topBarHeight - 20}});
    bottomBar_->setFrame({{0, h - home_screen::bottomBarHeight}, {w, home_screen::bottomBarHeight}});
    // 17 above, 50 for the button and 17 below add up to the bar's 84. The corner radius of 25 set
    // in `loadView` is half the button's height and gives it round ends, so these numbers change
    // together.
    btnStartNew_->setFrame({{40, 17}, {w - 80, 50}});
    // The body takes what the bars leave: a height of 667 gives 667 - 64 - 84 = 519. It is sized
    // before the landing list, which copies the body's bounds.
    body_->setFrame({{0, home_screen::topBarHeight}, {w, h - home_screen::topBarHeight - home_screen::bottomBarHeight}});
    if (landingCV) landingCV->view()->setFrame(body_->bounds());
    // The launch screen takes the whole view, bars included, and follows a change of size while it
    // is shown.
    if (videoLaunchScreenVC) videoLaunchScreenVC->view().setFrame(bounds);
}

void AllProjectViewController::viewDidLoad() {
    // The makeup catalogues are on hand by the time the editor's makeup panels ask for them.
    MakeupDataManager::shared()->downloadAll();
    // The flag is stored in the user defaults and would outlast a run, so each load clears it;
    // only `selectedArtworkWithImage` sets it again.
    core::UserDefaults::standard().setValue(promoFlagKey, false);
    if (landingCV) body_->addSubview(landingCV->view());
    applyMyProjectsRule();
    // `shared_from_this` needs a shared pointer to own the controller already, so the view must
    // not be loaded from the constructor.
    ProjectManager::shared().setProjectStateChangeListener(
        std::static_pointer_cast<AllProjectViewController>(shared_from_this()));
    // The callback holds a plain `this`, so the registration must not outlive the controller; its
    // token is kept in a member for that.
    promotionObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        "ACCESSORIES_PROMO_CLICKED_NOTIFICATION", [this](const core::Notification& note) { accessoriesPromotion(note); });
    EventTracker::tagEvent("Screen", {{"name", "home"}});
    if (faceDetectionWarmUp) faceDetectionWarmUp->start();
    // The controller owns the launch sequence, so callbacks holding it strongly would keep both
    // alive forever. Each one locks the weak pointer and does nothing once the controller is gone.
    std::weak_ptr<AllProjectViewController> weakSelf = std::static_pointer_cast<AllProjectViewController>(shared_from_this());
    // The sequence has to exist before `presentAnimatedLaunchScreen(true)` below: if no launch
    // screen can be made, that call goes straight to `playerReachEnd`, which does nothing without
    // a sequence.
    launchSequence_ = std::make_shared<HomeLaunchSequence>(
        HomeLaunchServices::shared(),
        [weakSelf] {
            if (auto self = weakSelf.lock()) self->presentAnimatedLaunchScreen(false);
        },
        [weakSelf] {
            const auto self = weakSelf.lock();
            if (auto cells = self ? self->grid() : nullptr) {
                cells->registerRechabilityNotification();
                cells->loadNativeAd();
            }
        });
    launchSequence_->setAdIdsForSwift();
    presentAnimatedLaunchScreen(true);
}

// Showing keeps the screen in `videoLaunchScreenVC`, and hiding empties that member, so the member
// doubles as the test for whether the launch is still covered. If the storyboard gives a
// controller of another type, the launch continues as though the clip had ended.
void AllProjectViewController::presentAnimatedLaunchScreen(bool show) {
    if (show) {
        auto screen = std::dynamic_pointer_cast<AnimatedLaunchScreen>(
            AppStoryboard::create(AnimatedLaunchScreen::storyboardName)
                ->viewControllerByStoryboardID(AnimatedLaunchScreen::storyboardName));
        if (!screen) {
            core::log(core::LogLevel::warning, "The launch screen is not a launch screen: the launch goes on without it");
            return playerReachEnd();
        }
        videoLaunchScreenVC = screen;
        screen->view().setFrame(view().bounds());
        // The controller makes itself the delegate, so the end of the clip comes back through
        // `playerReachEnd`.
        screen->viewCtrlDelegate = std::static_pointer_cast<AllProjectViewController>(shared_from_this());
        view().addSubview(screen->viewPtr());
        addChild(screen);
        return;
    }
    // A second request to hide ends here, so the notifications and the start notice below are not
    // repeated.
    if (!videoLaunchScreenVC) return;
    // The member is emptied before the teardown and the posts, so layout passes and observers that
    // run during them already see the launch screen as gone. The local pointer keeps the screen
    // alive until it is fully detached.
    auto screen = std::exchange(videoLaunchScreenVC, nullptr);
    screen->removePlayers();
    screen->view().removeFromSuperview();
    screen->removeFromParent();
    core::UserDefaults::standard().setValue(AnimatedLaunchScreen::statusBarKey, false);
    auto& center = core::NotificationCenter::defaultCenter();
    center.post(launchScreenDismissedNotification);
    center.post(childRemovedNotification);
    // What became of the projects' store (damaged and recovered, not writable or not there, or
    // projects recorded again from their pictures) is said once the home screen shows them.
    if (const auto notice = ProjectManager::shared().startNotice()) tell("Your Projects", *notice);
}

void AllProjectViewController::tell(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<ui::AlertController>(title, message, ui::AlertControllerStyle::alert);
    alert->addAction({"OK", ui::AlertActionStyle::defaultStyle, {}});
    alert->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    present(alert, true);
}

// Passes the end of the clip to the launch sequence, whose callbacks dismiss the launch screen and
// start the grid's reachability watch and native ad. Before `viewDidLoad` has built the sequence
// this does nothing.
void AllProjectViewController::playerReachEnd() {
    if (launchSequence_) launchSequence_->playerReachEnd();
}

void AllProjectViewController::viewWillAppear(bool animated) {
    if (landingCV) landingCV->playVideo();
}

void AllProjectViewController::viewDidDisappear(bool animated) {
    if (landingCV) landingCV->stopVideo();
}

// Null when there is no landing list or the list has no grid, so callers test the result before
// use. A grid that is present also proves `landingCV` is set, which `selectedProjectEnd` relies
// on.
std::shared_ptr<ProjectGridSlot> AllProjectViewController::grid() const {
    return landingCV ? landingCV->getProjectsCV() : nullptr;
}

void AllProjectViewController::openEditPhoto() { openPicker(home_screen::startRecord("Face", "Nothing")); }
void AllProjectViewController::openSmoothenSkin() { openPicker(home_screen::startRecord("Face", "SmoothenSkin")); }
void AllProjectViewController::openWhitenTeeth() { openPicker(home_screen::startRecord("Glimora", "WhitenTeeth")); }
void AllProjectViewController::openAestheticFilters() { openPicker(home_screen::startRecord("Filters", std::nullopt)); }
void AllProjectViewController::openReshapeFace() { openPicker(home_screen::startRecord("Face", "ReshapeFaces")); }
void AllProjectViewController::openFaceMakeup() { openPicker(home_screen::startRecord("Makeup", "Nothing")); }

// Goes through the notification instead of calling `accessoriesPromotion`, so a tap here and a
// post from elsewhere take the same path. It carries no category, which the handler passes on as
// none.
void AllProjectViewController::applyAccessories() {
    core::NotificationCenter::defaultCenter().post("ACCESSORIES_PROMO_CLICKED_NOTIFICATION");
}

// Both routes are checked before anything is built, so a half-configured screen logs a warning and
// leaves the picker untouched.
void AllProjectViewController::openPicker(const support::ZVObject::Info& record) {
    if (!routes_.pickerRouter || !routes_.editorRouter) {
        core::log(core::LogLevel::warning, "The home screen has no route to the editor");
        return;
    }
    // The picker's router is made once and kept in the member, while the editor's router is made
    // anew for each trip. `nextRouter` is replaced before routing begins, so the picker does not
    // lead to the router of an earlier trip.
    if (!pickerRouter_) pickerRouter_ = routes_.pickerRouter();
    pickerRouter_->nextRouter = routes_.editorRouter();
    pickerRouter_->routingViewController(*this, support::ZVObject::initWithInfo<AttributeInfo>(record));
}

// Builds one action per entry of `sheetEntries`, in table order, then Cancel. The sheet is
// returned as well as presented, giving the caller a handle on it.
std::shared_ptr<ui::AlertController> AllProjectViewController::btnCreateNewPressed() {
    EventTracker::tagEvent("Clicked", home_screen::clicked("home-start new"));
    auto sheet = std::make_shared<AlertController>("Chose Option", "", ui::AlertControllerStyle::actionSheet);
    for (const auto& entry : home_screen::sheetEntries) {
        if (!entry.primary) {
            sheet->addAction({entry.title, ui::AlertActionStyle::defaultStyle, [this](const ui::AlertAction&) { applyAccessories(); }});
            continue;
        }
        auto record = home_screen::startRecord(entry.primary, entry.secondary ? std::optional<std::string>(entry.secondary)
                                                                              : std::nullopt);
        // The record is copied into the action, since the loop's own copy is gone long before the
        // user taps.
        sheet->addAction({entry.title, ui::AlertActionStyle::defaultStyle,
                          [this, record](const ui::AlertAction&) { openPicker(record); }});
    }
    sheet->addAction({"Cancel", ui::AlertActionStyle::cancel, {}});
    present(sheet, true);
    return sheet;
}

void AllProjectViewController::drawerButtonPressed() {
    EventTracker::tagEvent("Clicked", home_screen::clicked("home-menu"));
    // Both a missing route and a route that returns null end in the log line below, with nothing
    // presented.
    auto settings = routes_.settings ? routes_.settings() : nullptr;
    if (!settings) {
        core::log("The settings screen is not part of this build yet");
        return;
    }
    auto navigation = std::make_shared<ui::NavigationController>(settings);
    navigation->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    present(navigation, true);
}

// Names no tool: the record holds only a type and a source, and its type differs from the one
// `startRecord` writes.
void AllProjectViewController::createNewProjectFromGrid() {
    EventTracker::tagEvent("Clicked", home_screen::clicked("home-create new"));
    openPicker({{RouteKey::type, std::string("CREATE_NEW")}, {RouteKey::source, std::string("create new")}});
}

// Opens a stored project without the picker. The project is made the one being edited before the
// router runs, because the "EDIT" record carries no index or project of its own.
void AllProjectViewController::presentNextControllerProjectNumber(long long index) {
    // The cell is made visible first, in case an earlier transition left it hidden. A negative
    // index is kept from the cast, which would turn -1 into the largest `std::size_t`.
    if (auto cells = grid(); cells && index >= 0) cells->hideCell(false, static_cast<std::size_t>(index));
    auto project = ProjectManager::shared().projectAtIndex(index);
    if (!project) {
        core::log(core::LogLevel::warning, "Cannot open project " + std::to_string(index) + ": " + project.error());
        return;
    }
    // Set only after the lookup has succeeded, so a failed opening leaves the earlier selection in
    // place. It must be set before routing, as the zoom asks for this cell.
    intSelectedProject = index;
    ProjectManager::shared().editProject(project.value());
    if (!routes_.editorRouter) return;
    routes_.editorRouter()->routingViewController(
        *this, support::ZVObject::initWithInfo<AttributeInfo>({{RouteKey::type, std::string("EDIT")}}));
}

// Asks first and deletes from the action. The index is fixed when the sheet is built, so it refers
// to the list as it stood then.
std::shared_ptr<ui::AlertController> AllProjectViewController::deleteProjectNo(long long index) {
    core::log("allprojectVC: deleteProjectNo " + std::to_string(index));
    auto sheet = std::make_shared<AlertController>("", "", ui::AlertControllerStyle::actionSheet);
    sheet->addAction({"Cancel", ui::AlertActionStyle::cancel, {}});
    // The sheet is the only confirmation; the action runs once it is gone.
    std::weak_ptr<AllProjectViewController> weakSelf = std::static_pointer_cast<AllProjectViewController>(shared_from_this());
    sheet->addAction({"Delete Project", ui::AlertActionStyle::destructive, [weakSelf, index](const ui::AlertAction&) {
                          auto self = weakSelf.lock();
                          if (!self) return;
                          // The result has three outcomes. An error is logged and told to the
                          // user, a plain false is only logged, and true goes on to remove the
                          // cell.
                          if (auto removed = ProjectManager::shared().removeProjectAtIndex(index); !removed || !*removed) {
                              core::log(core::LogLevel::warning, "The project could not be deleted" +
                                                                     (removed ? std::string() : ": " + removed.error()));
                              // The store's own notice is preferred to the bare error text when
                              // there is one.
                              if (!removed)
                                  self->tell("Could Not Delete",
                                             ProjectManager::storeNotice().value_or("The project could not be deleted: " +
                                                                                    removed.error()));
                              return;
                          }
                          // The cell goes only after the project has been removed, so a failed
                          // deletion leaves the grid matching the list.
                          if (auto cells = self->grid(); cells && index >= 0) cells->deleteItemAtIndex(static_cast<std::size_t>(index));
                      }});
    present(sheet, true);
    return sheet;
}

// Reloads the selected cell so that it can show the edited project, then unhides it, as the zoom
// may have left it hidden.
void AllProjectViewController::actionAfterFinishTransition() {
    auto cells = grid();
    if (!cells || intSelectedProject < 0) return;
    cells->reloadAtIndex(static_cast<std::size_t>(intSelectedProject));
    hideSelectedCell(false);
}

// Gives the selected cell's place and look for either direction of the zoom. The order matters:
// the panel is scrolled into sight, layout is forced, and only then is the cell measured. With no
// grid or a negative selection it returns an empty property.
TransitioningProperty AllProjectViewController::selectedProjectEnd() {
    auto cells = grid();
    if (!cells || intSelectedProject < 0) return {};
    landingCV->makeProjectCVVisible();
    view().layoutIfNeeded();  // the cell in its place after the scroll
    return cells->transitionEndAtIndex(static_cast<std::size_t>(intSelectedProject));
}

TransitioningProperty AllProjectViewController::getToTransitionView() { return selectedProjectEnd(); }
TransitioningProperty AllProjectViewController::getFromTransitionView() { return selectedProjectEnd(); }

// Hides the real cell while the moving picture stands in for it, so the project is not seen twice.
// The four transition actions below come in pairs: what a "before" hides, its "after" shows again.
void AllProjectViewController::hideSelectedCell(bool hidden) {
    if (auto cells = grid(); cells && intSelectedProject >= 0) cells->hideCell(hidden, static_cast<std::size_t>(intSelectedProject));
}

void AllProjectViewController::actionBeforeFromTransition() { hideSelectedCell(true); }
void AllProjectViewController::actionAfterFromTransition() { hideSelectedCell(false); }
void AllProjectViewController::actionBeforeToTransition() { hideSelectedCell(true); }
void AllProjectViewController::actionAfterToTransition() { hideSelectedCell(false); }

// The new project takes place 0 in the grid, and the selection follows: after project 3 was
// opened, a newly created one moves `intSelectedProject` from 3 to 0, so the zoom back lands on
// the new cell.
void AllProjectViewController::projectCreatedWithImage(const img::ImagePtr& picture) {
    if (auto cells = grid()) cells->insertProject(ProjectManager::shared().activeProject(), picture, 0);
    intSelectedProject = 0;
    applyMyProjectsRule();
}

// The deleted project may have been the last one, in which case the panel has to go.
void AllProjectViewController::projectDeleted() { applyMyProjectsRule(); }

void AllProjectViewController::projectsRecovered(const std::vector<std::shared_ptr<Project>>& recovered) {
    if (auto cells = grid()) {
        const auto& listed = ProjectManager::shared().projects();
        // Places are looked up in the list as it stands now; a recovered project no longer listed
        // is skipped.
        std::vector<std::size_t> places;
        for (const auto& project : recovered)
            if (const auto at = std::find(listed.begin(), listed.end(), project); at != listed.end())
                places.push_back(static_cast<std::size_t>(at - listed.begin()));
        // The grid's items follow the list: each cell goes in where the list holds its project.
        std::sort(places.begin(), places.end());
        // Ascending order makes each index valid when it is used. With places 0 and 2 in a list of
        // three, the grid starts with one cell: inserting at 0 makes two, and 2 is then the end.
        // The other way round, 2 would lie past the end.
        for (const auto place : places) cells->insertProject(listed[place], nullptr, place);
    }
    applyMyProjectsRule();
    // The launch screen's end says it otherwise.
    if (videoLaunchScreenVC) return;
    if (const auto notice = ProjectManager::shared().startNotice()) tell("Your Projects", *notice);
}

// Shows the projects panel only when the list could be had and is not empty; a failed lookup hides
// it just as an empty list does. Called at load and after projects are created, deleted or
// recovered.
void AllProjectViewController::applyMyProjectsRule() {
    if (!landingCV) return;
    auto projects = ProjectManager::shared().allProjets();
    if (projects && !projects->empty()) {
        landingCV->showMyProjectsPanel();
    } else {
        landingCV->hideMyProjectsPanel();
    }
}

// Handles a promotion from any sender. A notification without "CATEGORY_NAME" is valid and leaves
// the category empty, which opens the browser on its first one.
void AllProjectViewController::accessoriesPromotion(const core::Notification& notification) {
    std::optional<std::string> category;
    if (const auto* name = notification.value<std::string>("CATEGORY_NAME")) category = *name;
    core::log("User Info: " + (category ? "{CATEGORY_NAME = " + *category + "}" : std::string("(null)")));
    if (!routes_.artworkBrowser) {
        core::log("The accessory artwork browser is not part of this build");
        return;
    }
    auto* navigation = navigationController();
    // Only the top of the stack is looked at, so a promotion screen covered by another does not
    // count as shown.
    if (!navigation) return;
    // The promotion's screen already shown turns to the category: promotions never pile up.
    if (auto* shown = dynamic_cast<PromotionScreen*>(navigation->topViewController())) {
        shown->showCategory(std::move(category));
        return;
    }
    // The browser may hold its callback for as long as it lives, so it gets a weak pointer and an
    // answer that comes after the home screen is gone is dropped.
    std::weak_ptr<AllProjectViewController> weakSelf = std::static_pointer_cast<AllProjectViewController>(shared_from_this());
    auto browser = routes_.artworkBrowser(category, [weakSelf](img::ImagePtr image) {
        if (auto self = weakSelf.lock()) self->selectedArtworkWithImage(image);
    });
    navigation->pushViewController(browser, true);
}

// Keeps the chosen artwork on disk and starts a project with it. The picture travels as the file
// at `promoFile` and the flag in the user defaults; the record only says that artwork was picked.
void AllProjectViewController::selectedArtworkWithImage(const img::ImagePtr& image) {
    std::error_code ec;
    // The old picture goes first, so a null image or a failed write cannot leave the previous
    // choice behind. The error code keeps a missing file from throwing.
    std::filesystem::remove(home_screen::promoFile(), ec);
    bool saved = false;
    if (image) {
        auto written = image->writePNG(home_screen::promoFile());
        saved = static_cast<bool>(written);
        if (!written) core::log(core::LogLevel::warning, "The chosen artwork could not be kept: " + written.error());
    }
    // A picture that could not be written starts nothing: the editor would find no artwork.
    core::UserDefaults::standard().setValue(promoFlagKey, saved);
    if (!saved) return;
    EventTracker::tagEvent("Clicked", home_screen::clicked("home-start new"));
    // Built by hand because it names no tool and needs the extra `artWorkPicked` key. The file and
    // the flag are in place before `openPicker` runs.
    support::ZVObject::Info record{{RouteKey::type, std::string(home_screen::startNew)},
                                   {RouteKey::source, std::string(home_screen::startNewSource)},
                                   {RouteKey::artWorkPicked, std::string("YES")}};
    openPicker(record);
}

}  // namespace pellix
