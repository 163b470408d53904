#include "platform/net/FileDownloadTask.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Files.hpp"
#include "platform/net/CurlTransfer.hpp"

namespace pellix::net {
namespace fs = std::filesystem;
using Kind = DownloadFailureKind;

nlohmann::json ResumeData::toJson() const {
    return {{"url", url}, {"tmpPath", partialPath}, {"bytesReceived", bytesReceived}, {"validator", validator}};
}

std::optional<ResumeData> ResumeData::fromJson(const nlohmann::json& value) {
    if (!value.is_object() || !value.contains("url") || !value["url"].is_string() || !value.contains("tmpPath") ||
        !value["tmpPath"].is_string() || !value.contains("bytesReceived") || !value["bytesReceived"].is_number_unsigned())
        return std::nullopt;
    ResumeData data{value["url"].get<std::string>(), value["tmpPath"].get<std::string>(),
                    value["bytesReceived"].get<std::uint64_t>(), ""};
    if (value.contains("validator") && value["validator"].is_string()) data.validator = value["validator"].get<std::string>();
    return data;
}

// What one run of curl shares with its callbacks.
struct FileDownloadTask::Transfer {
    Transfer(FileDownloadTask* t, CURL* c, std::uint64_t kept, std::string previous)
        : task(t), curl(c), offset(kept), rangeAsked(kept > 0), previousValidator(std::move(previous)) {}

    FileDownloadTask* task;
    CURL* curl;
    std::uint64_t offset;   // bytes already in the partial file when the body starts
    bool rangeAsked;
    std::FILE* file = nullptr;
    int writeErrno = 0;
    std::string openFailure;  // why the partial file could not be opened
    double lastReported = -1;
    std::string previousValidator;
    std::string etag, lastModified;
    // What the current answer declares: its body's length, and the whole file's (a Content-Range).
    std::optional<std::uint64_t> contentLength, rangeTotal;
    std::optional<std::uint64_t> declaredTotal;  // the whole file's length, once the body began
    std::uint64_t bodyBytes = 0;                 // of the current answer, written or not
    std::string tooLarge;                        // why the file may not come, when it may not
    // The stall watch: when the current stretch began and how many bytes had come by then.
    double stretchStart = -1;
    std::uint64_t stretchBytes = 0;
    bool stalled = false;

    std::string validator() const {
        return !etag.empty() ? etag : !lastModified.empty() ? lastModified : previousValidator;
    }

    // The first bytes of the body decide whether they continue the partial file or replace it,
    // and whether the file the server declares may come at all.
    bool open() {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        const bool continues = rangeAsked && (status == 206 || status == 0);  // 0: a file:// read
        if (!continues) offset = 0;
        // A file:// read states the whole file's length, whatever range was asked.
        if (continues && rangeTotal) declaredTotal = rangeTotal;
        else if (contentLength) declaredTotal = (status == 0 ? 0 : offset) + *contentLength;
        const std::uint64_t maximum = task->request_.maximumBytes;
        if (declaredTotal && *declaredTotal > maximum) {
            tooLarge = "the server offers " + std::to_string(*declaredTotal) + " bytes of " + task->request_.url +
                       ", more than the " + std::to_string(maximum) + " it may have";
            return false;
        }
        file = openPartialFile(continues);
        if (!file) return false;
        if (task->resumable_) task->resumable_(ResumeData{task->request_.url, task->request_.partialFile.string(), offset, validator()});
        return true;
    }

    // The partial file, continued or started over. It is opened as a file of the app's own, never
    // through a link or onto a FIFO; what else is at its name when it starts over (a link, a FIFO,
    // a file with another name) is removed, so that the bytes go into a fresh file of its own.
    std::FILE* openPartialFile(bool continues) {
        const fs::path& path = task->request_.partialFile;
        if (!continues) ::unlink(path.c_str());
        const auto opened = continues ? core::openOwnFile(path, O_WRONLY | O_APPEND)
                                      : core::openOwnFile(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (!opened) {
            openFailure = "cannot write " + path.string() + ": " + opened.error();
            return nullptr;
        }
        std::FILE* opening = ::fdopen(*opened, "ab");
        if (!opening) {
            openFailure = "cannot write " + path.string() + ": " + std::strerror(errno);
            ::close(*opened);
        }
        return opening;
    }

    // Whether `bytes` more would take the file past what it may have or what its server declared.
    bool passesLimit(std::uint64_t bytes) {
        bodyBytes += bytes;
        const std::uint64_t maximum = task->request_.maximumBytes;
        if (offset + bodyBytes <= std::min(maximum, declaredTotal.value_or(maximum))) return false;
        tooLarge = declaredTotal && *declaredTotal < maximum
                       ? "the transfer of " + task->request_.url + " passed the " + std::to_string(*declaredTotal) +
                             " bytes its server declared"
                       : "the transfer of " + task->request_.url + " passed " + std::to_string(maximum) +
                             " bytes, more than it may have";
        return true;
    }

    static size_t write(char* data, size_t size, size_t count, void* target) {
        auto& t = *static_cast<Transfer*>(target);
        if (!t.file && !t.open()) return 0;
        if (t.passesLimit(size * count)) return 0;  // ends the transfer
        const size_t written = std::fwrite(data, 1, size * count, t.file);
        if (written != size * count) t.writeErrno = errno ? errno : EIO;
        return written;
    }

    static size_t header(char* data, size_t size, size_t count, void* target) {
        auto& t = *static_cast<Transfer*>(target);
        const std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) t.contentLength.reset(), t.rangeTotal.reset();  // a new answer (a redirect's)
        const auto parsed = parseHeaderLine(line);
        if (!parsed) return size * count;
        const auto& [name, value] = *parsed;
        if (name == "etag") t.etag = value;
        if (name == "last-modified") t.lastModified = value;
        if (name == "content-length") t.contentLength = number(value);
        // "bytes <first>-<last>/<total>", the total "*" when the server does not know it.
        if (name == "content-range" && value.find('/') != std::string::npos)
            t.rangeTotal = number(std::string_view(value).substr(value.find('/') + 1));
        return size * count;
    }

    // A header's whole decimal number; none for anything else.
    static std::optional<std::uint64_t> number(std::string_view text) {
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
        return value;
    }

    // Whether fewer than the request's bytes came in its time, `moved` bytes having come so far.
    bool hasStalled(std::uint64_t moved) {
        const FileDownloadRequest& request = task->request_;
        const double time = request.stallClock ? request.stallClock->now() : stallSystemClock().now();
        if (stretchStart < 0 || moved - stretchBytes >= request.stallBytes) {
            stretchStart = time;
            stretchBytes = moved;
            return false;
        }
        return time - stretchStart >= request.stallSeconds;
    }

    static const core::Clock& stallSystemClock() {
        static const core::SystemClock clock;
        return clock;
    }

    static int progress(void* target, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        auto& t = *static_cast<Transfer*>(target);
        if (t.task->cancelled_) return 1;  // ends the transfer
        if (t.hasStalled(static_cast<std::uint64_t>(now))) {
            t.stalled = true;
            return 1;
        }
        if (total <= 0 || !t.task->progress_) return 0;
        const double fraction = double(t.offset + std::uint64_t(now)) / double(t.offset + std::uint64_t(total));
        // Whole percents are enough for whoever shows them.
        if (fraction - t.lastReported >= 0.01 || (fraction >= 1 && t.lastReported < 1)) {
            t.lastReported = fraction;
            t.task->progress_(fraction);
        }
        return 0;
    }
};

std::shared_ptr<FileDownloadTask> FileDownloadTask::make(FileDownloadRequest request, std::optional<ResumeData> resumeFrom,
                                                         Progress progress, Completion completion,
                                                         ResumableHandler resumable) {
    return std::make_shared<FileDownloadTask>(std::move(request), std::move(resumeFrom), std::move(progress),
                                              std::move(completion), std::move(resumable));
}

FileDownloadTask::FileDownloadTask(FileDownloadRequest request, std::optional<ResumeData> resumeFrom, Progress progress,
                                   Completion completion, ResumableHandler resumable)
    : request_(std::move(request)),
      progress_(std::move(progress)),
      completion_(std::move(completion)),
      resumable_(std::move(resumable)) {
    // Resume data of another location or file is not ours to build on.
    if (resumeFrom && resumeFrom->url == request_.url && fs::path(resumeFrom->partialPath) == request_.partialFile)
        resumeFrom_ = std::move(resumeFrom);
}

void FileDownloadTask::resume() {
    if (started_.exchange(true)) return;
    running_ = true;
    core::DispatchQueue::named("pellix.file-downloads").async([self = shared_from_this()] { self->run(); });
}

void FileDownloadTask::cancelByProducingResumeData(ResumeDataHandler handler) {
    {
        std::lock_guard lock(mutex_);
        if (!started_ || !running_) {
            // Nothing runs that could stop: the bytes on disk are all there is.
            const auto kept = started_ ? std::nullopt : keptBytes(resumeFrom_ ? resumeFrom_->validator : "");
            if (handler) handler(kept);
            return;
        }
        cancelHandler_ = std::move(handler);
    }
    cancelled_ = true;
}

std::optional<ResumeData> FileDownloadTask::keptBytes(const std::string& validator) const {
    // Only bytes in a file of its own: a link or a FIFO put in its place holds none of them.
    const auto size = core::ownFileSize(request_.partialFile);
    if (!size || *size == 0) return std::nullopt;
    return ResumeData{request_.url, request_.partialFile.string(), *size, validator};
}

void FileDownloadTask::run() {
    const FileDownloadOutcome outcome = perform();
    ResumeDataHandler handler;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        handler = std::move(cancelHandler_);
    }
    if (handler) handler(outcome.resumeData);
    if (completion_) completion_(outcome);
}

FileDownloadOutcome FileDownloadTask::perform() {
    const std::string previousValidator = resumeFrom_ ? resumeFrom_->validator : "";
    if (cancelled_)
        return {false, {Kind::stopped, "the transfer of " + request_.url + " was stopped"}, keptBytes(previousValidator)};
    std::error_code ec;
    fs::create_directories(request_.partialFile.parent_path(), ec);

    std::uint64_t offset = 0;
    // Without a validator the kept bytes may belong to a file the server no longer has, and a
    // range of the new one would be joined to them unnoticed: the file comes again from its start.
    if (resumeFrom_ && !previousValidator.empty()) offset = core::ownFileSize(request_.partialFile).value_or(0);
    // The whole file, however long it takes, as long as bytes keep coming.
    CURL* curl = startCurlTransfer(request_.url, 0, UINT64_MAX);
    if (!curl) return {false, {Kind::other, "could not start a transfer of " + request_.url}, keptBytes(previousValidator)};
    Transfer transfer(this, curl, offset, previousValidator);
    char errorText[CURL_ERROR_SIZE] = "";
    const long stall = std::max(1L, static_cast<long>(std::ceil(request_.stallSeconds)));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, stall);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    const std::string range = std::to_string(offset) + "-";
    curl_slist* headers = nullptr;
    if (offset > 0) {
        curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
        headers = curl_slist_append(headers, ("If-Range: " + previousValidator).c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (!transfer.file && code == CURLE_OK) transfer.open();  // an empty file is a file too
    if (transfer.file && std::fclose(transfer.file) != 0 && !transfer.writeErrno) transfer.writeErrno = errno;

    const std::string validator = transfer.validator();
    if (!transfer.openFailure.empty()) return {false, {Kind::other, transfer.openFailure}, std::nullopt};
    if (!transfer.tooLarge.empty()) {
        // Bytes of a file past its size are worth nothing to build on.
        fs::remove(request_.partialFile, ec);
        return {false, {Kind::tooLarge, transfer.tooLarge}, std::nullopt};
    }
    if (transfer.writeErrno) {
        // A full disk keeps nothing: the bytes so far would only hold the space it lacks.
        fs::remove(request_.partialFile, ec);
        const std::string why = "writing " + request_.partialFile.string() + " failed: " + std::strerror(transfer.writeErrno);
        return {false, {Kind::diskFull, why}, std::nullopt};
    }
    if (code == CURLE_OK) {
        fs::create_directories(request_.destination.parent_path(), ec);
        fs::rename(request_.partialFile, request_.destination, ec);
        if (ec)
            return {false, {Kind::other, "could not move the download to " + request_.destination.string() + ": " + ec.message()},
                    keptBytes(validator)};
        return {true, {}, std::nullopt};
    }
    if (code == CURLE_ABORTED_BY_CALLBACK && cancelled_)
        return {false, {Kind::stopped, "the transfer of " + request_.url + " was stopped"}, keptBytes(validator)};
    if (code == CURLE_ABORTED_BY_CALLBACK && transfer.stalled) {
        char why[160];
        std::snprintf(why, sizeof why, " stalled: fewer than %llu bytes came in %g seconds",
                      static_cast<unsigned long long>(request_.stallBytes), request_.stallSeconds);
        return {false, {Kind::cutOff, "the transfer of " + request_.url + why}, keptBytes(validator)};
    }
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        if (status == 416) {
            // The kept bytes do not fit the file the server has: start over next time.
            fs::remove(request_.partialFile, ec);
            return {false, {Kind::cutOff, "the server has no bytes past " + std::to_string(offset) + " of " + request_.url},
                    std::nullopt};
        }
        return {false, {failureOfStatus(status), "the server answered HTTP " + std::to_string(status) + " for " + request_.url},
                keptBytes(validator)};
    }
    const std::string why = errorText[0] ? errorText : curl_easy_strerror(code);
    return {false, {failureOfTransfer(code, transfer.bodyBytes > 0), "downloading " + request_.url + " failed: " + why},
            keptBytes(validator)};
}

}  // namespace pellix::net
