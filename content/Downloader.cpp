#include "content/Downloader.hpp"

#include <cstdio>
#include <utility>

#include "content/UnZipper.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/ui/Application.hpp"

namespace pellix {
namespace fs = std::filesystem;
namespace downloader {

core::UserDefaults& suite() { return core::UserDefaults::suite("DownloaderNewQuillon"); }

std::string flagKey(const std::string& uuid) { return "TutorialVideoDownload:" + uuid; }

std::string lastComponents(const std::string& url, int count) {
    std::size_t end = url.size(), start = url.size();
    for (int i = 0; i < count && start != std::string::npos && start > 0; ++i) {
        end = start;
        start = url.rfind('/', end - 1);
    }
    return start == std::string::npos ? url : url.substr(start + 1);
}

std::string fractionText(float fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", fraction);
    return text;
}

}  // namespace downloader

std::shared_ptr<Downloader> Downloader::initWithUuid(const std::string& uuid) { return initWithUuid(uuid, Settings{}); }

std::shared_ptr<Downloader> Downloader::initWithUuid(const std::string& uuid, Settings settings) {
    auto made = std::make_shared<Downloader>(uuid, settings);
    made->urlDownloading_ = UnZipper::getRemoteURLWithUuid(uuid);
    made->zipUrl_ = UnZipper::localZipURL(uuid);
    made->destinationPath_ = made->zipUrl_;
    made->themeUrl_ = UnZipper::getUnzipDestinationWithUuid(uuid);
    core::log("DownloadCheck: remoteURL=" + made->urlDownloading_.value_or("") + " zipUrl=" + made->zipUrl_.string() +
              " unzipURL = " + made->themeUrl_.string());
    core::log("Event: Downloader:: init");
    made->addObservers();
    return made;
}

std::shared_ptr<Downloader> Downloader::init() {
    auto made = std::make_shared<Downloader>("", Settings{});
    core::log("Event: Downloader:: init");
    made->addObservers();
    return made;
}

Downloader::Downloader(std::string uuid, Settings settings) : settings_(settings), uuidString_(std::move(uuid)) {}

Downloader::~Downloader() { core::log("ThemeDownloader deinit"); }

void Downloader::addObservers() {
    // Going away stops the transfer keeping what came; coming back resumes it. Which event came
    // decides, not a toggle: quitting after going to the background must not start it again.
    auto& center = core::NotificationCenter::defaultCenter();
    std::weak_ptr<Downloader> weak = weak_from_this();
    const auto suspend = [weak](const core::Notification&) {
        if (auto self = weak.lock()) self->suspendDownload();
    };
    observers_.push_back(center.addObserver(ui::applicationDidEnterBackgroundNotification, suspend));
    observers_.push_back(center.addObserver(ui::applicationWillTerminateNotification, suspend));
    observers_.push_back(center.addObserver(ui::applicationWillEnterForegroundNotification, [weak](const core::Notification&) {
        if (auto self = weak.lock()) self->resumeSuspendedDownload();
    }));
}

net::ZVRInternetConnection& Downloader::connection() const {
    return settings_.connection ? *settings_.connection : net::ZVRInternetConnection::sharedInstance();
}

std::string Downloader::resumeKey() const { return urlDownloading_.value_or("") + "_data"; }

bool Downloader::isAlreadyDownloaded() const {
    std::error_code ec;
    return core::UserDefaults::standard().boolForKey(downloader::flagKey(uuidString_)) && fs::is_regular_file(themeUrl_, ec);
}

void Downloader::markAsDownloaded() { core::UserDefaults::standard().setValue(downloader::flagKey(uuidString_), true); }

bool Downloader::isUrlDownloaded() const { return urlDownloading_ && downloader::suite().boolForKey(*urlDownloading_); }

void Downloader::setDownloadProgress(Progress progress) {
    std::lock_guard lock(mutex_);
    downloadProgress_ = std::move(progress);
}

void Downloader::startDownload(Completion completion) {
    if (!urlDownloading_) {
        completion(false, {net::DownloadFailureKind::notOnServer,
                           "the tutorial " + uuidString_ + " has no location on the content server"});
        return;
    }
    if (isAlreadyDownloaded()) {
        completion(true, {});
        return;
    }
    if (core::UserDefaults::standard().boolForKey(downloader::flagKey(uuidString_))) {
        // The movie was deleted after it was unpacked: the flag no longer tells the truth.
        core::log("DownloadCheck: " + themeUrl_.string() + " is missing; downloading " + uuidString_ + " again");
        core::UserDefaults::standard().setValue(downloader::flagKey(uuidString_), false);
    }
    {
        std::lock_guard lock(mutex_);
        if (isDownloading_) {
            core::log("Event: Downloader: Already downloading...");
            waiting_.push_back(std::move(completion));
            return;
        }
    }
    if (!connection().isInternetConnected()) {
        completion(false, {net::DownloadFailureKind::noConnection, "there is no internet connection"});
        return;
    }
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(completion));
        // Set here, before anything is queued, so no second start or toggle makes a second transfer.
        isDownloading_ = true;
        shouldResumeDownload_ = false;
    }
    setDownloadProgress([uuid = uuidString_](float fraction) {
        core::log("DownloadCheck: " + uuid + " : => " + downloader::fractionText(fraction));
    });
    download();
}

void Downloader::download() {
    if (const auto data = savedResumeData()) resumeDownload(*data);
    else startNewDownload();
}

void Downloader::startNewDownload() {
    core::log("Event: Downloader:: New download action");
    startTask(std::nullopt);
}

void Downloader::resumeDownload(const net::ResumeData& data) {
    core::log("Event: Downloader:: resume action");
    Progress progress;
    {
        std::lock_guard lock(mutex_);
        progress = downloadProgress_;
    }
    if (progress) progress(lastDownloadProgress_);
    startTask(data);
}

void Downloader::startTask(std::optional<net::ResumeData> data) {
    const bool resumed = data.has_value();
    std::weak_ptr<Downloader> weak = weak_from_this();
    const std::string url = *urlDownloading_;
    const std::string shown = downloader::lastComponents(url, resumed ? 1 : 2);
    auto progress = [weak, shown](double fraction) {
        auto self = weak.lock();
        if (!self) return;
        self->lastDownloadProgress_ = static_cast<float>(fraction);
        core::log("Event: Downloader:: download " + shown + " : => " + downloader::fractionText(float(fraction)));
        core::DispatchQueue::main().async([weak, fraction] {
            auto owner = weak.lock();
            if (!owner) return;
            Progress report;
            {
                std::lock_guard lock(owner->mutex_);
                report = owner->downloadProgress_;
            }
            if (report) report(static_cast<float>(fraction));
        });
    };
    auto completion = [weak](const net::FileDownloadOutcome& outcome) {
        if (auto self = weak.lock()) self->transferEnded(outcome);
    };
    auto resumable = [weak](const net::ResumeData& kept) {
        if (auto self = weak.lock()) self->saveResumeData(kept);
    };
    net::FileDownloadRequest request{url,
                                     destinationPath_.string() + ".part",
                                     destinationPath_,
                                     settings_.stallSeconds,
                                     settings_.stallBytes,
                                     settings_.stallClock,
                                     settings_.maximumBytes.value_or(UnZipper::maximumArchiveBytes(uuidString_))};
    auto task = net::FileDownloadTask::make(std::move(request), std::move(data), progress, completion, resumable);
    {
        std::lock_guard lock(mutex_);
        downloadTask_ = task;
    }
    task->resume();
}

// On the transfers' queue.
void Downloader::transferEnded(const net::FileDownloadOutcome& outcome) {
    const std::string name = downloader::lastComponents(*urlDownloading_, 1);
    if (!outcome.ok) {
        core::log(core::LogLevel::warning, "Event: Downloader:: download " + name + " : => ERROR " + outcome.failure.detail);
        if (outcome.resumeData)
            core::log("Event: Downloader:: Data " + std::to_string(outcome.resumeData->bytesReceived) + " bytes");
        // Bytes on disk are resume data; none means nothing is kept to build on.
        saveResumeData(outcome.resumeData);
        if (shouldResumeDownload_) {
            // Stopped for the background: the callers wait for the resumed transfer, which starts
            // now when the app came back before the stop had ended.
            bool resumeNow = false;
            {
                std::lock_guard lock(mutex_);
                resumeNow = std::exchange(resumeAfterStop_, false);
                if (resumeNow) shouldResumeDownload_ = false;
                else isDownloading_ = false;
            }
            if (resumeNow) {
                core::log("ThemeDownloader downloadTask resume");
                download();
            }
            return;
        }
        finish(false, outcome.failure);
        return;
    }
    core::log("Event: Downloader:: download Success " + name);
    saveResumeData(std::nullopt);
    UnpackFailure where = UnpackFailure::archive;
    const auto unpacked = UnZipper::unzip(uuidString_, false, &where);
    // Unpacked or not, the archive is of no further use: a later attempt downloads it again. When
    // the movie was there already the archive was left alone, and goes here.
    deleteZipFile();
    if (!unpacked) {
        finish(false, {where == UnpackFailure::disk ? net::DownloadFailureKind::diskFull : net::DownloadFailureKind::damaged,
                       unpacked.error()});
        return;
    }
    // Recorded only now: an archive that came whole but did not unpack is not a download.
    downloader::suite().setValue(*urlDownloading_, true);
    markAsDownloaded();
    finish(true, {});
}

void Downloader::finish(bool ok, const net::DownloadFailure& failure) {
    std::vector<Completion> callers;
    {
        std::lock_guard lock(mutex_);
        callers.swap(waiting_);
        isDownloading_ = false;
        // Ended for good: a stop that came too late leaves nothing to resume.
        shouldResumeDownload_ = false;
        resumeAfterStop_ = false;
    }
    core::DispatchQueue::main().async([callers = std::move(callers), ok, failure] {
        for (const auto& caller : callers) caller(ok, failure);
    });
}

void Downloader::resumeDownload() {
    if (isDownloading_) suspendDownload();
    else resumeSuspendedDownload();
}

void Downloader::suspendDownload() {
    std::shared_ptr<net::FileDownloadTask> task;
    {
        // Looked at and marked at once: a transfer that ends in between would leave the mark
        // behind, and the next return to the foreground start a download nobody waits for. One
        // that ends after clears it (`finish`).
        std::lock_guard lock(mutex_);
        task = downloadTask_;
        if (!isDownloading_ || !task || !task->isRunning()) return;
        shouldResumeDownload_ = true;
        resumeAfterStop_ = false;  // an earlier resume is overtaken by this stop
    }
    core::log("Event: Downloader:: downloadTask suspend");
    if (settings_.suspendMarked) settings_.suspendMarked();
    std::weak_ptr<Downloader> weak = weak_from_this();
    task->cancelByProducingResumeData([weak](std::optional<net::ResumeData> data) {
        if (auto self = weak.lock()) self->saveResumeData(data);
    });
}

void Downloader::resumeSuspendedDownload() {
    {
        std::lock_guard lock(mutex_);
        if (!shouldResumeDownload_ || !urlDownloading_) return;
        if (isDownloading_) {
            // The stop has not ended yet: the transfer resumes once it has.
            resumeAfterStop_ = true;
            return;
        }
        shouldResumeDownload_ = false;
        isDownloading_ = true;
    }
    core::log("ThemeDownloader downloadTask resume");
    // Without resume data (nothing had come) the callers still wait: start over for them.
    download();
}

void Downloader::cancelDownload() {
    std::shared_ptr<net::FileDownloadTask> task;
    {
        std::lock_guard lock(mutex_);
        task = downloadTask_;
    }
    if (!urlDownloading_ || !task) return;
    std::weak_ptr<Downloader> weak = weak_from_this();
    task->cancelByProducingResumeData([weak](std::optional<net::ResumeData> data) {
        if (auto self = weak.lock()) self->saveResumeData(data);
    });
}

void Downloader::saveResumeData(const std::optional<net::ResumeData>& data) {
    core::log("ThemeDownloader saved data " + (data ? std::to_string(data->bytesReceived) + " bytes" : std::string("nil")));
    if (!urlDownloading_) return;
    if (data) downloader::suite().setValue(resumeKey(), data->toJson());
    else downloader::suite().removeObject(resumeKey());
}

std::optional<net::ResumeData> Downloader::savedResumeData() const {
    if (!urlDownloading_) return std::nullopt;
    const auto value = downloader::suite().objectForKey(resumeKey());
    return value ? net::ResumeData::fromJson(*value) : std::nullopt;
}

void Downloader::deleteZipFile() {
    std::error_code ec;
    if (!destinationPath_.empty()) fs::remove(destinationPath_, ec);
}

}  // namespace pellix
