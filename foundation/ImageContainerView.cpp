/*
 * Files each added recogniser by its dynamic type once the base view has taken it; a later one of
 * the same kind replaces the earlier in its field.
 */
#include "foundation/ImageContainerView.hpp"

namespace pellix {

void ImageContainerView::addGestureRecognizer(const std::shared_ptr<ui::GestureRecognizer>& recognizer) {
    View::addGestureRecognizer(recognizer);
    if (auto pan = std::dynamic_pointer_cast<ui::PanGestureRecognizer>(recognizer)) panGesture = pan;
    if (auto pinch = std::dynamic_pointer_cast<ui::PinchGestureRecognizer>(recognizer)) pinchGesture = pinch;
    if (auto rotation = std::dynamic_pointer_cast<ui::RotationGestureRecognizer>(recognizer)) rotationGesture = rotation;
}

}  // namespace pellix
