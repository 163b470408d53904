/*
 * Takes a screen and a record of route values to the editor in two stages, split by a delayed call
 * on the main queue. The first stage refuses or prepares the route; the second picks the picture
 * and fills the EditorRouteInfo. A picture in the record leads to a new project, otherwise the
 * active project's original is used. That choice also sets allPrjctsNavAnimator, which
 * animationControllerFor hands to the navigation controller, so it has to be settled before the
 * push.
 */
#include "app/MakeupEditorRouter.hpp"

#include "app/EditorRouteInfo.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "foundation/AlertController.hpp"
#include "foundation/AppStoryboard.hpp"
#include "foundation/ImageHelpers.hpp"
#include "foundation/LoadingHud.hpp"
#include "foundation/ZVRAccessChecker.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/UserDefaults.hpp"
#include "projects/AllProjectViewController.hpp"
#include "projects/ProjectManager.hpp"
#include "services/EventTracker.hpp"

namespace pellix {

namespace makeup_editor_router {
void showProblem(ui::ViewController& on, const std::string& title, const std::string& message) {
    auto alert = std::make_shared<AlertController>(title, message, ui::AlertControllerStyle::alert);
    alert->addAction({"OK", ui::AlertActionStyle::cancel, {}});
    on.present(alert, true);
}

// "Project started" names a square and a portrait picture; anything else is landscape.
std::string startedOrientation(const img::Image& picture) {
    switch (getImageType(picture)) {
        case ImageType::portrait: return "portrait";
        case ImageType::square: return "square";
        default: return "landscape";
    }
}
}  // namespace makeup_editor_router

void MakeupEditorRouter::routingViewController(ui::ViewController& from, const support::ZVObjectPtr& info) {
    // Comes before the indicator and the route count, so a refused route leaves neither behind.
    if (!ProjectManager::spaceAvailableToSaveProject()) {
        ZVRAccessChecker::showNotEnoughStorageSettingAlert("Not enough storage", "Your project contents may not save properly.",
                                                           from.shared_from_this());
        return;
    }
    LoadingHud::sharedEXT()->showEXTWithText(pleaseWait, true);
    const auto record = updateRoutingCount(info);
    if (auto* navigation = from.navigationController())
        navigation->delegate = std::static_pointer_cast<ui::NavigationControllerDelegate>(shared_from_this());
    // The screen is held weakly but the router strongly: a screen closed during the delay reaches
    // openEditor as null, and the router is still there to take the indicator down.
    std::weak_ptr<ui::ViewController> weakFrom = from.shared_from_this();
    core::DispatchQueue::main().asyncAfter(delaySeconds, [self = shared_from_this(), weakFrom, record] {
        self->openEditor(weakFrom.lock(), record);
    });
}

void MakeupEditorRouter::openEditor(const std::shared_ptr<ui::ViewController>& from, const support::ZVObjectPtr& record) {
    // Each way out of this method has to call it, the early returns too, or the indicator would
    // stay up.
    const auto hide = [] { LoadingHud::sharedEXT()->hideEXTWithAnimated(true); };
    if (!from) return hide();
    EditorRouteInfo route;
    route.type = routeText(record.get(), RouteKey::type).value_or("");
    route.primaryTool = routeText(record.get(), RouteKey::primaryTool);
    route.secondaryTool = routeText(record.get(), RouteKey::secondaryTool);

    img::ImagePtr picture;
    std::string isNew;
    // The record may have no media entry or hold a null picture; both cases fall through to the
    // active project.
    if (const auto* media = record->value<img::ImagePtr>(RouteKey::media); media && *media) {
        picture = *media;
        auto created = EditorRouter::createProjectWithOriginal(picture);
        if (!created) {
            hide();
            return makeup_editor_router::showProblem(*from, "Could Not Start", "The project could not be stored: " + created.error());
        }
        // Told only after creation succeeded, so the listener does not hear of a project that
        // could not be stored.
        if (auto listener = ProjectManager::shared().projectStateChangeListener()) listener->projectCreatedWithImage(picture);
        // Drops an animator left by an earlier route through this router, which would otherwise
        // zoom the new project too.
        allPrjctsNavAnimator = nullptr;
        isNew = "yes";
    } else {
        const auto project = ProjectManager::shared().activeProject();
        // No active project and a project without its original both give a null picture, so one
        // check covers them.
        picture = project ? project->originalImage() : nullptr;
        if (!picture) {
            hide();
            return makeup_editor_router::showProblem(*from, "Could Not Open",
                                                     "The original picture of this project is missing.");
        }
        allPrjctsNavAnimator = std::make_shared<AllProjectsTransitioningAnimator>();
        isNew = "no";
    }

    EditorRouter::analyseFaces(picture);
    EventTracker::tagEvent("Project started", {{"new", isNew}, {"orientation", makeup_editor_router::startedOrientation(*picture)}});
    if (core::UserDefaults::standard().boolForKey(AllProjectViewController::promoFlagKey)) {
        auto promo = img::Image::load(core::Paths::documents() / AllProjectViewController::promoFileName);
        if (promo) {
            route.artWorkPicked = promo.value();
        } else {
            // A missing artwork does not stop the route: the editor opens with artWorkPicked left
            // as it was.
            core::log(core::LogLevel::warning, "The chosen artwork is missing: " + promo.error());
        }
    }
    const auto* count = record->value<long long>(RouteKey::routeCount);
    AppStoryboard::pushToLast(EditorRouter::editingScreen(route), count ? *count : 0);
    hide();
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning> MakeupEditorRouter::animationControllerFor(
    ui::NavigationController&, ui::NavigationOperation operation, ui::ViewController&, ui::ViewController&) {
    // Set anew for each transition, because the same animator serves both directions: true for a
    // push, false for any other operation.
    if (allPrjctsNavAnimator) allPrjctsNavAnimator->setIsViewControllerPresenting(operation == ui::NavigationOperation::push);
    return allPrjctsNavAnimator;
}

}  // namespace pellix
