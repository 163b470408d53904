#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// Makes the thumbnails that projects lack (recovered from their pictures, or left by a run that
// ended before an edit was saved) off the main thread, so that no window waits for them, in the
// order asked for: each from the project's picture when that reads (a makeup project's edit), else
// from its original, at the size an edit's save gives it (`thumbnailOf`). A project whose original
// does not read gets none: it cannot be opened, and its cell shows it as damaged. A thumbnail is
// written whole or not at all, and never replaces one that is there or that comes meanwhile.
// Stopping waits only for the thumbnail in hand; the rest are made at a later start. A thumbnail
// that fails (memory refused) is said on the console and left unmade; the app goes on. Asked from
// the main thread (a stop also from the maker's own queue).
class ThumbnailMaker {
public:
    // The serial queue the thumbnails are made on.
    static constexpr const char* queueLabel = "pellix.projects.thumbnails";

    struct Wanted {
        std::filesystem::path thumbnail;
        std::filesystem::path picture;  // what the thumbnail shows, when it reads
        std::filesystem::path original;
    };

    ThumbnailMaker();
    ~ThumbnailMaker();
    ThumbnailMaker(const ThumbnailMaker&) = delete;
    ThumbnailMaker& operator=(const ThumbnailMaker&) = delete;

    // Makes the thumbnails of those whose thumbnail file is missing, one after the other.
    void make(std::vector<Wanted> wanted);
    // The thumbnail is not to be made any more (its project is being removed): once this returns,
    // it is not written.
    void forget(const std::filesystem::path& thumbnail);
    // No thumbnail asked for so far is made from now on; returns once the one in hand, if any, is
    // written or dropped.
    void stop();

    // Removes from the folder what makers of processes that no longer run left half written.
    static void removeStalePartials(const std::filesystem::path& folder);

    // The longest side, in pixels, of the largest thumbnail an edit's save gives a project: a
    // quarter of the largest picture a project keeps (a picked photo's), at the screen's scale.
    static double largestSide();
    // A picture file at the size an edit's save gives its thumbnail, a quarter of each side at the
    // screen's scale, and never beyond `largestSide`: read reduced as it is decoded, so that memory
    // follows that size whatever the file's header states. An error when the file does not decode
    // whole (cut short, damaged, or no picture).
    static core::Result<img::ImagePtr> thumbnailOf(const std::filesystem::path& picture);

private:
    struct State;
    static void makeOne(State& state, const Wanted& wanted);

    std::shared_ptr<State> state_;
};

}  // namespace pellix
