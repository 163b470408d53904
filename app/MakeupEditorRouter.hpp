#pragma once
#include <memory>

#include "foundation/Router.hpp"
#include "platform/ui/NavigationController.hpp"
#include "projects/AllProjectsTransitioningAnimator.hpp"

namespace pellix {

// The road into the editor: checks the free space, shows "Please wait...", then (a tenth of a
// second later, so the indicator shows) creates the project from the record's picture or reopens
// the active one, finds the faces, tags "Project started" and pushes the editing screen in place
// of the record's count of screens. The route holds itself until the screen is pushed. As its
// navigation's delegate it zooms a reopened project out of its grid cell; a new project gets the
// standard push.
class MakeupEditorRouter : public Router,
                           public ui::NavigationControllerDelegate,
                           public std::enable_shared_from_this<MakeupEditorRouter> {
public:
    static constexpr const char* pleaseWait = "Please wait...";
    static constexpr double delaySeconds = 0.1;

    static std::shared_ptr<MakeupEditorRouter> create() { return std::shared_ptr<MakeupEditorRouter>(new MakeupEditorRouter); }

    void routingViewController(ui::ViewController& from, const support::ZVObjectPtr& info) override;
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning> animationControllerFor(ui::NavigationController& navigation,
                                                                                    ui::NavigationOperation operation,
                                                                                    ui::ViewController& from,
                                                                                    ui::ViewController& to) override;

    // Set for a reopened project only.
    std::shared_ptr<AllProjectsTransitioningAnimator> allPrjctsNavAnimator;

private:
    MakeupEditorRouter() : Router("MakeupEditorRouter", nullptr) {}
    void openEditor(const std::shared_ptr<ui::ViewController>& from, const support::ZVObjectPtr& record);
};

}  // namespace pellix
