#pragma once
#include <memory>

#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/PinchGestureRecognizer.hpp"
#include "platform/ui/RotationGestureRecognizer.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

// A view that keeps the pan, pinch and rotation recognisers added to it at hand.
class ImageContainerView : public ui::View {
public:
    using ui::View::View;
    std::shared_ptr<ui::PanGestureRecognizer> panGesture;
    std::shared_ptr<ui::PinchGestureRecognizer> pinchGesture;
    std::shared_ptr<ui::RotationGestureRecognizer> rotationGesture;

    void addGestureRecognizer(const std::shared_ptr<ui::GestureRecognizer>& recognizer) override;
};

}  // namespace pellix
