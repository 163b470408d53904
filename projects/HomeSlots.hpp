#pragma once
#include <cstddef>
#include <memory>

#include "platform/core/Geometry.hpp"
#include "platform/image/Image.hpp"
#include "projects/AllProjectsTransitioningAnimator.hpp"

namespace pellix {

namespace ui {
class View;
}
class Project;

// The home screen's project grid as the screen uses it. Until a grid fills the slot the screen
// has none, and the calls go nowhere. An index is the project's number in the store's list: the
// grid finds the project's cell itself.
class ProjectGridSlot {
public:
    virtual ~ProjectGridSlot() = default;
    // A new project's cell at the index (the newest first): its thumbnail and project-picture
    // files, and the picked picture to show until they are written.
    virtual void insertProject(const std::shared_ptr<Project>& project, const img::ImagePtr& picked, std::size_t index) = 0;
    // Called once the project has left the store.
    virtual void deleteItemAtIndex(std::size_t index) = 0;
    virtual void reloadAtIndex(std::size_t index) = 0;
    virtual void hideCell(bool hidden, std::size_t index) = 0;
    // The cell's rectangle in the home screen's view.
    virtual core::Rect2D rectForItemAtIndex(std::size_t index) = 0;
    // The cell's end of the zoom into the editor: its thumbnail's rectangle, view and picture.
    virtual TransitioningProperty transitionEndAtIndex(std::size_t index) = 0;
    // The grid's native-ad placements: loaded again when the connection comes back, and loaded now.
    virtual void registerRechabilityNotification() = 0;
    virtual void loadNativeAd() = 0;
};

// The home screen's scrolling body (the looping video, the tool tiles and the My Projects row
// with its grid) as the screen uses it. Without one the body is empty.
class LandingListSlot {
public:
    virtual ~LandingListSlot() = default;
    virtual std::shared_ptr<ui::View> view() = 0;
    virtual void showMyProjectsPanel() = 0;
    virtual void hideMyProjectsPanel() = 0;
    virtual void playVideo() = 0;
    virtual void stopVideo() = 0;
    virtual void makeProjectCVVisible() = 0;
    // The My Projects row's grid, made on first use.
    virtual std::shared_ptr<ProjectGridSlot> getProjectsCV() = 0;
};

}  // namespace pellix
