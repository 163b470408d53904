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
    double stallSeconds = 60;           // no byte for this long (or no connection) ends the transfer
};

struct FileDownloadOutcome {
    bool ok = false;
    std::string error;                     // why not, in words a person can act on
    std::optional<ResumeData> resumeData;  // set when the bytes so far can be built on
};

// One download of a file, run on the transfers' own serial queue (one transfer at a time). The
// bytes go to the partial file; when the whole file has come it is moved to the destination.
// Made from resume data whose location and partial file match the request, it asks for the rest
// with "Range: bytes=N-" (and "If-Range" with the validator); a server that answers with the
// whole file instead starts the partial file over. An HTTP error, a stall, a lost connection or
// a write that fails (a full disk) end it with the reason and, where bytes are kept, resume data.
class FileDownloadTask : public std::enable_shared_from_this<FileDownloadTask> {
public:
    using Progress = std::function<void(double fraction)>;   // on the transfers' queue
    using Completion = std::function<void(const FileDownloadOutcome&)>;  // on the transfers' queue
    using ResumeDataHandler = std::function<void(std::optional<ResumeData>)>;

    static std::shared_ptr<FileDownloadTask> make(FileDownloadRequest request, std::optional<ResumeData> resumeFrom,
                                                  Progress progress, Completion completion);

    // Queues the transfer; a task runs once.
    void resume();
    // From the moment it is queued until its completion has begun.
    bool isRunning() const { return running_; }
    // Stops it keeping the bytes so far: the handler hears the resume data (none when nothing
    // came), then the completion reports the stop.
    void cancelByProducingResumeData(ResumeDataHandler handler);

    FileDownloadTask(FileDownloadRequest request, std::optional<ResumeData> resumeFrom, Progress progress,
                     Completion completion);

private:
    struct Transfer;
    void run();
    FileDownloadOutcome perform();
    std::optional<ResumeData> keptBytes(const std::string& validator) const;

    FileDownloadRequest request_;
    std::optional<ResumeData> resumeFrom_;
    Progress progress_;
    Completion completion_;
    std::atomic<bool> running_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    ResumeDataHandler cancelHandler_;
};

}  // namespace pellix::net
