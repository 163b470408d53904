/*
 * Runs up to two picture downloads side by side and reports when both are over. fetch moves a slot
 * from 0 to 1 and enters the group; the completion stores the picture, sets −1 and leaves the
 * group; whenIdle then returns both slots to 0. A finished slot therefore starts no new download
 * until whenIdle's callback has run.
 */
#include "content/TwoPictureDownload.hpp"

#include "platform/core/Console.hpp"

namespace pellix {

void TwoPictureDownload::fetch(int slot, const std::optional<std::string>& url, double longestSide,
                               const std::string& errorLine, const Check& check, std::weak_ptr<void> owner,
                               std::function<void()> arrived) {
    if (!url || dowloaderLeave[slot] != 0) return;
    dowloaderLeave[slot] = 1;
    dispatchGroup.enter();
    downloaders[slot].setImage(
        url, longestSide, nullptr, {.retryFailed = true},
        [](std::int64_t received, std::int64_t expected) {
            core::log("downloader :: progress " + std::to_string(received) + " -> " + std::to_string(expected));
        },
        [this, slot, errorLine, check, owner, arrived](const net::ImageDownloadResult& result) {
            // Tested before any member is touched, because `this` may be gone together with the
            // owner.
            if (owner.expired()) return;
            img::ImagePtr picture = result.image;
            std::optional<net::DownloadFailure> problem;
            if (result.error) problem = result.downloadFailure();
            if (picture && check) {
                // A refusal replaces an earlier problem and drops the picture, so a picture that
                // fails the check is stored as absent.
                if (auto refused = check(*picture)) {
                    problem = net::DownloadFailure{net::DownloadFailureKind::damaged,
                                                   "the picture at " + result.url.value_or("nil") + ": " + *refused};
                    picture = nullptr;
                }
            }
            if (problem) {
                core::log(errorLine + result.url.value_or("nil") + " :: " + problem->detail);
                lastProblem = problem;
            }
            pictures[slot] = picture;
            // Only a running slot leaves the group, so each enter is matched by one leave even if
            // the completion runs twice. The picture is stored first, so whoever waits on the
            // group finds it.
            if (dowloaderLeave[slot] == 1) {
                dowloaderLeave[slot] = -1;
                dispatchGroup.leave();
            }
            arrived();
        });
}

void TwoPictureDownload::whenIdle(std::weak_ptr<void> owner, std::function<void()> done) {
    dispatchGroup.notify([this, owner, done = std::move(done)] {
        if (owner.expired()) return;
        // The states are reset before `done`, so `done` may start new fetches.
        dowloaderLeave = {0, 0};
        done();
    });
}

net::DownloadFailure TwoPictureDownload::whyMissing() const {
    // A picture can be absent with no recorded problem, for instance when there was no URL to
    // fetch; the fallback covers that.
    return lastProblem.value_or(net::DownloadFailure{net::DownloadFailureKind::other, "a picture is missing"});
}

}  // namespace pellix
