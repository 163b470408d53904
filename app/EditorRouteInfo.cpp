/*
 * Takes the user into the editor with a picked picture and back out with the edited one. On the
 * way in, the picture and the free space are checked, a project is created, the faces are looked
 * for, and only then is the screen built and pushed, so a refused route leaves the navigation
 * untouched. On the way out, the edit goes into the active project first, and the navigation moves
 * only when that worked. The two directions meet in shared state: the project manager's active
 * project, which the way in creates and the way out saves to.
 */
#include "app/EditorRouteInfo.hpp"

#include "app/MakeupEditingViewController.hpp"
#include "face/MaskManager.hpp"
#include "foundation/AlertController.hpp"
#include "foundation/AppStoryboard.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/core/UserDefaults.hpp"
#include "projects/AllProjectViewController.hpp"
#include "projects/AllProjectsTransitioningAnimator.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectManager.hpp"
#include "projects/ProjectType.hpp"

namespace pellix {

namespace {
// A function-local static is built on first use, so the handler can be set at any moment of
// start-up. It is empty until then, which the way back tests before calling it.
std::function<void()>& homeHandler() {
    static std::function<void()> handler;
    return handler;
}
}  // namespace

core::Result<std::shared_ptr<MakeupEditingViewController>> EditorRouter::routingViewController(
    ui::NavigationController& navigation, const EditorRouteInfo& route) {
    // The null test comes first because the size is read through the pointer. A picture of 0 by
    // 600 is refused here too, before a project exists for it.
    if (!route.media || route.media->size().width < 1 || route.media->size().height < 1)
        return core::Error{"The picture could not be opened."};
    if (!ProjectManager::spaceAvailableToSaveProject()) return core::Error{"Not enough storage to start a project."};
    // Success here means the project exists, not that its picture is written: a failed write
    // arrives later, in the callback of createProjectWithOriginal, when the editor may already be
    // open.
    if (auto created = createProjectWithOriginal(route.media); !created) return core::Error{created.error()};
    analyseFaces(route.media);
    auto screen = editingScreen(route);
    navigation.pushViewController(screen, false);
    return screen;
}

core::Result<std::shared_ptr<Project>> EditorRouter::createProjectWithOriginal(const img::ImagePtr& picture) {
    auto created = ProjectManager::shared().createProjectForType(ProjectTypeMakeup);
    if (!created) return core::Error{created.error()};
    // The callback captures nothing, so it may run after the route has returned. It looks up the
    // visible screen at that moment, and with none the failure is only logged.
    created.value()->setOriginalImage(picture, [](const core::Result<bool>& written) {
        if (written) return;
        core::log(core::LogLevel::warning, "Pellix could not write the project's original picture: " + written.error());
        auto* visible = AppStoryboard::visibleViewController();
        if (!visible) return;
        auto alert = std::make_shared<AlertController>("Could Not Save",
                                                       "The project could not be stored: " + written.error(),
                                                       ui::AlertControllerStyle::alert);
        alert->addAction({"OK", ui::AlertActionStyle::cancel, {}});
        visible->present(alert, true);
    });
    return created.value();
}

void EditorRouter::analyseFaces(const img::ImagePtr& picture) {
    auto& analysis = MaskManager::shared();
    analysis.image = picture;
    analysis.processImageWithCallback([] {});
    // A picture without faces still opens. The editor makes its own check when a feature that
    // needs a face is chosen.
    if (!analysis.hasFaces()) core::log("No Face Detected");
}

std::shared_ptr<MakeupEditingViewController> EditorRouter::editingScreen(const EditorRouteInfo& route) {
    auto screen = MakeupEditingViewController::instantiate();
    screen->editType = route.type;
    screen->selectedPrimaryTool = route.primaryTool;
    screen->selectedSecondaryTool = route.secondaryTool;
    screen->promoAccessories = route.artWorkPicked;
    return screen;
}

core::Result<bool> BackRouter::routingViewController(ui::ViewController& from, const img::ImagePtr& media) {
    const auto project = ProjectManager::shared().activeProject();
    if (const auto makeup = std::dynamic_pointer_cast<MakeupProject>(project); makeup && media) {
        // Returning here, before any navigation, keeps the editor on screen with the edit still in
        // it.
        if (auto saved = makeup->saveEdit(media); !saved) return saved;
    } else if (project && media) {
        // With no picture or no active project nothing is saved and only the navigation below
        // happens.
        if (auto thumb = project->saveThumbImageOnMain(media); !thumb) return core::Error{thumb.error()};
        // Pomwick and makeup projects keep the edit as their project picture; the other kinds
        // hold it in memory only.
        const auto type = project->projectType();
        if (type == ProjectTypePomwick || type == ProjectTypeMakeup) {
            if (auto picture = project->saveProjectImageOnMain(media); !picture) return core::Error{picture.error()};
        } else {
            project->setInMemoryProjectImage(media);
        }
    }
    ui::NavigationController* navigation = from.navigationController();
    // Every home screen beneath reloads its cell while the editor is still on top; the last one
    // is where the user goes back to.
    const ui::ViewController* home = nullptr;
    if (navigation) {
        for (const auto& screen : navigation->viewControllers())
            if (auto* projects = dynamic_cast<AllProjectViewController*>(screen.get())) {
                projects->actionAfterFinishTransition();
                home = projects;
            }
    }
    if (home) {
        // The navigation holds its delegate weakly: the route's owner keeps it while the pop asks.
        navigation->delegate = std::static_pointer_cast<ui::NavigationControllerDelegate>(shared_from_this());
        // The delegate has to be in place before this call, since the pop asks it for the
        // animation.
        navigation->popToViewController(home, true);
    } else if (navigation && navigation->viewControllers().size() > 1) {
        // The first screen of a navigation cannot be popped, so a stack of one falls through to
        // the home handler.
        navigation->popViewController(true);
    } else if (homeHandler()) {
        homeHandler()();
    }
    core::UserDefaults::standard().setValue(AllProjectViewController::promoFlagKey, false);
    // True says that the edit did not fail to save. It is also returned when there was no screen
    // to go back to and no handler.
    return true;
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning> BackRouter::animationControllerFor(ui::NavigationController&,
                                                                                          ui::NavigationOperation,
                                                                                          ui::ViewController&,
                                                                                          ui::ViewController&) {
    return std::make_shared<AllProjectsTransitioningAnimator>();
}

void BackRouter::setHomeHandler(std::function<void()> handler) { homeHandler() = std::move(handler); }

}  // namespace pellix
