#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/image/Image.hpp"

namespace pellix::core {
class DispatchQueue;
}

namespace pellix {

// Loads one picture named by a link (a local file path or a web address) off the main thread and
// keeps it. Web pictures come through our HTTP transfer, optionally kept in the user's Caches
// folder; only ever shown (a card, a cell), they are read no larger than the screen, whatever size
// the server's picture is. Fetches made while a download runs wait for it and are all answered when it ends.
// The kept picture may be read from any thread.
class AsynchImage : public std::enable_shared_from_this<AsynchImage> {
public:
    using Completion = std::function<void(img::ImagePtr)>;
    using URLCompletion = std::function<void(img::ImagePtr, std::optional<std::string> url)>;

    static std::shared_ptr<AsynchImage> initWithLink(std::string link);
    explicit AsynchImage(std::string link) : imageLink_(std::move(link)) {}

    const std::string& imageLink() const { return imageLink_; }
    img::ImagePtr contentImage() const;
    void updateContent(img::ImagePtr picture);
    // Whether a download of the link is running.
    bool isDownloading() const;

    // The kept picture at once on the caller's thread, else a load answered on the main queue.
    void fetch(Completion completion);
    // Loads and answers on the queue (none: the main queue): a readable file, else the cache file
    // (when asked for), else the download. A failed load answers the kept picture, or none.
    void asynchFetchOnQueue(core::DispatchQueue* queue, bool cache, Completion completion);
    // Through the shared image downloader, retrying failed addresses; the kept picture stays.
    void fetchInQueue(URLCompletion completion);
    // A picture of exactly that size, answered on the main queue.
    void fetchWithSize(core::Size2D size, Completion completion);

    // Scaled to fill the size and cropped to it, centred; scale 1.
    static img::ImagePtr imageByScalingAndCropping(const img::Image& picture, core::Size2D size);
    static std::filesystem::path getImagePath(const std::string& name);
    // A stable hash of the link, a point and the link's path extension.
    static std::string getUniqueName(const std::string& link);

private:
    struct Waiter {
        core::DispatchQueue* queue;
        Completion completion;
    };
    void loadFile(const std::filesystem::path& file, core::DispatchQueue& queue, Completion completion);
    void download(bool cache);
    void writeCacheFile(const img::Image& picture) const;
    void answerWaiters();

    const std::string imageLink_;
    mutable std::mutex mutex_;
    img::ImagePtr contentImage_;
    bool downloading_ = false;
    bool downloaded_ = false;
    std::vector<Waiter> waiters_;
};

// Pictures of the app's bundle by name, kept once loaded.
class LocalImageLoader {
public:
    static LocalImageLoader& shared();
    // None when the bundle has no such picture (and that is not kept).
    img::ImagePtr getThumimageFromLocalPath(const std::string& name);

private:
    std::mutex mutex_;
    std::map<std::string, img::ImagePtr> dictLocalShopImages_;
};

}  // namespace pellix
