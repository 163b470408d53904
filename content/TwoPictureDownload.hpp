#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "content/DownloadGroup.hpp"
#include "platform/net/ImageDownloader.hpp"

namespace pellix {

// The picture downloads of a lip or hair record: two pictures, each fetched through its own
// downloader target, with a state per picture (0 idle, 1 running, −1 finished) and a group that
// joins the running ones. Main thread only.
class TwoPictureDownload {
public:
    // A reason why a downloaded picture cannot serve its record, or none; such a picture counts as
    // a damaged file.
    using Check = std::function<std::optional<std::string>(const img::Image&)>;

    std::array<std::int64_t, 2> dowloaderLeave{0, 0};
    std::array<img::ImagePtr, 2> pictures;
    std::array<net::ImageDownloadTarget, 2> downloaders;
    DownloadGroup dispatchGroup;
    // Why the last picture that failed is missing.
    std::optional<net::DownloadFailure> lastProblem;

    // Starts picture `slot` from `url`, read at no more than `longestSide` pixels on its longer
    // side, when it is present and the picture is idle. A failure prints `errorLine`, the URL (or
    // nil), " :: " and the reason; the picture then stays absent. `arrived` runs after each
    // completion; `owner` ends the work when the record is gone.
    void fetch(int slot, const std::optional<std::string>& url, double longestSide, const std::string& errorLine,
               const Check& check, std::weak_ptr<void> owner, std::function<void()> arrived);
    // Once no picture download runs: back to idle, then `done`.
    void whenIdle(std::weak_ptr<void> owner, std::function<void()> done);
    // Why a picture is missing once the downloads ended: the last problem seen.
    net::DownloadFailure whyMissing() const;
};

}  // namespace pellix
