#pragma once
#include <memory>

#include "platform/image/Image.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

// A picture of the view at scale 1 and the floored size of its bounds; none for a view of no area.
std::shared_ptr<img::Image> renderedImage(const ui::View& view);

}  // namespace pellix
