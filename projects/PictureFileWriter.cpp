#include "projects/PictureFileWriter.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

#include "foundation/ImageHelpers.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/Parallel.hpp"
#include "platform/core/Uuid.hpp"
#include "projects/ProjectPictureName.hpp"

namespace pellix {

namespace fs = std::filesystem;

namespace {
// A new temporary file, open and locked: another run of the app starting meanwhile sees the lock
// and leaves the file to its writer (the lock goes with the process, so a kill leaves it stale).
// A start that took the file for a stale one just before the lock removed it: it is made again.
core::Result<int> createLocked(const fs::path& file, const fs::path& target) {
    for (int attempt = 0;; ++attempt) {
        const auto created = core::openOwnFile(file, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (!created) return core::Error{"cannot write " + target.string() + ": " + created.error()};
        const int fd = *created;
        ::flock(fd, LOCK_EX);  // where the file system keeps no locks, the file is simply unlocked
        struct stat status {};
        if (::fstat(fd, &status) == 0 && status.st_nlink > 0) return fd;
        ::close(fd);
        if (attempt == 2)
            return core::Error{"cannot write " + target.string() + ": its temporary file is removed as soon as it is made"};
    }
}

// Writes the bytes to a new file and makes them durable before it may replace anything. The file
// is handed back open, still locked, for the caller to close once it is renamed or removed; one
// that could not be written whole is removed. Errors name the file it is to replace, which is
// what the user knows.
core::Result<int> writeDurably(const fs::path& file, const fs::path& target, const std::vector<std::uint8_t>& bytes) {
    const auto created = createLocked(file, target);
    if (!created) return created;
    const int fd = created.value();
    const auto fail = [&] {
        const std::string reason = std::strerror(errno);
        ::unlink(file.c_str());
        ::close(fd);
        return core::Error{"cannot write " + target.string() + ": " + reason};
    };
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail();
        written += static_cast<std::size_t>(n);
    }
    if (::fdatasync(fd) != 0) return fail();
    return fd;
}

// Makes the names of the folder's files durable, a new file's among them.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A set's landing records, before the first of its pictures moves, what putting the set in place
// changes: a heading line, a line per picture, and an end line that says the record is whole.
constexpr std::string_view kLandingSuffix = ".landing";
constexpr std::string_view kLandingHeading = "pellix picture set";
constexpr std::string_view kLandingEnd = "end";

bool isLandingName(const std::string& name) { return name.starts_with('.') && name.ends_with(kLandingSuffix); }

// One picture of a landing, by the names of its files in the set's folder: the picture's file, the
// temporary file that is to replace it, and the second name of the file there before (empty when
// there was none); then the files themselves, by their numbers in the file system (inodes): the
// temporary file's, and the file before's (0 when none). Tab-separated on its line.
struct LandingEntry {
    std::string file;
    std::string partial;
    std::string kept;
    ino_t written = 0;
    ino_t before = 0;
};

std::vector<std::uint8_t> landingText(const std::vector<LandingEntry>& entries) {
    std::string text(kLandingHeading);
    text += '\n';
    for (const auto& entry : entries)
        text += entry.file + '\t' + entry.partial + '\t' + entry.kept + '\t' + std::to_string(entry.written) + '\t' +
                std::to_string(entry.before) + '\n';
    text.append(kLandingEnd).append(1, '\n');
    return {text.begin(), text.end()};
}

// A landing's line split at its tabs, each field whole; none unless it has five.
std::optional<LandingEntry> landingEntry(const std::string& line) {
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
        const auto tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    if (fields.size() != 5) return std::nullopt;
    const auto number = [](const std::string& text) -> std::optional<ino_t> {
        ino_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return value;
    };
    const auto written = number(fields[3]), before = number(fields[4]);
    if (!written || !before) return std::nullopt;
    return LandingEntry{fields[0], fields[1], fields[2], *written, *before};
}

// The pictures of a landing. None when the landing is not whole: its writer ended while writing
// it, before any picture moved. An error when it cannot be read as a landing.
core::Result<std::vector<LandingEntry>> readLanding(const fs::path& landing) {
    const auto text = core::readRegularFile(landing, 1 << 16, core::Links::refused);
    if (!text) return core::Error{text.error()};
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.value().find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.value().substr(at, end - at));
    if (lines.size() < 2 || lines.front() != kLandingHeading || lines.back() != kLandingEnd)
        return std::vector<LandingEntry>{};
    std::vector<LandingEntry> entries;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const auto entry = landingEntry(lines[i]);
        if (!entry) return core::Error{landing.string() + " is not a landing of pictures"};
        entries.push_back(*entry);
    }
    return entries;
}

// Temporary files are ".<file>.<run>-<ticket><role>.partial": names of one run never meet one
// left by another.
constexpr std::string_view kPartialSuffix = ".partial";

std::string partialName(const std::string& file, std::string_view run, std::string_view ticket,
                        std::string_view role = "") {
    std::string name(1, '.');
    name.append(file).append(1, '.').append(run).append(1, '-').append(ticket).append(role).append(kPartialSuffix);
    return name;
}

bool isTicket(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The ticket of a temporary file the run gives the file (without a role); none for any other name.
std::optional<std::string_view> ticketOfPartial(std::string_view partial, const std::string& file, std::string_view run) {
    const std::string before = partialName(file, run, "");
    const std::string_view prefix = std::string_view(before).substr(0, before.size() - kPartialSuffix.size());
    if (partial.size() <= before.size() || !partial.starts_with(prefix) || !partial.ends_with(kPartialSuffix))
        return std::nullopt;
    const auto ticket = partial.substr(prefix.size(), partial.size() - before.size());
    return isTicket(ticket) ? std::optional(ticket) : std::nullopt;
}

// The run a landing's name gives, ".<run>-<ticket>.landing"; none when it gives none.
std::optional<std::string> runOfLanding(const std::string& name) {
    const std::string_view stem = std::string_view(name).substr(1, name.size() - 1 - kLandingSuffix.size());
    const auto dash = stem.rfind('-');
    if (dash == std::string_view::npos || dash == 0 || !isTicket(stem.substr(dash + 1))) return std::nullopt;
    return std::string(stem.substr(0, dash));
}

// Why a landing's pictures are not those of one set, as the run its name gives writes a set, if
// they are not: each picture one of the same project's, named once, beside the temporary file and
// the second name of the file before (or none) that this run gives it. Settling touches only such
// files, whatever a damaged or foreign landing names.
std::optional<std::string> notOneSet(const std::string& landingName, const std::vector<LandingEntry>& entries) {
    const auto run = runOfLanding(landingName);
    if (!run) return "its name gives no run of the app";
    std::optional<std::string> guid;
    std::set<std::string> named;
    for (const auto& entry : entries) {
        const auto picture = projectPictureName(entry.file);
        if (!picture) return "it names \"" + entry.file + "\", which is no project's picture";
        if (guid && picture->guid != *guid) return "it names the pictures of more than one project";
        guid = picture->guid;
        if (!named.insert(entry.file).second) return "it names " + entry.file + " twice";
        const auto ticket = ticketOfPartial(entry.partial, entry.file, *run);
        if (!ticket) return "\"" + entry.partial + "\" is not a temporary file of " + entry.file;
        if (!entry.kept.empty() && entry.kept != partialName(entry.file, *run, *ticket, "-kept"))
            return "\"" + entry.kept + "\" is not the second name of " + entry.file;
    }
    return std::nullopt;
}
}  // namespace

PictureFileWriter& PictureFileWriter::shared() {
    static PictureFileWriter* writer = new PictureFileWriter;
    return *writer;
}

PictureFileWriter::PictureFileWriter()
    : run_(core::makeUuidString()),
      queue_(core::DispatchQueue::named("pellix.projects.picture-files")),
      setsQueue_(core::DispatchQueue::named(setsQueueLabel)),
      lockQueue_(core::DispatchQueue::named("pellix.projects.picture-locks")) {}

fs::path PictureFileWriter::partialPath(const fs::path& path, std::uint64_t ticket, std::string_view role) const {
    return path.parent_path() / partialName(path.filename().string(), run_, std::to_string(ticket), role);
}

fs::path PictureFileWriter::landingPath(const fs::path& folder, std::uint64_t ticket) const {
    return folder / ("." + run_ + "-" + std::to_string(ticket) + std::string(kLandingSuffix));
}

void PictureFileWriter::removeStalePartials(const fs::path& folder) {
    // What a landing names is its set's, for settling the set to keep or remove.
    std::set<std::string> landing;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isLandingName(it->path().filename().string()))
            if (const auto entries = readLanding(it->path()))
                for (const auto& entry : entries.value()) landing.insert({entry.partial, entry.kept});
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool ours =
            name.starts_with('.') && name.ends_with(".partial") && name.find(".png.") != std::string::npos;
        if (!ours || name.find(run_) != std::string::npos || landing.contains(name)) continue;
        // A file another run still writes is locked; holding its lock, this run removes it safely.
        const auto opened = core::openOwnFile(it->path(), O_RDONLY);
        if (!opened) continue;
        const int fd = *opened;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(it->path().c_str()) == 0)
            core::log("PictureFileWriter:: removed the stale " + it->path().string());
        ::close(fd);
    }
}

std::uint64_t PictureFileWriter::claim(const fs::path& path) {
    std::lock_guard lock(mutex_);
    ++paths_[path].inFlight;
    return ++lastTicket_;
}

void PictureFileWriter::settle(const fs::path& path) {
    // Caller holds the lock.
    auto it = paths_.find(path);
    if (it != paths_.end() && --it->second.inFlight <= 0) paths_.erase(it);
}

void PictureFileWriter::deliver(const Completion& done, core::Result<bool> result) {
    if (done) core::DispatchQueue::main().async([done, result = std::move(result)] { done(result); });
}

std::vector<PictureFileWriter::Drawn> PictureFileWriter::drawAll(const std::deque<Job>& jobs) {
    std::vector<Drawn> drawn;
    drawn.reserve(jobs.size());
    for (const auto& job : jobs) {
        if (job.size == core::Size2D{} || job.size == job.picture->size()) {
            drawn.emplace_back(job.picture);
        } else if (auto resized = zvr_resizeImageWithSize(*job.picture, job.size)) {
            drawn.emplace_back(std::move(resized));
        } else {
            drawn.emplace_back(core::Error{"cannot redraw the picture at " + std::to_string(job.size.width) + " x " +
                                           std::to_string(job.size.height) + " points"});
        }
    }
    return drawn;
}

std::vector<PictureFileWriter::Encoded> PictureFileWriter::encodeDrawn(const std::vector<Drawn>& drawn) {
    // Deflating is most of a save's time, and one picture's takes one core.
    std::vector<Encoded> encoded(drawn.size(), Encoded(core::Error{"not encoded"}));
    core::parallelFor(0, static_cast<int>(drawn.size()), 1, [&](int first, int last) {
        for (int i = first; i < last; ++i)
            encoded[i] = drawn[i] ? drawn[i].value()->encodePNG() : Encoded(core::Error{drawn[i].error()});
    });
    return encoded;
}

std::vector<PictureFileWriter::Encoded> PictureFileWriter::encodeAll(const std::deque<Job>& jobs) {
    return encodeDrawn(drawAll(jobs));
}

core::Result<bool> PictureFileWriter::store(std::uint64_t ticket, const fs::path& path,
                                            const std::vector<std::uint8_t>& png) {
    const fs::path partial = partialPath(path, ticket);
    auto written = writeDurably(partial, path, png);
    std::error_code ec;
    std::lock_guard lock(mutex_);
    auto& state = paths_[path];
    core::Result<bool> outcome = false;
    if (!written) {
        outcome = core::Error{written.error()};
    } else if (ticket > state.landed) {
        if (::rename(partial.c_str(), path.c_str()) == 0) {
            state.landed = ticket;
            outcome = true;
        } else {
            outcome =
                core::Error{"cannot move " + partial.string() + " to " + path.string() + ": " + std::strerror(errno)};
        }
    }
    if (!outcome.ok() || !outcome.value()) fs::remove(partial, ec);
    if (written) ::close(written.value());
    settle(path);
    return outcome;
}

void PictureFileWriter::writeInBackground(img::ImagePtr picture, core::Size2D size, fs::path path,
                                          std::string operation, Completion done) {
    if (!picture) return deliver(done, false);
    if (path.empty()) return deliver(done, core::Error{"the picture has no file to go to"});
    const std::uint64_t ticket = claim(path);
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(
            Job{ticket, std::move(picture), size, std::move(path), std::move(operation), std::move(done)});
    }
    // Encoding draws pictures, which belongs to the main queue, even when already on it.
    core::DispatchQueue::main().async([this] { encodeWaitingJobs(); });
}

std::deque<PictureFileWriter::Job> PictureFileWriter::takeWaitingJobs() {
    std::deque<Job> jobs;
    std::lock_guard lock(mutex_);
    jobs.swap(waiting_);
    return jobs;
}

void PictureFileWriter::encodeWaitingJobs() {
    auto jobs = takeWaitingJobs();
    auto encoded = encodeAll(jobs);
    queueStores(std::move(jobs), std::move(encoded));
}

void PictureFileWriter::queueStores(std::deque<Job> jobs, std::vector<Encoded> encoded) {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        auto& job = jobs[i];
        if (!encoded[i]) {
            {
                std::lock_guard lock(mutex_);
                settle(job.path);
            }
            deliver(job.done, core::Error{job.path.string() + ": " + encoded[i].error()});
            continue;
        }
        queue_.async([this, job = std::move(job), png = std::move(encoded[i].value())] {
            auto stored = store(job.ticket, job.path, png);
            if (stored.ok() && stored.value()) core::log(job.operation + " Write Successfull at " + job.path.string());
            deliver(job.done, std::move(stored));
        });
    }
}

core::Result<bool> PictureFileWriter::writeNow(const img::ImagePtr& picture, core::Size2D size, const fs::path& path,
                                               const std::string& operation) {
    if (!picture) return false;
    if (path.empty()) return core::Error{"the picture has no file to go to"};
    const std::uint64_t ticket = claim(path);
    // Pictures waiting to be written are encoded alongside, on the other cores (their drawing
    // belongs to the main queue).
    auto waiting = core::isMainThread() ? takeWaitingJobs() : std::deque<Job>{};
    waiting.push_back(Job{ticket, picture, size, path, operation, nullptr});
    auto encoded = encodeAll(waiting);
    auto png = std::move(encoded.back());
    encoded.pop_back();
    waiting.pop_back();
    core::Result<bool> stored = false;
    if (!png) {
        std::lock_guard lock(mutex_);
        settle(path);
        stored = core::Error{path.string() + ": " + png.error()};
    } else {
        stored = store(ticket, path, png.value());
        if (stored.ok() && stored.value()) core::log(operation + " Write Successfull");
    }
    // Handed on once this write has landed: an earlier request of the same file then finds it moot.
    queueStores(std::move(waiting), std::move(encoded));
    return stored;
}

namespace {
// One picture of a set written together, on its way from its temporary file to its place.
struct StagedPicture {
    fs::path path;
    fs::path partial;
    fs::path kept;  // a second name of the file that was at `path`, empty when there was none
    int partialFile = -1;
    int keptFile = -1;
    bool inPlace = false;
    // The files by their numbers in the file system: putting the set back or finishing it changes
    // no other file than these, whatever is at their names by then.
    ino_t written = 0;  // the temporary file's
    ino_t before = 0;   // the file that was at `path`, at its second name

    // Opens and locks the file now at `path`, without waiting: false when another process holds
    // its lock, which is then left alone. Locked, its second name (`keep`) is left alone by another
    // start's sweep of stale files, and no other run puts the same picture in place meanwhile. A
    // FIFO, a device or a link at `path` is refused, never waited on or followed.
    core::Result<bool> lock() {
        const auto opened = core::openOwnFile(path, O_RDONLY);
        if (!opened && !core::isThere(path)) return true;  // nothing there yet
        if (!opened) return core::Error{cannotKeep(opened.error())};
        keptFile = *opened;
        // Where the file system keeps no locks, the file is simply unlocked.
        if (::flock(keptFile, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return true;
        ::close(std::exchange(keptFile, -1));
        return false;
    }
    void unlock() {
        if (keptFile >= 0) ::close(std::exchange(keptFile, -1));
    }
    // Keeps the file locked at `path` under a second name, so that it can come back.
    core::Result<bool> keep(const fs::path& second) {
        if (keptFile < 0) return true;  // nothing there
        if (::link(path.c_str(), second.c_str()) != 0) {
            // A file system without hard links: a copy serves.
            std::error_code ec;
            if (!fs::copy_file(path, second, ec)) return core::Error{cannotKeep(ec.message())};
        }
        kept = second;
        struct stat status {};
        if (::lstat(kept.c_str(), &status) == 0) before = status.st_ino;
        return true;
    }
    std::string cannotKeep(const std::string& why) const { return "cannot keep " + path.string() + ": " + why; }
    // The picture of a landing left by an ended run, as far as that run got with it: in place once
    // its temporary file moved, unless the file before it is back already (its second name gone).
    static StagedPicture fromLanding(const fs::path& folder, const LandingEntry& entry) {
        StagedPicture picture{folder / entry.file, folder / entry.partial, {}};
        const bool keptLeft = !entry.kept.empty() && core::isThere(folder / entry.kept);
        if (keptLeft) picture.kept = folder / entry.kept;
        picture.inPlace = !core::isThere(picture.partial) && (entry.kept.empty() || keptLeft);
        picture.written = entry.written;
        picture.before = entry.before;
        return picture;
    }
    LandingEntry landingEntry() const {
        return {path.filename().string(), partial.filename().string(), kept.filename().string(), written, before};
    }

    // One change to the set's files: the file `file` at `name` renamed to `to`, over the file
    // `replaced`, or removed when `to` is empty.
    struct Change {
        fs::path name;
        ino_t file;
        fs::path to = {};
        ino_t replaced = 0;
    };
    // What putting back what was at `path` before and removing what is left of this write
    // (`undoing`), or finishing it, changes.
    std::vector<Change> changes(bool undoing) const {
        std::vector<Change> list;
        if (undoing && inPlace && !kept.empty()) return {{kept, before, path, written}};
        if (undoing) list.push_back({inPlace ? path : partial, written});
        if (!kept.empty()) list.push_back({kept, before});
        return list;
    }
    // Why a change would touch another file than the set's own, if it would: each name must hold
    // the regular file of one name the set knows it by. The file before has two names until the
    // set's picture takes its place, its own and its second. A name that holds nothing is left.
    std::optional<std::string> notItsOwn(const Change& change) const {
        struct stat at {};
        if (::lstat(change.name.c_str(), &at) != 0) return std::nullopt;
        if (!S_ISREG(at.st_mode)) return change.name.string() + " is not a regular file";
        if (at.st_ino != change.file) return change.name.string() + " is not the file the set wrote or kept there";
        struct stat place {};
        const bool alsoInPlace = change.name == kept && at.st_nlink == 2 && ::lstat(path.c_str(), &place) == 0 &&
                                 place.st_ino == at.st_ino;
        if (at.st_nlink != 1 && !alsoInPlace)
            return change.name.string() + " has " + std::to_string(at.st_nlink) + " names";
        if (!change.to.empty() && ::lstat(change.to.c_str(), &at) == 0 &&
            (!S_ISREG(at.st_mode) || at.st_nlink != 1 || at.st_ino != change.replaced))
            return change.to.string() + " is not the picture the set put there";
        return std::nullopt;
    }
    std::optional<std::string> notItsOwn(bool undoing) const {
        for (const auto& change : changes(undoing))
            if (auto why = notItsOwn(change)) return why;
        return std::nullopt;
    }
    // Puts back what was at `path` before and removes what is left of this write (`undoing`), or
    // removes the second name of the file before once the set is in place; then lets go of the files.
    void settle(bool undoing) {
        for (const auto& change : changes(undoing)) {
            if (change.to.empty()) ::unlink(change.name.c_str());
            else ::rename(change.name.c_str(), change.to.c_str());
        }
        close();
    }
    void close() {
        for (int* file : {&partialFile, &keptFile})
            if (*file >= 0) ::close(std::exchange(*file, -1));
    }
};

// Why putting the set's pictures back (`undoing`) or finishing them would touch another file than
// the set's own, if it would: then no file of it is touched.
std::optional<std::string> notTheSetsOwn(const std::vector<StagedPicture>& pictures, bool undoing) {
    for (const auto& picture : pictures)
        if (auto why = picture.notItsOwn(undoing)) return why;
    return std::nullopt;
}

void sayLeft(const fs::path& landing, const std::string& why) {
    core::log(core::LogLevel::warning,
              "PictureFileWriter:: " + landing.string() + " and the files it names are left as they are: " + why);
}
}  // namespace

// A set of pictures written to their temporary files, waiting to be put in place.
struct PictureFileWriter::StagedSet {
    std::deque<Job> jobs;
    std::vector<StagedPicture> staged;
    core::Result<bool> written = true;
    std::filesystem::path landing;  // while the set is put in place
    int landingFile = -1;           // held locked: a start meanwhile leaves the set to this run
    std::filesystem::path lockedElsewhere;  // the picture another process held locked at the last try
    std::shared_ptr<const RowStore> storeHeldElsewhere;  // the row's store another process held then

    bool heldElsewhere() const { return !lockedElsewhere.empty() || storeHeldElsewhere; }

    // Records on disk what putting the set in place changes, before anything changes, so that the
    // next start can finish or undo the whole set should the process end in the middle.
    core::Result<bool> beginLanding(const fs::path& path) {
        std::vector<LandingEntry> entries;
        for (const auto& picture : staged) entries.push_back(picture.landingEntry());
        auto written = writeDurably(path, path, landingText(entries));
        if (!written) return core::Error{written.error()};
        landingFile = written.value();
        landing = path;
        syncFolder(path.parent_path());
        return true;
    }
    void endLanding() {
        if (landing.empty()) return;
        if (::unlink(landing.c_str()) != 0)
            core::log(core::LogLevel::warning, "PictureFileWriter:: cannot remove " + landing.string() + ": " +
                                                   std::strerror(errno));
        leaveLanding();
    }
    // Lets go of the landing, which stays on disk.
    void leaveLanding() {
        if (landingFile >= 0) ::close(std::exchange(landingFile, -1));
        landing.clear();
    }
};

std::deque<PictureFileWriter::Job> PictureFileWriter::claimSet(const std::vector<PictureFile>& pictures,
                                                                const std::string& operation) {
    std::deque<Job> jobs;
    for (const auto& picture : pictures)
        jobs.push_back(Job{claim(picture.path), picture.picture, picture.size, picture.path, operation, nullptr});
    return jobs;
}

std::shared_ptr<PictureFileWriter::StagedSet> PictureFileWriter::stage(std::deque<Job> jobs,
                                                                       const std::vector<Encoded>& encoded) const {
    auto set = std::make_shared<StagedSet>();
    set->jobs = std::move(jobs);
    set->written = [&]() -> core::Result<bool> {
        for (std::size_t i = 0; i < set->jobs.size(); ++i) {
            const Job& job = set->jobs[i];
            if (!encoded[i]) return core::Error{job.path.string() + ": " + encoded[i].error()};
            set->staged.push_back({job.path, partialPath(job.path, job.ticket), {}});
            auto written = writeDurably(set->staged.back().partial, job.path, encoded[i].value());
            if (!written) return core::Error{written.error()};
            auto& staged = set->staged.back();
            staged.partialFile = written.value();
            struct stat status {};
            if (::fstat(staged.partialFile, &status) == 0) staged.written = status.st_ino;
        }
        return true;
    }();
    return set;
}

std::optional<core::Result<bool>> PictureFileWriter::commit(StagedSet& set, const RowSave& andThen,
                                                            const std::shared_ptr<RowStore>& rowStore,
                                                            WhenLocked whenLocked) {
    // A later write of one of the files that already landed (or a removal) makes the set moot.
    const bool superseded = [&] {
        std::lock_guard lock(mutex_);
        return std::any_of(set.jobs.begin(), set.jobs.end(),
                           [&](const Job& job) { return paths_[job.path].landed > job.ticket; });
    }();
    const auto step = [this](const fs::path& file) {
        if (stepOfPuttingASetInPlace_) stepOfPuttingASetInPlace_(file);
    };
    set.lockedElsewhere.clear();
    set.storeHeldElsewhere.reset();
    const auto outcome = [&]() -> core::Result<bool> {
        if (!set.written) return set.written;
        if (superseded) return false;
        for (auto& picture : set.staged) {
            auto locked = picture.lock();
            if (!locked) return locked;
            if (!locked.value()) {
                set.lockedElsewhere = picture.path;
                return core::Error{picture.cannotKeep("another program holds it locked")};
            }
        }
        if (rowStore) {
            auto taken = rowStore->take();
            if (!taken) return taken;
            if (!taken.value()) {
                set.storeHeldElsewhere = rowStore;
                return core::Error{rowStore->heldElsewhere()};
            }
        }
        for (std::size_t i = 0; i < set.staged.size(); ++i) {
            auto& picture = set.staged[i];
            if (auto kept = picture.keep(partialPath(picture.path, set.jobs[i].ticket, "-kept")); !kept) return kept;
        }
        if (!set.staged.empty()) {
            const fs::path folder = set.staged.front().path.parent_path();
            if (auto begun = set.beginLanding(landingPath(folder, set.jobs.front().ticket)); !begun) return begun;
        }
        for (auto& picture : set.staged) {
            if (::rename(picture.partial.c_str(), picture.path.c_str()) != 0)
                return core::Error{"cannot move " + picture.partial.string() + " to " + picture.path.string() + ": " +
                                   std::strerror(errno)};
            picture.inPlace = true;
            step(picture.path);
        }
        auto saved = andThen ? andThen(set.landing.filename().string()) : core::Result<bool>(true);
        if (saved) step({});
        return saved;
    }();
    if (rowStore) rowStore->letGo();
    if (set.heldElsewhere() && whenLocked == WhenLocked::waits) {
        // Nothing moved yet: the set stays as it was written, its temporary files locked.
        for (auto& picture : set.staged) picture.unlock();
        return std::nullopt;
    }
    const bool landed = outcome.ok() && !superseded;
    std::lock_guard lock(mutex_);
    if (const auto why = notTheSetsOwn(set.staged, !landed)) {
        // Another program changed the set's files meanwhile: its landing stays for the next start.
        sayLeft(set.landing.empty() ? set.staged.front().path : set.landing, *why);
        for (auto& picture : set.staged) picture.close();
        set.leaveLanding();
    } else {
        for (auto it = set.staged.rbegin(); it != set.staged.rend(); ++it) {
            it->settle(!landed);
            if (!landed && it->inPlace) step(it->path);  // the file before it is back, or none is there as before
        }
        set.endLanding();
    }
    for (const auto& job : set.jobs) {
        if (landed) {
            paths_[job.path].landed = job.ticket;
            core::log(job.operation + " Write Successfull at " + job.path.string());
        }
        settle(job.path);
    }
    return outcome;
}

namespace {
// Why the pictures cannot be written as a set, if they cannot: each needs a picture and a file,
// and a set's landing names its files within one folder.
std::optional<std::string> notASet(const std::vector<PictureFileWriter::PictureFile>& pictures) {
    if (pictures.empty()) return "a set holds at least one picture";
    for (const auto& picture : pictures) {
        if (!picture.picture || picture.path.empty()) return "a picture of the set has no picture or no file";
        if (picture.path.parent_path() != pictures.front().path.parent_path())
            return "the pictures of a set are in one folder";
    }
    return std::nullopt;
}
}  // namespace

core::Result<bool> PictureFileWriter::writeTogether(const std::vector<PictureFile>& pictures, const std::string& operation,
                                                    const RowSave& andThen, const std::shared_ptr<RowStore>& rowStore) {
    if (const auto why = notASet(pictures)) return core::Error{*why};
    flush();
    auto jobs = claimSet(pictures, operation);
    const auto encoded = encodeAll(jobs);
    const auto set = stage(std::move(jobs), encoded);
    return *commit(*set, andThen, rowStore, WhenLocked::fails);
}

void PictureFileWriter::writeTogetherInBackground(const std::vector<PictureFile>& pictures, std::string operation,
                                                  RowSave andThen, std::shared_ptr<RowStore> rowStore,
                                                  Completion done) {
    if (const auto why = notASet(pictures)) return deliver(done, core::Error{*why});
    auto jobs = claimSet(pictures, operation);
    auto drawn = drawAll(jobs);
    queueSet([this, jobs = std::move(jobs), drawn = std::move(drawn)]() mutable {
        return stage(std::move(jobs), encodeDrawn(drawn));
    }, std::move(andThen), std::move(rowStore), std::move(done));
}

void PictureFileWriter::saveRowInBackground(RowSave save, std::shared_ptr<RowStore> rowStore, Completion done) {
    queueSet([] { return std::make_shared<StagedSet>(); }, std::move(save), std::move(rowStore), std::move(done));
}

template <class Staging>
void PictureFileWriter::queueSet(Staging staging, RowSave andThen, std::shared_ptr<RowStore> rowStore,
                                 Completion done) {
    {
        std::lock_guard lock(mutex_);
        ++setsOnTheirWay_;
    }
    setsQueue_.async([this, staging = std::move(staging), andThen = std::move(andThen), rowStore = std::move(rowStore),
                      done = std::move(done)]() mutable {
        auto set = staging();
        {
            std::lock_guard lock(mutex_);
            stagedSets_.push_back({std::move(set), std::move(andThen), std::move(rowStore), std::move(done)});
        }
        core::DispatchQueue::main().async([this] { commitStagedSets(WhenLocked::waits); });
    });
}

void PictureFileWriter::commitStagedSets(WhenLocked whenLocked) {
    for (;;) {
        SetToCommit next;
        {
            std::lock_guard lock(mutex_);
            if (stagedSets_.empty()) return;
            // A set waiting for a lock holds back the sets after it, which may write the same files.
            if (whenLocked == WhenLocked::waits && stagedSets_.front().set == setWaitingForLock_) return;
            next = std::move(stagedSets_.front());
            stagedSets_.pop_front();
        }
        if (next.set == setWaitingForLock_) setWaitingForLock_.reset();
        auto outcome = commit(*next.set, next.andThen, next.rowStore, whenLocked);
        if (!outcome) {
            waitForLock(next.set);
            std::lock_guard lock(mutex_);
            stagedSets_.push_front(std::move(next));
            return;
        }
        {
            std::lock_guard lock(mutex_);
            --setsOnTheirWay_;
        }
        if (next.done) next.done(*outcome);
    }
}

void PictureFileWriter::waitForLock(const std::shared_ptr<StagedSet>& set) {
    setWaitingForLock_ = set;
    lockQueue_.async([this, file = set->lockedElsewhere, store = set->storeHeldElsewhere,
                      waiting = std::weak_ptr(set)] {
        // Taken as soon as the other process lets go, and let go again at once: the set's own try
        // on the main queue takes it for good.
        if (store) store->waitUntilFree();
        else if (const auto opened = core::openOwnFile(file, O_RDONLY)) {
            while (::flock(*opened, LOCK_EX) != 0 && errno == EINTR) {
            }
            ::close(*opened);
        }
        core::DispatchQueue::main().async([this, waiting] {
            const auto set = waiting.lock();
            if (!set || set != setWaitingForLock_) return;  // settled meanwhile by `flushSets`
            setWaitingForLock_.reset();
            commitStagedSets(WhenLocked::waits);
        });
    });
}

void PictureFileWriter::flushSets() {
    if (!core::isMainThread()) core::fatal("PictureFileWriter::flushSets runs on the main thread");
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (setsOnTheirWay_ == 0) return;
        }
        setsQueue_.sync([] {});
        commitStagedSets(WhenLocked::fails);
    }
}

void PictureFileWriter::settleSetsLeftByEndedRuns(const fs::path& folder,
                                                  const std::function<bool(const std::string&)>& recorded) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path landing = it->path();
        const std::string name = landing.filename().string();
        if (!isLandingName(name) || name.find(run_) != std::string::npos) continue;
        const auto opened = core::openOwnFile(landing, O_RDONLY);
        if (!opened) continue;
        const int fd = *opened;
        struct stat status {};
        // A running writer holds its landing locked; one gone meanwhile was settled by another start.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &status) == 0 && status.st_nlink > 0) {
            const auto entries = readLanding(landing);
            const auto why = entries ? notOneSet(name, entries.value()) : std::optional(entries.error());
            std::vector<StagedPicture> pictures;
            if (!why)
                for (const auto& entry : entries.value()) pictures.push_back(StagedPicture::fromLanding(folder, entry));
            const bool keep = !why && recorded(name);
            const auto notOwn = why ? why : notTheSetsOwn(pictures, !keep);
            if (notOwn) {
                sayLeft(landing, *notOwn);
            } else {
                for (auto picture = pictures.rbegin(); picture != pictures.rend(); ++picture) picture->settle(!keep);
                ::unlink(landing.c_str());
                core::log(std::string("PictureFileWriter:: ") +
                          (keep ? "kept the pictures of a set an ended run put in place with its row ("
                                : "put back the pictures an ended run was replacing as a set (") +
                          landing.string() + ")");
            }
        }
        ::close(fd);
    }
}

void PictureFileWriter::onEachStepOfPuttingASetInPlace(std::function<void(const fs::path&)> step) {
    stepOfPuttingASetInPlace_ = std::move(step);
}

core::Result<bool> PictureFileWriter::remove(const fs::path& path) {
    std::lock_guard lock(mutex_);
    const std::uint64_t ticket = ++lastTicket_;
    if (auto it = paths_.find(path); it != paths_.end()) it->second.landed = ticket;
    std::error_code ec;
    const bool removed = fs::remove(path, ec);
    if (ec) return core::Error{"cannot remove " + path.string() + ": " + ec.message()};
    return removed;
}

void PictureFileWriter::flush() {
    if (!core::isMainThread()) core::fatal("PictureFileWriter::flush runs on the main thread");
    encodeWaitingJobs();
    queue_.sync([] {});
}

}  // namespace pellix
