#pragma once
#include <opencv2/core.hpp>

#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/ml/FaceScene.hpp"
#include "platform/ml/ModelInput.hpp"
#include "platform/ml/SkinHairNetwork.hpp"

namespace pellix::ml {

// What the hair backends know of the first face's hair, on the scene's working frame (CV_32FC1,
// 0…1): the hair of its own head (none inside the lower face, where a beard is facial hair), and
// where the network ran, its skin probability (else empty).
struct HairEvidence {
    cv::Mat headHair;
    cv::Mat skin;
};

// The longer side of the working frame of each way of finding hair: GrabCut's cost grows with
// the pixel count, and at 224 hair keeps its shape; the network's planes keep their detail at
// its own size.
inline constexpr int kColourHairFrameSide = 224;
inline constexpr int kNetworkHairFrameSide = SkinHairNetwork::kSide;
inline int hairFrameSide(const SkinHairNetwork* network) {
    return network ? kNetworkHairFrameSide : kColourHairFrameSide;
}

// From the network when one is given, else from colour. `scene` is the first face of a working
// frame of `input` at the side above.
core::Result<HairEvidence> hairEvidence(const ModelInput& input, const FaceScene& scene,
                                        const SkinHairNetwork* network);

// Where the shipped network finds hair or skin likelier than not in the part of a picture it looks
// at for the first face's hair (CV_8UC1 over the picture, 255 where it does): the same run as the
// hair's, shared through the memo. Empty without the network or a face.
core::Result<cv::Mat> hairOrSkinAroundFirstFace(const img::Bitmap& picture, const std::vector<FaceHint>& faces,
                                                PictureMemo* memo);

}  // namespace pellix::ml
