#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Clock.hpp"
#include "platform/net/DownloadFailure.hpp"

namespace pellix::net {

// What a stopped transfer needs to go on where it stopped: the location, the file holding the
// bytes so far, how many there are, and the version of the file they belong to (its ETag, else
// its Last-Modified), so that a server holding a newer file sends it whole.
struct ResumeData {
    std::string url;
    std::string partialPath;
    std::uint64_t bytesReceived = 0;
    std::string validator;

    nlohmann::json toJson() const;
    // None when the value is not resume data.
    static std::optional<ResumeData> fromJson(const nlohmann::json& value);
};

struct FileDownloadRequest {
    std::string url;
    std::filesystem::path partialFile;  // where the bytes land while the transfer runs
    std::filesystem::path destination;  // where the whole file is moved at the end
    // A transfer that moves fewer than `stallBytes` in `stallSeconds` (or does not connect in that
    // time) has stalled and ends, keeping what came: a drip would otherwise hold it for ever.
    double stallSeconds = 30;
    std::uint64_t stallBytes = 1024;
    std::shared_ptr<const core::Clock> stallClock;  // what the stall is timed by; the system clock when none
    // The most bytes the whole file may have. A server that declares more (Content-Length, or the
    // total of a Content-Range) is refused before any byte is kept, and a transfer that passes it,
    // or passes what its server declared, ends there: nothing it brought is kept, so an endless
    // answer can fill neither the disk nor the resume data.
    std::uint64_t maximumBytes = UINT64_MAX;
};

struct FileDownloadOutcome {
    bool ok = false;
    DownloadFailure failure;               // why not: its kind, and in full for the console
    std::optional<ResumeData> resumeData;  // set when the bytes so far can be built on
};

// One download of a file, run on the transfers' own serial queue (one transfer at a time). The
// bytes go to the partial file; when the whole file has come it is moved to the destination.
// Made from resume data whose location and partial file match the request, it asks for the rest
// with "Range: bytes=N-" and "If-Range" with the validator; a server that answers with the whole
// file instead starts the partial file over, as do bytes kept without a validator. An HTTP error,
// a stall, a lost connection or a write that fails (a full disk) end it with the reason and,
// where bytes are kept, resume data; a file larger than it may be ends it with the reason and no
// bytes kept.
// The resume data is also handed out as soon as the answer begins, so that a process that ends
// during the transfer can resume it the next time.
class FileDownloadTask : public std::enable_shared_from_this<FileDownloadTask> {
public:
    using Progress = std::function<void(double fraction)>;   // on the transfers' queue
    using Completion = std::function<void(const FileDownloadOutcome&)>;  // on the transfers' queue
    using ResumeDataHandler = std::function<void(std::optional<ResumeData>)>;
    // The answer began: from now on the partial file can be built on whatever happens to the
    // process, with this resume data (on the transfers' queue).
    using ResumableHandler = std::function<void(const ResumeData&)>;

    static std::shared_ptr<FileDownloadTask> make(FileDownloadRequest request, std::optional<ResumeData> resumeFrom,
                                                  Progress progress, Completion completion,
                                                  ResumableHandler resumable = {});

    // Queues the transfer; a task runs once.
    void resume();
    // From the moment it is queued until its completion has begun.
    bool isRunning() const { return running_; }
    // Stops it keeping the bytes so far: the handler hears the resume data (none when nothing
    // came), then the completion reports the stop.
    void cancelByProducingResumeData(ResumeDataHandler handler);

    FileDownloadTask(FileDownloadRequest request, std::optional<ResumeData> resumeFrom, Progress progress,
                     Completion completion, ResumableHandler resumable);

private:
    struct Transfer;
    void run();
    FileDownloadOutcome perform();
    std::optional<ResumeData> keptBytes(const std::string& validator) const;

    FileDownloadRequest request_;
    std::optional<ResumeData> resumeFrom_;
    Progress progress_;
    Completion completion_;
    ResumableHandler resumable_;
    std::atomic<bool> running_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    ResumeDataHandler cancelHandler_;
};

}  // namespace pellix::net
