#pragma once
#include <memory>
#include <string>

#include "platform/ui/ProgressHud.hpp"

namespace pellix {

// The modal progress indicator shown over the visible screen while the user waits: a spinner and
// a short text in a dark box over a lightly dimmed screen. Main thread only (its creation is safe
// from any thread).
class LoadingHud : public ui::ProgressHud {
public:
    static const std::shared_ptr<LoadingHud>& sharedEXT();

    // Applies the look and the text and shows the indicator in front of the visible screen: the
    // visible screen of the key window's navigation stack, or, when the root is no navigation
    // controller, the top-most screen the key window shows. With `blocksTouches` false, touches
    // pass to the screen beneath. Shown without a way out (`setWayOut` adds one). False when no
    // window shows a screen.
    bool showEXTWithText(const std::string& text, bool animated, bool blocksTouches = true);
    void hideEXTWithAnimated(bool animated);
    void hideEXTWithAnimated(bool animated, double afterDelay);
};

}  // namespace pellix
