#include "platform/ml/PictureMemo.hpp"

#include <algorithm>
#include <cstring>

#include "platform/ml/HeadHairMatte.hpp"

namespace pellix::ml {
namespace {

// A picture's analysis meets a few frames (a crop, the crop with regions taken out); older ones
// are not met again.
constexpr std::size_t kFrames = 4;

bool sameBytes(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) return false;
    if (a.data == b.data && a.step == b.step) return true;
    const std::size_t row = a.cols * a.elemSize();
    for (int y = 0; y < a.rows; ++y)
        if (std::memcmp(a.ptr(y), b.ptr(y), row) != 0) return false;
    return true;
}

bool fullyOpaque(const cv::Mat& bgra) {
    for (int y = 0; y < bgra.rows; ++y) {
        const auto* pixel = bgra.ptr<cv::Vec4b>(y);
        for (int x = 0; x < bgra.cols; ++x)
            if (pixel[x][3] != 255) return false;
    }
    return true;
}

// Every fully opaque pixel of `cut` is the same as in `whole`.
bool keepsOf(const cv::Mat& cut, const cv::Mat& whole) {
    if (cut.size() != whole.size() || cut.type() != whole.type()) return false;
    for (int y = 0; y < cut.rows; ++y) {
        const auto* a = cut.ptr<cv::Vec4b>(y);
        const auto* b = whole.ptr<cv::Vec4b>(y);
        for (int x = 0; x < cut.cols; ++x)
            if (a[x][3] == 255 && a[x] != b[x]) return false;
    }
    return true;
}

// A 64-bit digest of the pixels, in four lanes of the xxHash64 round so that it runs at the speed
// memory is read.
std::uint64_t fingerprintOf(const cv::Mat& picture) {
    constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull, kPrime2 = 0xC2B2AE3D27D4EB4Full;
    const auto round = [](std::uint64_t acc, std::uint64_t input) {
        acc += input * kPrime2;
        return ((acc << 31) | (acc >> 33)) * kPrime1;
    };
    std::uint64_t lanes[4] = {kPrime1, kPrime2, 0, ~kPrime1};
    std::uint64_t tail = std::uint64_t(picture.rows) << 32 | std::uint64_t(picture.cols * picture.elemSize());
    const std::size_t row = picture.cols * picture.elemSize();
    for (int y = 0; y < picture.rows; ++y) {
        const std::uint8_t* bytes = picture.ptr(y);
        std::size_t i = 0;
        for (; i + 32 <= row; i += 32)
            for (int lane = 0; lane < 4; ++lane) {
                std::uint64_t word;
                std::memcpy(&word, bytes + i + 8 * lane, 8);
                lanes[lane] = round(lanes[lane], word);
            }
        for (; i < row; ++i) tail = round(tail, bytes[i]);
    }
    return round(round(round(round(tail, lanes[0]), lanes[1]), lanes[2]), lanes[3]);
}

}  // namespace

core::Result<cv::Mat> PictureMemo::headHairMatte(const FaceScene& scene) {
    const WorkingFrame& frame = scene.frame;
    const auto sameFaces = [&](const std::vector<FaceHint>& faces) {
        return std::equal(faces.begin(), faces.end(), frame.faces.begin(), frame.faces.end(),
                          [](const FaceHint& a, const FaceHint& b) { return a.landmarks68 == b.landmarks68; });
    };
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_)
            if (sameFaces(e.faces) && sameBytes(e.alpha, frame.alpha) && sameBytes(e.colour, frame.colour))
                return e.matte.clone();
    }
    auto matte = ml::headHairMatte(scene);
    if (!matte) return matte;
    std::lock_guard lock(mutex_);
    entries_.push_front({frame.colour.clone(), frame.alpha.clone(), frame.faces, matte->clone()});
    if (entries_.size() > kFrames) entries_.pop_back();
    return matte;
}

core::Result<SkinHairPlanes> PictureMemo::networkPlanes(const cv::Mat& premultiplied, const cv::Rect& window,
                                                       const PlanesRun& run) {
    std::promise<core::Result<SkinHairPlanes>> made;
    {
        std::unique_lock lock(mutex_);
        // The remembered pixels are the caller's: pixels written since their planes were made no
        // longer stand for them.
        for (const PlanesEntry& e : planes_)
            if (e.window == window &&
                (sameBytes(e.picture(window), premultiplied(window)) || (e.whole && keepsOf(premultiplied, e.picture))) &&
                fingerprintOf(e.picture) == e.fingerprint) {
                const auto remembered = e.planes;
                lock.unlock();
                if (auto planes = remembered.get()) return planes;
                return run();  // that run failed: this caller tries for itself
            }
        // Pixels the matrix does not own (a view of a texture's memory) may be freed under it:
        // those are copied.
        const cv::Mat kept = premultiplied.u ? premultiplied : premultiplied.clone();
        planes_.push_front({kept, fingerprintOf(kept), window, fullyOpaque(kept), made.get_future().share()});
        if (planes_.size() > kFrames) planes_.pop_back();
    }
    // A failed run stays remembered as failed: whoever meets it runs for itself.
    core::Result<SkinHairPlanes> planes = core::Error{"not run"};
    try {
        planes = run();
    } catch (...) {
        made.set_exception(std::current_exception());
        throw;
    }
    made.set_value(planes);
    return planes;
}

void PictureMemo::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    planes_.clear();
}

core::Result<cv::Mat> headHairMatte(const FaceScene& scene, PictureMemo* memo) {
    return memo ? memo->headHairMatte(scene) : headHairMatte(scene);
}

}  // namespace pellix::ml
