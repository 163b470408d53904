/*
 * Loads pictures from memory, then disk, then the source, and lets overlapping requests for one
 * location and side share a transfer. `loadImage` answers at once from memory or a remembered
 * failure; otherwise it joins or queues a transfer, which a worker thread fetches and decodes
 * before `finish` posts the result to the main queue. The state's mutex guards the queue, the two
 * maps, and each transfer's requests and urgency, and is released during fetching and decoding.
 * `ImageDownloadTarget` sits on top and keeps one current load for a view.
 */
#include "platform/net/ImageDownloader.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/BackgroundWork.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/Threads.hpp"
#include "platform/image/PictureFitting.hpp"
#include "platform/net/ImageDiskCache.hpp"
#include "platform/net/ImageMemoryCache.hpp"
#include "platform/net/ImageTransfer.hpp"

namespace pellix::net {
namespace {

// Progress is passed on in steps of at least this many bytes, and at the end.
constexpr std::int64_t progressStep = 32 * 1024;

// The JPEG decoder may take of its own as much as a PNG's block sums may for the largest side any
// picture is used at (a sticker on the largest picture a project keeps): sixteen bytes for each of
// at most twice that side squared. A progressive picture needing more is too large.
constexpr std::size_t decoderMemory = std::size_t(64 * img::kPickedPictureLongestSide * img::kPickedPictureLongestSide);

// Loads of one location at another side are other pictures: kept and shared apart.
std::string loadKey(const std::string& url, double longestSide) {
    // The side is rounded up, so 99.2 and 100 both end in "100" and share one key. A loadable URL
    // holds no newline, so the two halves cannot run together.
    return url + "\n" + std::to_string(static_cast<long long>(std::ceil(longestSide)));
}

bool isLoadableURL(const std::string& url) {
    if (!(url.starts_with("http://") || url.starts_with("https://") || url.starts_with("file://"))) return false;
    // Read as unsigned, the bytes of non-ASCII letters are 0x80 and above and pass; as negative
    // chars they would count as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

// One caller's share in a transfer, and the operation handed back to that caller.
struct Request : ImageDownloadOperation {
    std::string key;  // the location at its side
    ImageProgress progress;
    ImageCompletion completion;
    std::atomic<bool> cancelled{false};
    // Weak, so an operation the caller holds on to does not keep the downloader's state alive.
    std::weak_ptr<ImageDownloader::State> state;

    void cancel() override;
    bool isCancelled() const override { return cancelled; }
};

// How soon a queued transfer starts: the lower, the sooner.
enum class Urgency { high, normal, low };

Urgency urgencyOf(const ImageDownloadOptions& options) {
    return options.highPriority ? Urgency::high : options.lowPriority ? Urgency::low : Urgency::normal;
}

// The work shared by all requests with one key. It stands in `running` from the first request on,
// while it is still queued too, until `finish` or `drop` takes it out.
struct Transfer {
    std::string url;
    double longestSide = 0;
    std::string key;
    // Under the state's mutex. It is not empty while the transfer is in `running`: the first
    // request is added under the same lock that creates the entry, and `drop` removes the entry
    // with the last one.
    std::vector<std::shared_ptr<Request>> requests;
    // Atomic because the worker and the fetch read it without the mutex.
    std::atomic<bool> cancelled{false};
    Urgency urgency = Urgency::normal;  // under the state's mutex
};

// The cancelled flag is read when the block runs, not when it is posted, so a cancel made on the
// main queue in between still silences the completion.
void deliver(const std::shared_ptr<Request>& request, ImageDownloadResult result) {
    core::DispatchQueue::main().async([request, result = std::move(result)] {
        if (!request->cancelled && request->completion) request->completion(result);
    });
}

ImageDownloadResult failure(const std::optional<std::string>& url, DownloadFailureKind kind, std::string reason) {
    ImageDownloadResult result;
    result.error = std::move(reason);
    result.failure = kind;
    result.url = url;
    return result;
}

}  // namespace

// The workers hold a bare `this`, so `stop` must have joined them before the state is destroyed.
struct ImageDownloader::State : std::enable_shared_from_this<State> {
    explicit State(ImageDownloaderSettings s)
        : settings(std::move(s)),
          timeout(settings.timeoutSeconds),
          memory(settings.memoryLimitBytes),
          disk(settings.diskFolder ? settings.diskFolder : [] { return core::Paths::caches() / "ImageCache"; },
               settings.maximumDownloadBytes) {}

    ImageDownloaderSettings settings;
    // Read as each fetch begins, so a change leaves fetches under way as they are.
    std::atomic<double> timeout;
    ImageMemoryCache memory;
    ImageDiskCache disk;

    mutable std::mutex mutex;
    std::condition_variable wake;
    // Kept sorted by urgency, and in order of arrival within one urgency. A dropped transfer stays
    // here until a worker takes it and passes it over.
    std::deque<std::shared_ptr<Transfer>> queue;
    std::map<std::string, std::shared_ptr<Transfer>> running;  // by location and side
    std::map<std::string, DownloadFailureKind> failedURLs;  // by location and side, with how each failed
    bool stopping = false;
    std::vector<std::thread> workers;

    // As many workers as the system lets start, at least one: fewer take the transfers in turn.
    void start() {
        for (int i = 0; i < std::max(1, settings.workers); ++i) {
            auto started = core::startThread([this] { work(); });
            // With no worker the queue would never be served, so this is an error. No thread has
            // started at that point, so none is left to join.
            if (!started && workers.empty()) throw core::ThreadNotStarted(started.error());
            if (!started) break;
            workers.push_back(std::move(started).value());
        }
    }

    // Queues a transfer after those of its urgency and ahead of every less urgent one.
    void enqueue(const std::shared_ptr<Transfer>& transfer) {
        // Stops at the first strictly less urgent entry: in high, normal, low, a new normal
        // transfer lands just before the low one.
        const auto at = std::find_if(queue.begin(), queue.end(),
                                     [&](const auto& queued) { return queued->urgency > transfer->urgency; });
        queue.insert(at, transfer);
    }

    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            // Makes fetches under way end early; queued transfers get the flag as well.
            for (auto& [url, transfer] : running) transfer->cancelled = true;
        }
        wake.notify_all();
        // Joined with the mutex released, because a worker may still need it in `finish` or
        // `reportProgress` before it can return.
        for (auto& worker : workers) worker.join();
    }

    void work() {
        for (;;) {
            std::shared_ptr<Transfer> transfer;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !queue.empty(); });
                // Tested before the queue is touched, so transfers still waiting at a stop are
                // left unrun and their completions are not called.
                if (stopping) return;
                transfer = std::move(queue.front());
                queue.pop_front();
            }
            if (!transfer->cancelled) run(*transfer);
        }
    }

    void run(Transfer& transfer) {
        ImageDownloadResult result;
        result.url = transfer.url;
        const bool isFile = transfer.url.starts_with("file:");
        if (!isFile) {
            // Disk bytes are the file as downloaded, so one copy serves every side and is decoded
            // again for this one. No failure kind is asked for: if the copy cannot be read, the
            // fetch below decides the outcome.
            if (auto cached = disk.read(transfer.url)) {
                if (auto image = readDownloadedPicture(*cached, transfer.url, transfer.longestSide)) {
                    result.image = *image;
                    result.data = std::make_shared<const std::vector<std::uint8_t>>(std::move(*cached));
                    result.cacheType = ImageCacheType::disk;
                } else {
                    disk.remove(transfer.url);  // a damaged copy is fetched anew
                }
            }
        }
        if (!result.image) {
            std::int64_t reported = 0;
            ImageTransfer fetch{transfer.url, timeout.load(), settings.maximumDownloadBytes, &transfer.cancelled,
                                [&](std::int64_t received, std::int64_t expected) {
                                    // With a step of 32768, reports at 20000, 40000, 60000 and
                                    // 80000 bytes pass on 40000 and 80000. The last one, where
                                    // received equals expected, passes whatever its distance.
                                    if (received - reported < progressStep && received != expected) return;
                                    reported = received;
                                    reportProgress(transfer, received, expected);
                                }};
            auto bytes = fetch.run(&result.failure);
            // Leaves without `finish`, so an interrupted fetch is not remembered as a failure.
            // Either `drop` has already removed the entry or the downloader is stopping.
            if (transfer.cancelled) return;
            if (!bytes) {
                result.error = bytes.error();
            } else if (auto image = readDownloadedPicture(*bytes, transfer.url, transfer.longestSide, &result.failure); !image) {
                result.error = image.error();
            } else {
                result.image = *image;
                // Comes after decoding, so bytes that are no picture are not kept, and before the
                // move below empties `bytes`. A failed write is ignored: the picture is still
                // delivered, just not kept on disk.
                if (!isFile) disk.write(transfer.url, *bytes);
                result.data = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
            }
        }
        finish(transfer, std::move(result));
    }

    void reportProgress(Transfer& transfer, std::int64_t received, std::int64_t expected) {
        std::vector<std::shared_ptr<Request>> waiting;
        {
            std::lock_guard lock(mutex);
            // Copied so that posting happens without the mutex; a request that joins later hears
            // from the next report on.
            waiting = transfer.requests;
        }
        for (const auto& request : waiting) {
            if (!request->progress) continue;
            core::DispatchQueue::main().async([request, received, expected] {
                if (!request->cancelled) request->progress(received, expected);
            });
        }
    }

    void finish(Transfer& transfer, ImageDownloadResult result) {
        // Stored before the entry leaves `running`. The other way round, a request arriving
        // between the two steps would find neither and start a second transfer.
        if (result.image) memory.store(transfer.key, result.image);
        std::vector<std::shared_ptr<Request>> waiting;
        {
            std::lock_guard lock(mutex);
            if (result.image) failedURLs.erase(transfer.key);
            else failedURLs[transfer.key] = result.failure;
            // The key may by now belong to another transfer: if this one was dropped late and the
            // location asked for again, the newer entry must stay.
            if (auto it = running.find(transfer.key); it != running.end() && it->second.get() == &transfer)
                running.erase(it);
            // Taken under the lock that removes the entry, so no request can join a list that has
            // already been answered.
            waiting = std::move(transfer.requests);
        }
        for (const auto& request : waiting) deliver(request, result);
    }

    // Takes one request out of its transfer and cancels the transfer when it was the last: with
    // two waiting, the first cancel leaves the fetch running and the second ends it. If the key
    // now names a newer transfer, nothing matches and that one goes on.
    void drop(Request& request) {
        std::lock_guard lock(mutex);
        const auto it = running.find(request.key);
        if (it == running.end()) return;
        auto& requests = it->second->requests;
        std::erase_if(requests, [&](const auto& r) { return r.get() == &request; });
        if (requests.empty()) {
            it->second->cancelled = true;
            running.erase(it);
        }
    }
};

namespace {
void Request::cancel() {
    // The flag is set before `drop`, so deliveries already posted are silenced too. A second
    // cancel returns here.
    if (cancelled.exchange(true)) return;
    if (auto owner = state.lock()) owner->drop(*this);
}
}  // namespace

core::Result<img::ImagePtr> readDownloadedPicture(std::span<const std::uint8_t> bytes, const std::string& url,
                                                  double longestSide, DownloadFailureKind* kind) {
    // Damaged is the answer unless the decoder names another reason. `kind` is written only on
    // failure, so a caller's value survives a success.
    img::PictureReadFailure why = img::PictureReadFailure::damaged;
    auto picture = img::decodeFittingWithin(bytes, url, longestSide, decoderMemory, &why);
    if (picture) return picture;
    const bool tooLarge = why == img::PictureReadFailure::tooLarge;
    if (kind) *kind = tooLarge ? DownloadFailureKind::tooLarge : DownloadFailureKind::damaged;
    return core::Error{(tooLarge ? "too large a picture to read: " : "not a picture: ") + picture.error()};
}

ImageDownloader& ImageDownloader::shared() {
    // Lives for the whole process; its workers end with the process's background work, dropping
    // the transfers not started and stopping those under way.
    static auto* instance = [] {
        // The instance is not deleted, so the destructor's `stop` does not follow the one
        // registered below; a thread can be joined only once.
        auto* downloader = new ImageDownloader();
        core::addBackgroundWorker([state = downloader->state_] { state->stop(); });
        return downloader;
    }();
    return *instance;
}

ImageDownloader::ImageDownloader(ImageDownloaderSettings settings)
    : state_(std::make_shared<State>(std::move(settings))) {
    // Started once the state is fully built, because the workers use its mutex and queue at once.
    state_->start();
}

// Blocks until every worker has returned.
ImageDownloader::~ImageDownloader() { state_->stop(); }

// The checks run from cheapest to dearest, and each early answer is also posted through `deliver`,
// so the completion does not run inside this call.
std::shared_ptr<ImageDownloadOperation> ImageDownloader::loadImage(const std::optional<std::string>& url,
                                                                   double longestSide, ImageDownloadOptions options,
                                                                   ImageProgress progress, ImageCompletion completion) {
    auto request = std::make_shared<Request>();
    request->key = loadKey(url.value_or(""), longestSide);
    request->progress = std::move(progress);
    request->completion = std::move(completion);
    request->state = state_;
    if (!url) {
        deliver(request, failure(url, DownloadFailureKind::notOnServer, "no picture location"));
        return request;
    }
    if (!isLoadableURL(*url)) {
        deliver(request, failure(url, DownloadFailureKind::notOnServer, "not a picture location: " + *url));
        return request;
    }
    // A picture in memory wins over a remembered failure. It comes without `data`, since the bytes
    // are not at hand.
    if (auto image = state_->memory.find(request->key)) {
        ImageDownloadResult result;
        result.image = std::move(image);
        result.cacheType = ImageCacheType::memory;
        result.url = url;
        deliver(request, std::move(result));
        return request;
    }
    {
        // Held from the failure check until the request is added, so `finish` or `drop` cannot
        // remove the transfer between finding it and joining it.
        std::lock_guard lock(state_->mutex);
        const auto failed = state_->failedURLs.find(request->key);
        if (!options.retryFailed && failed != state_->failedURLs.end()) {
            deliver(request, failure(url, failed->second, "the picture at " + *url + " failed before"));
            return request;
        }
        // A new key gets an empty pointer here, which is filled before the lock is released, so
        // other threads do not see it empty.
        auto& transfer = state_->running[request->key];
        if (!transfer) {
            transfer = std::make_shared<Transfer>();
            transfer->url = *url;
            transfer->longestSide = longestSide;
            transfer->key = request->key;
            transfer->urgency = urgencyOf(options);
            state_->enqueue(transfer);
        } else if (urgencyOf(options) < transfer->urgency) {
            // Someone needs it sooner now: it moves up, when it has not started.
            transfer->urgency = urgencyOf(options);
            if (const auto queued = std::find(state_->queue.begin(), state_->queue.end(), transfer); queued != state_->queue.end()) {
                // Taken out and queued again because `enqueue` relies on the order: in high,
                // normal, low, raising the last to high puts it second.
                state_->queue.erase(queued);
                state_->enqueue(transfer);
            }
        }
        transfer->requests.push_back(request);
    }
    // Also sent when the request joined an existing transfer; a worker woken with an empty queue
    // goes back to waiting.
    state_->wake.notify_one();
    return request;
}

void ImageDownloader::setDownloadTimeout(double seconds) { state_->timeout = seconds; }
double ImageDownloader::downloadTimeout() const { return state_->timeout; }

img::ImagePtr ImageDownloader::imageFromMemoryCache(const std::string& url, double longestSide) const {
    return state_->memory.find(loadKey(url, longestSide));
}

// Reads the whole stored file to answer, and does not decode it, so a damaged picture still counts
// as present.
bool ImageDownloader::isInDiskCache(const std::string& url) const { return state_->disk.read(url).has_value(); }

void ImageDownloader::clearMemory() { state_->memory.clear(); }
void ImageDownloader::clearDisk() { state_->disk.clear(); }

void ImageDownloader::clearFailedURLs() {
    std::lock_guard lock(state_->mutex);
    state_->failedURLs.clear();
}

int ImageDownloader::runningTransfers() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->running.size());
}

// The target's state outlives it in a completion that is already on its way.
struct ImageDownloadTarget::Shown {
    // Guards the three fields below, which the completion on the main queue may change while
    // another thread reads them.
    mutable std::mutex mutex;
    img::ImagePtr image;
    std::optional<std::string> url;
    std::shared_ptr<ImageDownloadOperation> operation;
};

ImageDownloadTarget::ImageDownloadTarget(ImageDownloader& downloader)
    : downloader_(downloader), shown_(std::make_shared<Shown>()) {}

ImageDownloadTarget::~ImageDownloadTarget() { cancelCurrentLoad(); }

void ImageDownloadTarget::setImage(const std::optional<std::string>& url, double longestSide, img::ImagePtr placeholder,
                                   ImageDownloadOptions options, ImageProgress progress, ImageCompletion completion) {
    // Done first, so that an earlier load whose completion still waits on the main queue cannot
    // put its picture over the new placeholder.
    cancelCurrentLoad();
    {
        std::lock_guard lock(shown_->mutex);
        shown_->image = std::move(placeholder);
        shown_->url = url;
    }
    // A strong pointer would close a ring, from the shown state through its operation and the
    // completion back to itself, and keep it alive while the operation is held.
    std::weak_ptr<Shown> weak = shown_;
    auto operation = downloader_.loadImage(
        url, longestSide, options, std::move(progress), [weak, completion = std::move(completion)](const ImageDownloadResult& result) {
            if (auto shown = weak.lock(); shown && result.image) {
                // Released before the caller's completion runs, so that it may call `image` or
                // `setImage` without locking this mutex twice.
                std::lock_guard lock(shown->mutex);
                shown->image = result.image;
            }
            if (completion) completion(result);
        });
    std::lock_guard lock(shown_->mutex);
    shown_->operation = std::move(operation);
}

void ImageDownloadTarget::cancelCurrentLoad() {
    std::shared_ptr<ImageDownloadOperation> operation;
    {
        std::lock_guard lock(shown_->mutex);
        // Moved out, so a second cancel finds nothing. The operation is cancelled after the
        // unlock, which keeps this mutex from being held while the downloader's is taken.
        operation = std::move(shown_->operation);
    }
    if (operation) operation->cancel();
}

img::ImagePtr ImageDownloadTarget::image() const {
    std::lock_guard lock(shown_->mutex);
    return shown_->image;
}

// The location last given to `setImage`, even after its load failed or was cancelled.
std::optional<std::string> ImageDownloadTarget::url() const {
    std::lock_guard lock(shown_->mutex);
    return shown_->url;
}

}  // namespace pellix::net
