#include "app/EditorRouteInfo.hpp"

#include "app/MakeupEditingViewController.hpp"
#include "face/MaskManager.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/NavigationController.hpp"
#include "projects/ProjectManager.hpp"
#include "projects/ProjectType.hpp"

namespace pellix {

namespace {
std::function<void()>& homeHandler() {
    static std::function<void()> handler;
    return handler;
}
}  // namespace

core::Result<std::shared_ptr<MakeupEditingViewController>> EditorRouter::routingViewController(
    ui::NavigationController& navigation, const EditorRouteInfo& route) {
    if (!route.media || route.media->size().width < 1 || route.media->size().height < 1)
        return core::Error{"The picture could not be opened."};
    if (!ProjectManager::spaceAvailableToSaveProject()) return core::Error{"Not enough storage to start a project."};
    auto created = ProjectManager::shared().createProjectForType(ProjectTypeMakeup);
    if (!created) return core::Error{created.error()};
    created.value()->setOriginalImage(route.media, [](const core::Result<bool>& written) {
        if (!written) core::log(core::LogLevel::warning, "Pellix could not write the project's original picture: " + written.error());
    });

    auto& analysis = MaskManager::shared();
    analysis.image = route.media;
    analysis.processImageWithCallback([] {});
    if (!analysis.hasFaces()) core::log("No Face Detected");

    auto screen = MakeupEditingViewController::instantiate();
    screen->editType = route.type;
    screen->selectedPrimaryTool = route.primaryTool;
    screen->selectedSecondaryTool = route.secondaryTool;
    screen->promoAccessories = route.artWorkPicked;
    navigation.pushViewController(screen, false);
    return screen;
}

core::Result<bool> BackRouter::routingViewController(ui::ViewController& from, const img::ImagePtr& media) {
    const auto project = ProjectManager::shared().activeProject();
    if (project && media) {
        if (auto thumb = project->saveThumbImageOnMain(media); !thumb) return core::Error{thumb.error()};
        if (auto picture = project->saveProjectImageOnMain(media); !picture) return core::Error{picture.error()};
    }
    ui::NavigationController* navigation = from.navigationController();
    if (navigation && navigation->viewControllers().size() > 1) {
        navigation->popViewController(true);
    } else if (homeHandler()) {
        homeHandler()();
    }
    return true;
}

void BackRouter::setHomeHandler(std::function<void()> handler) { homeHandler() = std::move(handler); }

}  // namespace pellix
