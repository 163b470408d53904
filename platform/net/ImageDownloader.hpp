#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/image/Image.hpp"
#include "platform/net/DownloadFailure.hpp"

namespace pellix::net {

enum class ImageCacheType { none, memory, disk };

struct ImageDownloadOptions {
    // A location whose last download failed is fetched again; without it the failure is answered
    // at once until the location succeeds once more (or the list of failures is cleared).
    bool retryFailed = false;
    // Transfers here go on whatever the application does; kept so callers can say what they need.
    bool continueInBackground = false;
    // Waits behind every transfer asked for without it (a prefetch).
    bool lowPriority = false;
    // Goes ahead of every transfer asked for without it (what a screen shows now); over lowPriority.
    bool highPriority = false;
};

struct ImageDownloadResult {
    img::ImagePtr image;                                     // none after a failure
    std::shared_ptr<const std::vector<std::uint8_t>> data;   // the bytes, when read from the network or disk
    std::optional<std::string> error;                        // why there is no picture
    DownloadFailureKind failure = DownloadFailureKind::other;  // the kind of that error
    ImageCacheType cacheType = ImageCacheType::none;
    bool finished = true;
    std::optional<std::string> url;

    // The failure as a caller passes it on: its kind and why in full.
    DownloadFailure downloadFailure() const { return {failure, error.value_or("no picture")}; }
};

// Downloaded bytes read as the downloader reads them: a picture with a side longer than
// `longestSide` is reduced to it as it is decoded, within the memory of that reading, never
// throwing. `kind`, when given, hears whether a failure's bytes hold no picture (damaged) or one
// too large to read (tooLarge).
core::Result<img::ImagePtr> readDownloadedPicture(std::span<const std::uint8_t> bytes, const std::string& url,
                                                  double longestSide, DownloadFailureKind* kind = nullptr);

using ImageProgress = std::function<void(std::int64_t received, std::int64_t expected)>;
using ImageCompletion = std::function<void(const ImageDownloadResult&)>;

// One caller's interest in one location. Cancelling it drops its callbacks; the transfer itself
// stops once nobody waits for it any more.
class ImageDownloadOperation {
public:
    virtual ~ImageDownloadOperation() = default;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
};

struct ImageDownloaderSettings {
    // Where downloaded bytes are kept; asked on every use. Empty: "<caches>/ImageCache".
    std::function<std::filesystem::path()> diskFolder;
    std::size_t memoryLimitBytes = 128u << 20;
    std::size_t maximumDownloadBytes = 64u << 20;
    double timeoutSeconds = 15;
    int workers = 4;
};

// Loads pictures by URL (http, https or file) through a memory cache (least recently used first
// out), a disk cache keyed by a stable hash of the URL and the network. Each load says the longest
// side, in pixels, its picture is used at: a larger picture is read reduced to it as it is decoded,
// so its memory follows that side, not the size its header states, and a picture that cannot be
// read so is a failure (a damaged file, or one too large) like any other. Requests for one location
// at one side share one transfer; the disk keeps the bytes for every side. Progress and completions
// arrive on the main queue; a completion is never called after its operation was cancelled.
// Locations read from file URLs are not copied to disk.
class ImageDownloader {
public:
    static ImageDownloader& shared();

    explicit ImageDownloader(ImageDownloaderSettings settings = {});
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    // An absent or unusable location is answered with a failure.
    std::shared_ptr<ImageDownloadOperation> loadImage(const std::optional<std::string>& url, double longestSide,
                                                      ImageDownloadOptions options, ImageProgress progress,
                                                      ImageCompletion completion);

    void setDownloadTimeout(double seconds);
    double downloadTimeout() const;

    // The picture kept of a load at that side.
    img::ImagePtr imageFromMemoryCache(const std::string& url, double longestSide) const;
    bool isInDiskCache(const std::string& url) const;
    void clearMemory();
    void clearDisk();
    void clearFailedURLs();
    // Transfers asked for and not yet finished or dropped.
    int runningTransfers() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// What a view keeps to show one downloaded picture: a new load replaces the one running.
class ImageDownloadTarget {
public:
    explicit ImageDownloadTarget(ImageDownloader& downloader = ImageDownloader::shared());
    ~ImageDownloadTarget();
    ImageDownloadTarget(const ImageDownloadTarget&) = delete;
    ImageDownloadTarget& operator=(const ImageDownloadTarget&) = delete;

    // Shows the placeholder until the picture arrives; the completion runs after the target holds
    // the result (the placeholder stays after a failure).
    void setImage(const std::optional<std::string>& url, double longestSide, img::ImagePtr placeholder,
                  ImageDownloadOptions options, ImageProgress progress, ImageCompletion completion);
    void cancelCurrentLoad();

    img::ImagePtr image() const;
    std::optional<std::string> url() const;

private:
    struct Shown;
    ImageDownloader& downloader_;
    std::shared_ptr<Shown> shown_;
};

}  // namespace pellix::net
