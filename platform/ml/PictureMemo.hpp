#pragma once
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <opencv2/core.hpp>

#include <functional>

#include "platform/core/Result.hpp"
#include "platform/ml/FaceScene.hpp"
#include "platform/ml/SkinHairNetwork.hpp"

namespace pellix::ml {

// What the runs of one analysis share: the head-hair matte of every working frame already
// estimated, and the network's planes of every picture already run. Face parsing and the hair
// model both estimate head hair, and callers run both over the same crop, then over the crop with
// regions taken out: the later runs reuse the first one's work. Keep one for the pictures of one
// analysis and clear it when the analysis moves on. Safe to use from several threads.
class PictureMemo {
public:
    // headHairMatte of the scene, estimated once per working frame.
    core::Result<cv::Mat> headHairMatte(const FaceScene& scene);

    // The network's planes for the part `window` of a premultiplied picture, made by `run` once
    // for those pixels: from the part alone, so pictures that differ outside it share them. A
    // picture that is a remembered whole (fully opaque) one with regions taken out, every pixel
    // it keeps fully opaque being the remembered one's, gets the remembered planes: the network
    // judges the pixels that are left in their whole context, and what was taken out is no part of
    // the answer. A caller asking while another's run for the same pixels is under way waits for
    // that run rather than making its own.
    using PlanesRun = std::function<core::Result<SkinHairPlanes>()>;
    core::Result<SkinHairPlanes> networkPlanes(const cv::Mat& premultiplied, const cv::Rect& window,
                                               const PlanesRun& run);
    void clear();

private:
    struct Entry {
        cv::Mat colour, alpha;
        std::vector<FaceHint> faces;
        cv::Mat matte;
    };
    struct PlanesEntry {
        cv::Mat picture;           // the caller's pixels, shared rather than copied when it owns them
        std::uint64_t fingerprint;  // of those pixels when the planes were made
        cv::Rect window;
        bool whole;
        std::shared_future<core::Result<SkinHairPlanes>> planes;  // ready once the run is over
    };

    std::mutex mutex_;
    std::deque<Entry> entries_;  // newest first
    std::deque<PlanesEntry> planes_;
};

// The head-hair matte of the scene, through the memo when there is one.
core::Result<cv::Mat> headHairMatte(const FaceScene& scene, PictureMemo* memo);

}  // namespace pellix::ml
