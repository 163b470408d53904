/*
 * Tells for each rotation mode whether width and height trade places and which corner of the frame
 * each corner of the quad reads.
 */
#include "platform/filters/Rotation.hpp"

namespace pellix::filters {

bool swapsWidthAndHeight(Rotation rotation) {
    switch (rotation) {
        case Rotation::rotateLeft:
        case Rotation::rotateRight:
        case Rotation::rotateRightFlipVertical:
        case Rotation::rotateRightFlipHorizontal: return true;
        default: return false;
    }
}

std::array<float, 8> textureCoordinatesForRotation(Rotation rotation) {
    // Against the default, `flipVertical` inverts v, `flipHorizontal` inverts u and `rotate180`
    // both. In the four quarter turns u stays constant along the quad's bottom edge while v
    // changes, which must agree with `swapsWidthAndHeight`.
    switch (rotation) {
        case Rotation::rotateLeft: return {0, 0, 0, 1, 1, 0, 1, 1};
        case Rotation::rotateRight: return {1, 1, 1, 0, 0, 1, 0, 0};
        case Rotation::flipVertical: return {0, 0, 1, 0, 0, 1, 1, 1};
        case Rotation::flipHorizontal: return {1, 1, 0, 1, 1, 0, 0, 0};
        case Rotation::rotateRightFlipVertical: return {1, 0, 1, 1, 0, 0, 0, 1};
        case Rotation::rotateRightFlipHorizontal: return {0, 1, 0, 0, 1, 1, 1, 0};
        case Rotation::rotate180: return {1, 0, 0, 0, 1, 1, 0, 1};
        default: return {0, 1, 1, 1, 0, 0, 1, 0};
    }
}

}  // namespace pellix::filters
