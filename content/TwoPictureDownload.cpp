#include "content/TwoPictureDownload.hpp"

#include "platform/core/Console.hpp"

namespace pellix {

void TwoPictureDownload::fetch(int slot, const std::optional<std::string>& url, const std::string& errorLine,
                               const Check& check, std::weak_ptr<void> owner, std::function<void()> arrived) {
    if (!url || dowloaderLeave[slot] != 0) return;
    dowloaderLeave[slot] = 1;
    dispatchGroup.enter();
    downloaders[slot].setImage(
        url, nullptr, {.retryFailed = true},
        [](std::int64_t received, std::int64_t expected) {
            core::log("downloader :: progress " + std::to_string(received) + " -> " + std::to_string(expected));
        },
        [this, slot, errorLine, check, owner, arrived](const net::ImageDownloadResult& result) {
            if (owner.expired()) return;
            img::ImagePtr picture = result.image;
            std::optional<std::string> problem = result.error;
            if (picture && check) {
                problem = check(*picture);
                if (problem) picture = nullptr;
            }
            if (problem) {
                core::log(errorLine + result.url.value_or("nil") + " :: " + *problem);
                lastProblem = problem;
            }
            pictures[slot] = picture;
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
        dowloaderLeave = {0, 0};
        done();
    });
}

}  // namespace pellix
