#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Router.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/ViewController.hpp"
#include "projects/AllProjectsTransitioningAnimator.hpp"
#include "projects/AnimatedLaunchScreen.hpp"
#include "projects/FaceDetectionWarmUp.hpp"
#include "projects/HomeLaunchSequence.hpp"
#include "projects/HomeSlots.hpp"
#include "projects/ProjectManager.hpp"

namespace pellix {

namespace ui {
class AlertController;
class Button;
class Label;
}

// The screen of the accessories promotion, which a later promotion turns to its own category
// while the screen is shown.
class PromotionScreen {
public:
    virtual ~PromotionScreen() = default;
    virtual void showCategory(std::optional<std::string> category) = 0;
};

// What the home screen opens but does not own: the routes into the editor, the accessory artwork
// browser and the settings screen. The storyboard that makes the screen fills them.
struct HomeScreenRoutes {
    std::function<std::shared_ptr<Router>()> pickerRouter;
    std::function<std::shared_ptr<RouterProtocol>()> editorRouter;
    // The browser opened on a category (none: the first), reporting the chosen artwork (none: no
    // choice); a `PromotionScreen`.
    std::function<std::shared_ptr<ui::ViewController>(std::optional<std::string> category,
                                                      std::function<void(img::ImagePtr)> chosen)>
        artworkBrowser;
    std::function<std::shared_ptr<ui::ViewController>()> settings;
};

// The home screen: the landing list with its tools and projects, the start-new button with its
// choice sheet, the menu, opening and deleting projects, and the accessories promotion. Every
// tool choice becomes a route record for the picker road. At start it lays the launch video
// over itself and runs the launch sequence when the clip ends. The selected project's cell is its
// end of the zoom into the editor. Main thread only.
class AllProjectViewController : public ui::ViewController,
                                 public ProjectStateChangeListener,
                                 public ViewControllerProtocol,
                                 public ProjectTransitioningProtocol {
public:
    static constexpr const char* promoFlagKey = "Accessoris_Promo";
    static constexpr const char* promoFileName = "Accessoris_Promo.png";

    explicit AllProjectViewController(HomeScreenRoutes routes);
    ~AllProjectViewController() override;

    // The landing list (and through it the grid); set before the view loads.
    std::shared_ptr<LandingListSlot> landingCV;
    // The process's face-detection warm-up, started when the view loads; set before that.
    std::shared_ptr<FaceDetectionWarmUp> faceDetectionWarmUp;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // The landing list's tiles and its edit-photo button.
    void openEditPhoto();
    void openSmoothenSkin();
    void openWhitenTeeth();
    void openAestheticFilters();
    void openReshapeFace();
    void openFaceMakeup();
    void applyAccessories();

    // The start-new button: the "Chose Option" sheet.
    std::shared_ptr<ui::AlertController> btnCreateNewPressed();
    // The menu button: the settings screen.
    void drawerButtonPressed();
    // The grid's create-new entry.
    void createNewProjectFromGrid();
    // The grid's cells: open the project, or ask whether to delete it.
    void presentNextControllerProjectNumber(long long index);
    std::shared_ptr<ui::AlertController> deleteProjectNo(long long index);

    // The back route tells every home screen beneath the editor before it pops.
    void actionAfterFinishTransition();

    void projectCreatedWithImage(const img::ImagePtr& picture) override;
    void projectDeleted() override;
    // Their cells join the grid, and once the launch screen is gone the start's notice is said.
    void projectsRecovered(const std::vector<std::shared_ptr<Project>>& recovered) override;

    // The zoom into and out of the editor, around the selected project's cell (shown in sight first).
    TransitioningProperty getToTransitionView() override;
    TransitioningProperty getFromTransitionView() override;
    void actionBeforeFromTransition() override;
    void actionAfterFromTransition() override;
    void actionBeforeToTransition() override;
    void actionAfterToTransition() override;

    // The artwork browser's answer in the accessories promotion.
    void selectedArtworkWithImage(const img::ImagePtr& image);

    // YES lays the launch screen over the home screen; NO takes it away and says so.
    void presentAnimatedLaunchScreen(bool show);
    // The launch screen's main clip ended.
    void playerReachEnd() override;
    static constexpr const char* launchScreenDismissedNotification = "kNotificationForLaunchScreenDismissed";
    static constexpr const char* childRemovedNotification = "kNotificationForRemovedChildVCFromParentVC";
    // Present while the launch screen is shown.
    std::shared_ptr<AnimatedLaunchScreen> videoLaunchScreenVC;

    long long intSelectedProject = 0;
    ui::Button& btnStartNew() const { return *btnStartNew_; }
    ui::Button& btnSettings() const { return *btnSettings_; }

private:
    void openPicker(const support::ZVObject::Info& record);
    // An alert with an OK button over the home screen.
    void tell(const std::string& title, const std::string& message);
    void accessoriesPromotion(const core::Notification& notification);
    void applyMyProjectsRule();
    TransitioningProperty selectedProjectEnd();
    void hideSelectedCell(bool hidden);
    std::shared_ptr<ProjectGridSlot> grid() const;

    HomeScreenRoutes routes_;
    std::shared_ptr<Router> pickerRouter_;
    std::shared_ptr<ui::View> topBar_, bottomBar_, body_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> btnSettings_, btnStartNew_;
    std::shared_ptr<core::ObserverToken> promotionObserver_;
    std::shared_ptr<HomeLaunchSequence> launchSequence_;
};

}  // namespace pellix
