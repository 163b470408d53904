#pragma once
#include <memory>

#include "foundation/Router.hpp"

namespace pellix {

// The road into the editor: checks the free space, shows "Please wait...", then (a tenth of a
// second later, so the indicator shows) creates the project from the record's picture or reopens
// the active one, finds the faces, tags "Project started" and pushes the editing screen in place
// of the record's count of screens. The route holds itself until the screen is pushed.
class MakeupEditorRouter : public Router, public std::enable_shared_from_this<MakeupEditorRouter> {
public:
    static constexpr const char* pleaseWait = "Please wait...";
    static constexpr double delaySeconds = 0.1;

    static std::shared_ptr<MakeupEditorRouter> create() { return std::shared_ptr<MakeupEditorRouter>(new MakeupEditorRouter); }

    void routingViewController(ui::ViewController& from, const support::ZVObjectPtr& info) override;

private:
    MakeupEditorRouter() = default;
    void openEditor(const std::shared_ptr<ui::ViewController>& from, const support::ZVObjectPtr& record);
};

}  // namespace pellix
