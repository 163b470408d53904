#pragma once
#include <array>

namespace pellix::filters {

// How a target turns the frames it receives; raw values as the framework numbers them. Any other
// value draws as `none`.
enum class Rotation : int {
    none = 0,
    rotateLeft = 1,
    rotateRight = 2,
    flipVertical = 3,
    flipHorizontal = 4,
    rotateRightFlipVertical = 5,
    rotateRightFlipHorizontal = 6,
    rotate180 = 7,
};

// Whether the mode turns a quarter, so that a frame's width and height trade places.
bool swapsWidthAndHeight(Rotation rotation);

// The texture coordinates (u, v pairs) of the quad corners (−1, −1), (1, −1), (−1, 1), (1, 1),
// v counting up from the frame's bottom row.
std::array<float, 8> textureCoordinatesForRotation(Rotation rotation);

}  // namespace pellix::filters
