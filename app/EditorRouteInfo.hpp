#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Router.hpp"
#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/NavigationController.hpp"

namespace pellix {

namespace ui {
class NavigationController;
class ViewController;
}
class MakeupEditingViewController;
class Project;

// The record with which routers open the editor.
struct EditorRouteInfo {
    static constexpr const char* startNewProject = "START_NEW_PROJECT";
    static constexpr const char* createNew = "CREATE_NEW";
    static constexpr const char* edit = "EDIT";

    std::string type = startNewProject;          // "TYPE"
    std::optional<std::string> primaryTool;      // "PrimaryTool"
    std::optional<std::string> secondaryTool;    // "SecondaryTool"
    img::ImagePtr media;                         // "media": the picked picture
    std::string source;                          // "source"
    img::ImagePtr artWorkPicked;                 // "ArtWorkPicked"
    int routeCount = 0;                          // "RouteCountKey"
};

// Opens the editing screen on a picked picture: checks the free space, creates a makeup project
// with the picture as its original, finds the faces, and pushes the screen.
struct EditorRouter {
    static core::Result<std::shared_ptr<MakeupEditingViewController>> routingViewController(
        ui::NavigationController& navigation, const EditorRouteInfo& route);

    // The steps the routes share. A new makeup project, made the active one, with the picture as
    // its original; its row reaches the store once the picture is written, and a failed write is
    // said in an alert over the visible screen.
    static core::Result<std::shared_ptr<Project>> createProjectWithOriginal(const img::ImagePtr& picture);
    // Finds the picture's faces for the editor, before it opens.
    static void analyseFaces(const img::ImagePtr& picture);
    static std::shared_ptr<MakeupEditingViewController> editingScreen(const EditorRouteInfo& route);
};

// Back from the editor: the edited picture becomes the active project's thumbnail and project
// picture (for a makeup project its edited picture too, stored with its row as one step), then
// the screen leaves (popped from its navigation; the handler runs when nothing is beneath it,
// e.g. to close a window that shows only the editor). When the save fails, the screen stays. As
// its navigation's delegate it zooms the edited picture into its cell of the home screen's grid.
class BackRouter : public Router,
                   public ui::NavigationControllerDelegate,
                   public std::enable_shared_from_this<BackRouter> {
public:
    static std::shared_ptr<BackRouter> create() { return std::shared_ptr<BackRouter>(new BackRouter); }

    using Router::routingViewController;
    core::Result<bool> routingViewController(ui::ViewController& from, const img::ImagePtr& media);
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning> animationControllerFor(ui::NavigationController& navigation,
                                                                                    ui::NavigationOperation operation,
                                                                                    ui::ViewController& from,
                                                                                    ui::ViewController& to) override;
    // What leaving means when the editor is the first screen.
    static void setHomeHandler(std::function<void()> handler);

private:
    BackRouter() : Router("BackRouter", nullptr) {}
};

}  // namespace pellix
