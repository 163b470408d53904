#pragma once
#include <memory>
#include <vector>

#include "foundation/MediaPickerPresenter.hpp"
#include "foundation/Router.hpp"
#include "platform/ui/NavigationController.hpp"

namespace pellix {

// The road from a tool choice to the editor's route: checks the free space, shows the photo
// picker, and hands the picked photo (upright, in the record under "media") to the next router,
// after the create-new interstitial when that placement is on. A cancel ends the road.
// As a navigation controller's delegate it animates every push and pop with a `PushPopAnimator`.
class PickerRouter : public Router,
                     public MediaPickerDelegate,
                     public ui::NavigationControllerDelegate,
                     public std::enable_shared_from_this<PickerRouter> {
public:
    static std::shared_ptr<PickerRouter> create() { return std::shared_ptr<PickerRouter>(new PickerRouter); }

    void routingViewController(ui::ViewController& from, const support::ZVObjectPtr& info) override;
    void didFinishPickingWithMedia(std::vector<std::shared_ptr<PickerMedia>> media) override;
    void routeToNextViewController();
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning> animationControllerFor(ui::NavigationController& navigation,
                                                                                    ui::NavigationOperation operation,
                                                                                    ui::ViewController& from,
                                                                                    ui::ViewController& to) override;

    std::weak_ptr<ui::ViewController> presentingViewController;

private:
    PickerRouter() : Router("PickerRouter", nullptr) {}

    support::ZVObjectPtr record_;
    std::shared_ptr<MediaPickerPresenter> presenter_;
};

}  // namespace pellix
