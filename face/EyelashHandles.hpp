#pragma once
#include <memory>

#include "platform/ui/ImageView.hpp"

namespace pellix {

// One of the six handles with which the user moves the eyelash points: a 10 × 10 view. An apex
// handle (which moves only up and down) shows a white disc with an up-and-down arrow cut out of
// it; a corner handle is a purple dot with a thin black rim.
std::shared_ptr<ui::ImageView> makeEyelashHandle(bool apex);

}  // namespace pellix
