#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.hpp"
#include "platform/net/FileDownloadTask.hpp"
#include "platform/net/ZVRInternetConnection.hpp"

namespace pellix {

// Downloads one tutorial's video archive from the content server into a partial file, resumes it
// with a range request after a stop (the app going to the background or quitting, a lost
// connection, a stall), unpacks it and marks the tutorial as downloaded. Its resume data is kept
// from the moment the answer begins, so a quit or a crash during the transfer loses nothing. An
// answer past what an archive may be ends there and keeps nothing.
// Every caller of `startDownload` hears once, on the main queue: true when the movie is on disk,
// or false with what failed; a stop for the background keeps them waiting for the resumed transfer.
class Downloader : public std::enable_shared_from_this<Downloader> {
public:
    using Completion = std::function<void(bool ok, const net::DownloadFailure& failure)>;
    using Progress = std::function<void(float fraction)>;

    struct Settings {
        net::ZVRInternetConnection* connection = nullptr;  // the shared service when none
        // A transfer that moves fewer than `stallBytes` in `stallSeconds` fails (and can be resumed).
        double stallSeconds = 30;
        std::uint64_t stallBytes = 1024;
        std::shared_ptr<const core::Clock> stallClock;  // the system clock when none
        // A transfer past this many bytes is no tutorial archive: it ends and keeps nothing. What
        // an archive the unpacker takes may be when none.
        std::optional<std::uint64_t> maximumBytes;
        // Called on the main thread when a stop has found the transfer running, before it stops
        // the task: where a transfer that ends meanwhile is met (tests end one there).
        std::function<void()> suspendMarked;
    };

    static std::shared_ptr<Downloader> initWithUuid(const std::string& uuid);
    static std::shared_ptr<Downloader> initWithUuid(const std::string& uuid, Settings settings);
    // Without an identifier: no locations, so every start answers false.
    static std::shared_ptr<Downloader> init();
    ~Downloader();

    // Main thread. Answers at once when there is no location (false), when the movie is on disk
    // (true) or when offline (false); joins a transfer that is going on; else starts or resumes one.
    void startDownload(Completion completion);
    // From the start until the movie is unpacked or the transfer failed.
    bool isDownloadGoingOn() const { return isDownloading_; }
    // Stops a running transfer keeping what came, or resumes one stopped that way.
    void resumeDownload();
    // Stops a running transfer keeping what came, to be resumed by the next toggle or start.
    void suspendDownload();
    // Resumes a transfer that `suspendDownload` stopped, once the stop has ended when it has not
    // yet; nothing otherwise.
    void resumeSuspendedDownload();
    // Stops the transfer keeping what came; its callers hear false.
    void cancelDownload();

    // The flag "TutorialVideoDownload:<uuid>", believed only while the movie is on disk.
    bool isAlreadyDownloaded() const;
    void markAsDownloaded();
    // Whether the archive at this location came whole at least once (suite "DownloaderNewQuillon").
    bool isUrlDownloaded() const;

    const std::string& uuidString() const { return uuidString_; }
    const std::optional<std::string>& urlDownloading() const { return urlDownloading_; }
    const std::filesystem::path& destinationPath() const { return destinationPath_; }
    const std::filesystem::path& themeUrl() const { return themeUrl_; }
    float lastDownloadProgress() const { return lastDownloadProgress_; }
    // Hears the completed fraction on the main queue. A start that makes a transfer sets it to
    // say each fraction on the console ("DownloadCheck: <uuid> : => <fraction>"), for the stops
    // and resumes of that transfer too.
    void setDownloadProgress(Progress progress);

    Downloader(std::string uuid, Settings settings);

private:
    void addObservers();
    void download();
    void startNewDownload();
    void resumeDownload(const net::ResumeData& data);
    void startTask(std::optional<net::ResumeData> data);
    void transferEnded(const net::FileDownloadOutcome& outcome);
    void saveResumeData(const std::optional<net::ResumeData>& data);
    std::optional<net::ResumeData> savedResumeData() const;
    void deleteZipFile();
    void finish(bool ok, const net::DownloadFailure& failure);
    net::ZVRInternetConnection& connection() const;
    std::string resumeKey() const;

    Settings settings_;
    std::string uuidString_;
    std::optional<std::string> urlDownloading_;
    std::filesystem::path destinationPath_;  // the local archive
    std::filesystem::path zipUrl_;
    std::filesystem::path themeUrl_;         // the unpacked movie
    std::atomic<bool> isDownloading_{false};
    std::atomic<bool> shouldResumeDownload_{false};
    bool resumeAfterStop_ = false;  // a resume came while the stop was still ending (under mutex_)
    std::atomic<float> lastDownloadProgress_{0};

    mutable std::mutex mutex_;
    std::shared_ptr<net::FileDownloadTask> downloadTask_;
    std::vector<Completion> waiting_;  // the callers of `startDownload` not answered yet
    Progress downloadProgress_;
    std::vector<std::shared_ptr<core::ObserverToken>> observers_;
};

}  // namespace pellix
