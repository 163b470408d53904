#include "projects/ThumbnailMaker.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Files.hpp"
#include "platform/image/DrawContext.hpp"
#include "platform/image/ImageCodec.hpp"
#include "platform/image/PictureFitting.hpp"

namespace pellix {

namespace fs = std::filesystem;

struct ThumbnailMaker::State {
    std::mutex mutex;
    // Counts the stops: thumbnails asked for before the last one are not made.
    std::uint64_t stops = 0;
    std::set<fs::path> forgotten;

    std::uint64_t stopsSoFar() {
        std::lock_guard lock(mutex);
        return stops;
    }
};

namespace {
// The thumbnail of the wanted project: of its picture when that is there and reads, else of its
// original; none when the original is not there at all.
core::Result<img::ImagePtr> thumbnailPicture(const ThumbnailMaker::Wanted& wanted) {
    if (!core::isThere(wanted.original)) return img::ImagePtr();
    if (const auto original = img::readPictureDimensions(wanted.original); !original)
        return core::Error{original.error()};
    if (core::isThere(wanted.picture))
        if (auto thumbnail = ThumbnailMaker::thumbnailOf(wanted.picture)) return thumbnail;
    return ThumbnailMaker::thumbnailOf(wanted.original);
}
}  // namespace

ThumbnailMaker::ThumbnailMaker() : state_(std::make_shared<State>()) {}

ThumbnailMaker::~ThumbnailMaker() { stop(); }

void ThumbnailMaker::make(std::vector<Wanted> wanted) {
    if (wanted.empty()) return;
    core::DispatchQueue::named(queueLabel).async([state = state_, asked = state_->stopsSoFar(), wanted = std::move(wanted)] {
        for (const auto& one : wanted) {
            if (state->stopsSoFar() != asked) return;
            makeOne(*state, one);
        }
    });
}

void ThumbnailMaker::makeOne(State& state, const Wanted& wanted) {
    if (wanted.thumbnail.empty() || core::isThere(wanted.thumbnail)) return;
    const auto said = [&](const std::string& what) { core::log("ThumbnailMaker:: " + wanted.thumbnail.string() + what); };
    // Nothing that fails here may end the app: the thumbnail is left unmade.
    const auto picture = core::resultCatching([&] { return thumbnailPicture(wanted); });
    if (!picture) return said(" is not made: " + picture.error());
    if (!picture.value()) return;
    core::StagedFiles staged(core::Links::refused);
    if (auto written = core::resultCatching([&] { return picture.value()->writePNG(wanted.thumbnail, staged); });
        !written)
        return said(" is not made: " + written.error());
    std::lock_guard lock(state.mutex);
    if (state.forgotten.contains(wanted.thumbnail)) return;
    const auto placed = staged.commitWhereAbsent();
    if (!placed) return said(" is not made: " + placed.error());
    said(placed.value() ? " made" : " came meanwhile and is kept");
}

void ThumbnailMaker::forget(const fs::path& thumbnail) {
    std::lock_guard lock(state_->mutex);
    state_->forgotten.insert(thumbnail);
}

void ThumbnailMaker::stop() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->stops;
    }
    core::DispatchQueue::named(queueLabel).sync([] {});
}

double ThumbnailMaker::largestSide() { return img::kPickedPictureLongestSide / 4 * img::screenScale(); }

core::Result<img::ImagePtr> ThumbnailMaker::thumbnailOf(const fs::path& picture) {
    const auto dimensions = img::readPictureDimensions(picture);
    if (!dimensions) return core::Error{dimensions.error()};
    // A file cut short (a copy broken off) is found before any of its pixels is decoded.
    if (const auto cut = img::pictureFileEndProblem(picture)) return core::Error{*cut};
    const double longest = static_cast<double>(std::max(dimensions->width, dimensions->height));
    // The JPEG decoder may take of its own as much as a PNG's block sums may for the largest
    // thumbnail: sixteen bytes for each of at most twice its side squared.
    const double largest = largestSide();
    const double side = std::max(1.0, std::min(std::ceil(longest / 4 * img::screenScale()), largest));
    return img::loadFittingWithin(picture, side, static_cast<std::size_t>(64 * largest * largest));
}

void ThumbnailMaker::removeStalePartials(const fs::path& folder) {
    for (const auto& removed :
         core::removeStalePartials(folder, [](const std::string& name) { return name.ends_with("_thumb.png"); }))
        core::log("ThumbnailMaker:: removed the stale " + removed.string());
}

}  // namespace pellix
