#pragma once
#include "foundation/Router.hpp"

namespace pellix {

// Opens the tutorial list over the current screen, animated, on the tutorial of the record's
// "tutorial" (a tool's base name); with no record, or none under that key, at its start.
class VQTutorialRouter : public Router {
public:
    VQTutorialRouter() : Router("VQTutorialRouter", nullptr) {}

    void routingViewController(ui::ViewController& from, const support::ZVObjectPtr& info) override;
};

}  // namespace pellix
