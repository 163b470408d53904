/*
 * Loads a picture from a local file, the cache folder or the network, and answers through
 * callbacks. asynchFetchOnQueue tries those sources in that order: files go to loadFile on a
 * worker queue, while network fetches join waiters_ behind one running download. The download
 * decodes, writes the cache file if asked, stores the picture and then answers the waiters. mutex_
 * guards the picture, both flags and the waiter list, and is not held while a completion runs.
 */
#include "projects/AsynchImage.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "foundation/ImageHelpers.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/Paths.hpp"
#include "platform/image/DrawContext.hpp"
#include "platform/net/ImageDiskCache.hpp"
#include "platform/net/ImageDownloader.hpp"
#include "platform/net/ImageTransfer.hpp"
#include "platform/net/PercentEncoding.hpp"

namespace pellix {
namespace fs = std::filesystem;

namespace asynch_image {

bool isReadableFile(const std::string& link) {
    // The error_code overload reports a missing or unreachable path as false instead of throwing.
    // A folder is false too.
    std::error_code ec;
    return !link.empty() && fs::is_regular_file(link, ec);
}

// The extension of the link's path, without its query or fragment.
std::string pathExtension(const std::string& link) {
    // The query is cut first, so a slash or dot inside it cannot be taken for the path's:
    // "a/b.JPG?v=1.2/x" becomes "a/b.JPG", then "b.JPG", then "JPG". Case is kept, and a name
    // without a dot gives an empty string.
    std::string path = link.substr(0, link.find_first_of("?#"));
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos) path.erase(0, slash + 1);
    const auto dot = path.find_last_of('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// Characters that already mean something in an address stay, and so do escapes made earlier, so
// an encoded link is not encoded twice; spaces and other bytes are escaped.
std::string addressOf(const std::string& link) { return net::percentEncoded(link, ":/?#[]@!$&'()*+,;=%"); }

}  // namespace asynch_image

std::shared_ptr<AsynchImage> AsynchImage::initWithLink(std::string link) {
    return std::make_shared<AsynchImage>(std::move(link));
}

img::ImagePtr AsynchImage::contentImage() const {
    std::lock_guard lock(mutex_);
    return contentImage_;
}

// Leaves downloaded_ alone: a picture set here answers fetch at once, but does not by itself keep
// asynchFetchOnQueue from downloading.
void AsynchImage::updateContent(img::ImagePtr picture) {
    std::lock_guard lock(mutex_);
    contentImage_ = std::move(picture);
}

bool AsynchImage::isDownloading() const {
    std::lock_guard lock(mutex_);
    return downloading_;
}

void AsynchImage::fetch(Completion completion) {
    // contentImage() has released the lock by the time the completion runs, so the completion may
    // call back into this object.
    if (auto kept = contentImage()) {
        completion(std::move(kept));
        return;
    }
    asynchFetchOnQueue(nullptr, false, std::move(completion));
}

void AsynchImage::loadFile(const fs::path& file, core::DispatchQueue& queue, Completion completion) {
    // self keeps the object alive until the load ends. The queue is captured by reference, so it
    // must outlive the load.
    core::DispatchQueue::global().async([self = shared_from_this(), file, &queue, completion = std::move(completion)] {
        // A picture too large for the memory left is said, not the end of the app.
        auto loaded = core::resultCatching([&] { return img::Image::load(file); });
        if (loaded)
            self->updateContent(loaded.value());
        else
            core::log("AsynchImage: " + loaded.error());
        queue.async([picture = self->contentImage(), completion] { completion(picture); });
    });
}

// Only downloads are shared: a readable file or cache file is read again on each call, even when a
// picture is already kept.
void AsynchImage::asynchFetchOnQueue(core::DispatchQueue* queue, bool cache, Completion completion) {
    core::DispatchQueue& answerQueue = queue ? *queue : core::DispatchQueue::main();
    if (asynch_image::isReadableFile(imageLink_)) {
        loadFile(imageLink_, answerQueue, std::move(completion));
        return;
    }
    if (cache) {
        const fs::path cached = getImagePath(getUniqueName(imageLink_));
        if (asynch_image::isReadableFile(cached.string())) {
            loadFile(cached, answerQueue, std::move(completion));
            return;
        }
    }
    // Nothing can be downloaded without a scheme. The caller is still answered, through the queue
    // as on the other paths, with the kept picture or null.
    if (imageLink_.find("://") == std::string::npos) {
        core::log("AsynchImage: " + imageLink_ + " is neither a readable file nor a web address");
        answerQueue.async([picture = contentImage(), completion = std::move(completion)] { completion(picture); });
        return;
    }
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        if (downloaded_ && contentImage_) {
            // The download finished: later fetches are answered with its picture.
            answerQueue.async([picture = contentImage_, completion = std::move(completion)] { completion(picture); });
            return;
        }
        // A fetch made while the download runs waits for it instead of going unanswered.
        waiters_.push_back({&answerQueue, std::move(completion)});
        // Joining the list and testing the flag under one lock lets one fetch alone start the
        // download: of three made together, the first sees false and starts it, and all three
        // wait.
        start = !downloading_;
        downloading_ = true;
    }
    // Called once the lock is released. The cache flag of the fetch that starts the download
    // decides whether a cache file is written; fetches that join it do not change that.
    if (start) download(cache);
}

void AsynchImage::download(bool cache) {
    core::DispatchQueue::named("pellix.asynch-image.download").async([self = shared_from_this(), cache] {
        net::ImageTransfer transfer;
        transfer.url = asynch_image::addressOf(self->imageLink_);
        auto bytes = transfer.run();
        img::ImagePtr picture;
        if (bytes) {
            auto decoded = net::readDownloadedPicture(bytes.value(), self->imageLink_, screenLongestSidePixels());
            if (decoded)
                picture = decoded.value();
            else
                core::log("AsynchImage: " + self->imageLink_ + ": " + decoded.error());
        } else {
            core::log("AsynchImage: " + self->imageLink_ + ": " + bytes.error());
        }
        // Encoding and writing happen outside the lock, so readers of the kept picture are not
        // held up, and before the waiters are answered, so the file is already in place if the
        // write succeeded.
        if (picture && cache) self->writeCacheFile(*picture);
        {
            // The three fields change together. After a failure both flags are false, so the next
            // fetch downloads again, and an earlier picture stays.
            std::lock_guard lock(self->mutex_);
            if (picture) self->contentImage_ = picture;
            self->downloaded_ = picture != nullptr;
            self->downloading_ = false;
        }
        // Must stay outside the block above: answerWaiters locks the same mutex, which is not
        // recursive.
        self->answerWaiters();
    });
}

// Stores the decoded picture encoded anew, not the server's bytes. An existing file is left as it
// is.
void AsynchImage::writeCacheFile(const img::Image& picture) const {
    const fs::path path = getImagePath(getUniqueName(imageLink_));
    if (asynch_image::isReadableFile(path.string())) return;
    std::string extension = asynch_image::pathExtension(imageLink_);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "PNG" and "png" both give PNG; another extension, or none, gives JPEG.
    const auto encoded = extension == "png" ? picture.encodePNG() : picture.encodeJPEG(1.0);
    if (!encoded) {
        core::log("AsynchImage: cannot encode " + imageLink_ + " for the cache: " + encoded.error());
        return;
    }
    // The error is not examined here: if the folder could not be made, the write below fails and
    // is logged.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const auto& data = encoded.value();
    // asynchFetchOnQueue takes any regular file at this path for a finished picture, so a
    // half-written one must not appear there.
    const auto written =
        core::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                                  core::Links::refused);
    if (!written) core::log("AsynchImage: cannot write " + path.string() + ": " + written.error());
}

void AsynchImage::answerWaiters() {
    std::vector<Waiter> waiters;
    img::ImagePtr picture;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the shared list under the lock, so each waiter is answered once and a
        // fetch arriving later starts a new list.
        waiters.swap(waiters_);
        picture = contentImage_;
    }
    for (auto& waiter : waiters)
        waiter.queue->async([picture, completion = std::move(waiter.completion)] { completion(picture); });
}

// Works apart from download(): it neither joins waiters_ nor looks at the kept picture. An empty
// completion is allowed.
void AsynchImage::fetchInQueue(URLCompletion completion) {
    net::ImageDownloadOptions options;
    options.retryFailed = true;
    net::ImageDownloader::shared().loadImage(imageLink_, screenLongestSidePixels(), options, {},
                                             [completion = std::move(completion)](const net::ImageDownloadResult& result) {
                                                 if (completion) completion(result.image, result.url);
                                             });
}

// A kept picture already of this size is handed over at once on the caller's thread; the other
// paths scale on a worker queue and answer on the main queue. The scaled copy is not kept. A load
// that yields no picture answers null.
void AsynchImage::fetchWithSize(core::Size2D size, Completion completion) {
    if (const auto kept = contentImage(); kept && kept->size() == size) {
        completion(kept);
        return;
    }
    auto scaleAndAnswer = [size, completion = std::move(completion)](img::ImagePtr picture) {
        auto scaled = picture ? imageByScalingAndCropping(*picture, size) : nullptr;
        core::DispatchQueue::main().async([scaled, completion] { completion(scaled); });
    };
    if (auto kept = contentImage()) {
        core::DispatchQueue::global().async([kept, scaleAndAnswer] { scaleAndAnswer(kept); });
        return;
    }
    asynchFetchOnQueue(&core::DispatchQueue::global(), false, scaleAndAnswer);
}

img::ImagePtr AsynchImage::imageByScalingAndCropping(const img::Image& picture, core::Size2D size) {
    img::DrawContext context(size, 1, false);
    const core::Size2D own = picture.size();
    // Equal sizes need no cropping, and an empty picture would divide by zero below.
    if (own == size || own.width <= 0 || own.height <= 0) {
        context.drawImage(picture, {{0, 0}, size});
        return std::move(context).makeImage();
    }
    const double widthRatio = size.width / own.width, heightRatio = size.height / own.height;
    // The larger ratio covers the whole target; the smaller would leave bare strips. For 400x200
    // into 100x100 the ratios are 0.25 and 0.5, so the picture is drawn at 200x100 with origin.x =
    // (100 - 200) / 2 = -50, losing 50 on each side.
    const double factor = std::max(widthRatio, heightRatio);
    const core::Size2D scaled{own.width * factor, own.height * factor};
    core::Point2D origin{0, 0};
    if (heightRatio > widthRatio)
        origin.x = (size.width - scaled.width) / 2;
    else if (widthRatio > heightRatio)
        origin.y = (size.height - scaled.height) / 2;
    context.drawImage(picture, {origin, scaled});
    return std::move(context).makeImage();
}

fs::path AsynchImage::getImagePath(const std::string& name) { return core::Paths::caches() / name; }

// Reading and writing the cache both take the file name from here, so a change to it orphans the
// files already stored. A link without an extension gives a name ending in a dot.
std::string AsynchImage::getUniqueName(const std::string& link) {
    return net::ImageDiskCache::key(link) + "." + asynch_image::pathExtension(link);
}

LocalImageLoader& LocalImageLoader::shared() {
    static LocalImageLoader loader;
    return loader;
}

img::ImagePtr LocalImageLoader::getThumimageFromLocalPath(const std::string& name) {
    // Held during the load as well, so two threads asking for one name load it once; requests for
    // other names wait meanwhile.
    std::lock_guard lock(mutex_);
    if (const auto it = dictLocalShopImages_.find(name); it != dictLocalShopImages_.end()) return it->second;
    auto picture = zvr_imageWithName(name);
    if (picture) dictLocalShopImages_[name] = picture;
    return picture;
}

}  // namespace pellix
