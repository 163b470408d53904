/*
 * Ties storyboard names to the factories that build their screens, and gives the home screen the
 * routes by which it reaches the others. Registering creates no screen: the controllers are made
 * when a factory runs, so registration has to come before the first load of a name. homeRoutes
 * supplies closures for the picker, editor, artwork browser and settings, which keeps the
 * construction of those screens in one place. The face detection warm-up is the one object shared
 * between home screens.
 */
#include "app/AppDelegate.hpp"
#include "app/FaceLandmarkCount.hpp"
#include "app/HomeLanding.hpp"
#include "app/InitialViewController.hpp"
#include "app/MakeupEditorRouter.hpp"
#include "app/PickerRouter.hpp"
#include "app/SettingsViewController.hpp"
#include "app/SingleTutorialViewController.hpp"
#include "app/VQTutorialRouter.hpp"
#include "app/VQTutorialViewController.hpp"
#include "app/VideoLaunchScreenVC.hpp"
#include "foundation/AppStoryboard.hpp"
#include "panels/ZVRArtWorkViewController.hpp"
#include "platform/ui/NavigationController.hpp"
#include "projects/AllProjectViewController.hpp"

namespace pellix {

namespace app_storyboards {
// The artwork browser of the accessories promotion, answering the home screen itself.
class PromotionArtworkBrowser : public accessories::ZVRArtWorkViewController,
                                public accessories::ZVRArtWorkViewControllerDelegate,
                                public PromotionScreen {
public:
    // The callback is called without a check, so it must not be empty: an empty std::function
    // throws when called.
    explicit PromotionArtworkBrowser(std::function<void(img::ImagePtr)> chosen)
        : accessories::ZVRArtWorkViewController(accessories::ArtWorkSources{}), chosen_(std::move(chosen)) {}
    void selectedArtworkWithImage(img::ImagePtr image) override { chosen_(std::move(image)); }
    void showCategory(std::optional<std::string> category) override {
        // The qualified name calls the base's version directly; a plain showCategory here would
        // call this override again without end.
        accessories::ZVRArtWorkViewController::showCategory(std::move(category));
    }

private:
    std::function<void(img::ImagePtr)> chosen_;
};

// Each route builds its object when called, so nothing is created while the home screen is being
// set up.
HomeScreenRoutes homeRoutes() {
    HomeScreenRoutes routes;
    routes.pickerRouter = [] { return PickerRouter::create(); };
    routes.editorRouter = [] { return MakeupEditorRouter::create(); };
    routes.artworkBrowser = [](std::optional<std::string> category, std::function<void(img::ImagePtr)> chosen) {
        auto browser = std::make_shared<PromotionArtworkBrowser>(std::move(chosen));
        browser->categoryPromo = std::move(category);
        // The browser is its own delegate: a picked picture comes to its selectedArtworkWithImage,
        // which hands it on to the chosen callback. Category and delegate are both set before the
        // browser is returned to be shown.
        browser->customDelegate = browser;
        return std::static_pointer_cast<ui::ViewController>(browser);
    };
    // The tutorial route is static on SettingsViewController, so it is set before the screen that
    // uses it is made. Setting it again at the next opening installs the same behaviour.
    routes.settings = [] {
        // Settings' "Tutorial" row opens the whole list, as the editor's "?" opens one card of it.
        SettingsViewController::setTutorialRoute(
            [](ui::ViewController& from) { std::make_shared<VQTutorialRouter>()->routingViewController(from, nullptr); });
        return std::static_pointer_cast<ui::ViewController>(std::make_shared<SettingsViewController>());
    };
    return routes;
}

// One for the process: only the first home screen's load runs it.
const std::shared_ptr<FaceDetectionWarmUp>& faceDetectionWarmUp() {
    // A function-local static is built once, at the first call, and every home screen made
    // afterwards gets the same pointer.
    static const auto warmUp = std::make_shared<FaceDetectionWarmUp>(countFaceLandmarkPoints);
    return warmUp;
}
}  // namespace app_storyboards

void AppDelegate::registerStoryboards() {
    AppStoryboard::registerStoryboard("Main", [] {
        // The name in front has to match one of the identifiers in the list, as "Navigation" does
        // here; the same holds for the storyboards below.
        return Storyboard{"Navigation",
                          {{"Navigation", [] {
                                return std::make_shared<ui::NavigationController>(std::make_shared<InitialViewController>());
                            }}}};
    });
    AppStoryboard::registerStoryboard("AllProjectVC", [] {
        return Storyboard{"AllProjectVC",
                          {{"AllProjectVC", [] {
                                // The home screen must exist before its landing list, because
                                // HomeLandingList::create takes it as its argument.
                                auto home = std::make_shared<AllProjectViewController>(app_storyboards::homeRoutes());
                                home->landingCV = HomeLandingList::create(home);
                                home->faceDetectionWarmUp = app_storyboards::faceDetectionWarmUp();
                                return home;
                            }}}};
    });
    AppStoryboard::registerStoryboard(AnimatedLaunchScreen::storyboardName, [] {
        return Storyboard{AnimatedLaunchScreen::storyboardName,
                          {{AnimatedLaunchScreen::storyboardName, [] { return std::make_shared<VideoLaunchScreenVC>(); }}}};
    });
    // The full application needs the tutorials too, so registering everything includes the
    // editor's set, and a caller of this method need not call the other.
    registerEditorStoryboards();
}

void AppDelegate::registerEditorStoryboards() {
    AppStoryboard::registerStoryboard(VQTutorialViewController::storyboardName, [] {
        // Phone and pad identifiers share one factory each, so two factories serve four names and
        // either name gives the same kind of screen.
        const Storyboard::Factory list = [] { return std::make_shared<VQTutorialViewController>(); };
        const Storyboard::Factory single = [] { return std::make_shared<SingleTutorialViewController>(); };
        return Storyboard{VQTutorialViewController::identifier,
                          {{VQTutorialViewController::identifier, list},
                           {VQTutorialViewController::padIdentifier, list},
                           {SingleTutorialViewController::identifier, single},
                           {SingleTutorialViewController::padIdentifier, single}}};
    });
}

}  // namespace pellix
