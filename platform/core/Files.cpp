#include "platform/core/Files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/core/JsonNesting.hpp"
#include "platform/core/ProcessIds.hpp"
#include "platform/core/Uuid.hpp"

namespace pellix::core {
namespace fs = std::filesystem;

namespace {
std::string byteCount(std::uint64_t bytes) {
    constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
    return bytes % mebibyte == 0 && bytes > 0 ? std::to_string(bytes / mebibyte) + " MiB" : std::to_string(bytes) + " bytes";
}
}  // namespace

namespace {
// Why what `info` describes, at `path`, is not a regular file.
Error notRegular(const fs::path& path, const struct stat& info) {
    const auto kind = S_ISLNK(info.st_mode)                           ? "a symbolic link"
                      : S_ISFIFO(info.st_mode)                        ? "a FIFO"
                      : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                      : S_ISDIR(info.st_mode)                         ? "a folder"
                                                                      : "a socket";
    return Error{path.string() + " is not a regular file: it is " + kind};
}
}  // namespace

Result<int> openOwnFile(const fs::path& path, int flags, mode_t mode) {
    const int fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    struct stat info{};
    if (fd < 0) {
        // A link says ELOOP, a FIFO with no reader ENXIO, a folder opened to be written EISDIR.
        const int error = errno;
        if (error != ENOENT && ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return notRegular(path, info);
        return Error{"cannot open " + path.string() + ": " + std::strerror(error)};
    }
    const bool writes = (flags & O_ACCMODE) != O_RDONLY;
    std::optional<Error> refused;
    if (::fstat(fd, &info) != 0) refused = Error{"cannot open " + path.string() + ": " + std::strerror(errno)};
    else if (!S_ISREG(info.st_mode)) refused = notRegular(path, info);
    else if (writes && info.st_nlink != 1)
        refused = Error{path.string() + " is not a file of its own: it has " + std::to_string(info.st_nlink) + " names"};
    else if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0)
        refused = Error{"cannot empty " + path.string() + ": " + std::strerror(errno)};
    if (!refused) return fd;
    ::close(fd);
    return *refused;
}

std::optional<std::uint64_t> ownFileSize(const fs::path& path) {
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) return std::nullopt;
    return std::uint64_t(info.st_size);
}

namespace {
// Opened without waiting (a FIFO with no writer would hold the open itself), and kept only when
// fstat says it is a regular file; its size in `size`. A link at the name is followed or refused.
Result<int> openRegularFile(const fs::path& path, std::uint64_t& size, Links links) {
    int fd = -1;
    if (links == Links::refused) {
        const auto own = openOwnFile(path, O_RDONLY);
        if (!own) return own;
        fd = *own;
    } else if (fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd < 0) {
        return Error{"cannot read " + path.string() + ": " + std::strerror(errno)};
    }
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Error{path.string() + " is not a regular file"};
    }
    size = std::uint64_t(info.st_size);
    return fd;
}

// Appends what the file gives to `bytes` until its end, or until `bytes` holds `limit` bytes and
// one more byte was there (`overLimit`). Closes the file.
Result<bool> readUpTo(int fd, const fs::path& path, std::uint64_t limit, std::string& bytes, bool& overLimit) {
    overLimit = false;
    char chunk[1 << 16];
    for (;;) {
        const std::uint64_t room = limit - bytes.size();
        const auto n = ::read(fd, chunk, std::size_t(std::min<std::uint64_t>(sizeof chunk, room == 0 ? 1 : room)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return Error{"cannot read " + path.string() + ": " + std::strerror(error)};
        }
        if (n == 0) break;
        if (room == 0) {
            overLimit = true;
            break;
        }
        bytes.append(chunk, std::size_t(n));
    }
    ::close(fd);
    return true;
}
}  // namespace

Result<std::string> readRegularFile(const fs::path& path, std::uint64_t maximumBytes, Links links) {
    std::uint64_t size = 0;
    const auto fd = openRegularFile(path, size, links);
    if (!fd) return Error{fd.error()};
    const auto tooLarge = [&] { return Error{path.string() + " is larger than " + byteCount(maximumBytes)}; };
    if (size > maximumBytes) {
        ::close(*fd);
        return tooLarge();
    }
    std::string bytes;
    bool overLimit = false;
    if (auto read = readUpTo(*fd, path, maximumBytes, bytes, overLimit); !read) return Error{read.error()};
    if (overLimit) return tooLarge();
    return bytes;
}

bool isThere(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

Result<std::string> readRegularFileStart(const fs::path& path, std::uint64_t count, Links links) {
    std::uint64_t size = 0;
    const auto fd = openRegularFile(path, size, links);
    if (!fd) return Error{fd.error()};
    std::string bytes;
    bool overLimit = false;
    if (auto read = readUpTo(*fd, path, count, bytes, overLimit); !read) return Error{read.error()};
    return bytes;
}

std::optional<std::string> readTextFile(const fs::path& path, Links links) {
    auto bytes = readRegularFile(path, UINT64_MAX, links);
    if (!bytes) return std::nullopt;
    return std::move(bytes).value();
}

Result<nlohmann::json> readJsonObject(const fs::path& path, Links links) {
    const auto text = readRegularFile(path, UINT64_MAX, links);
    if (!text) return Error{text.error()};
    auto json = parseJsonText(*text);
    if (!json) return Error{path.string() + " is refused: " + json.error()};
    if (!json->is_object()) return Error{path.string() + " is not a JSON object"};
    return json;
}

Result<fs::path> makePrivateFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Error{"cannot make " + folder.string() + ": " + std::strerror(errno)};
    // Opened without following a link, so that what is checked and closed is the folder itself.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return Error{folder.string() + " is not a folder: " + std::strerror(errno)};
    struct stat info{};
    const bool ours = ::fstat(descriptor, &info) == 0 && info.st_uid == ::geteuid();
    const bool closed = ours && ((info.st_mode & 07777) == 0700 || ::fchmod(descriptor, 0700) == 0);
    const int error = errno;
    ::close(descriptor);
    if (!ours) return Error{folder.string() + " is not a folder of this user's"};
    if (!closed) return Error{"cannot close " + folder.string() + " to other users: " + std::strerror(error)};
    return folder;
}

namespace {

// A new, empty file beside the target of a write to `path` under a name no other writer uses,
// open for writing. The folder of `path` is made when missing; the folder a symbolic link points
// into never is: a link to nowhere makes no folders where it points.
struct PartialFile {
    fs::path path;
    int fd = -1;
};
Result<PartialFile> createPartial(const fs::path& path, const fs::path& target) {
    static std::atomic<std::uint64_t> lastWrite{0};
    std::error_code ec;
    const fs::path folder = target.parent_path();
    if (!folder.empty() && target != path && !fs::is_directory(folder, ec))
        return Error{"cannot write " + path.string() + ": it links to " + target.string() +
                     ", in a folder that does not exist"};
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) return Error{"cannot make the folder " + folder.string() + ": " + ec.message()};
    PartialFile partial{target.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(++lastWrite) +
                        ".partial"};
    partial.fd = ::open(partial.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (partial.fd < 0) return Error{"cannot write " + target.string() + ": " + std::strerror(errno)};
    return partial;
}

}  // namespace

Result<fs::path> writeTarget(const fs::path& path) {
    // A symbolic link is written through: the file it names is replaced and the link stays.
    fs::path target = path;
    std::error_code ec;
    for (int links = 0; fs::is_symlink(fs::symlink_status(target, ec)); ++links) {
        if (links == 40) return Error{"cannot write " + path.string() + ": " + std::strerror(ELOOP)};
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) return Error{"cannot follow " + path.string() + ": " + ec.message()};
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    const auto status = fs::status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        return Error{"cannot write " + path.string() + ": it exists and is not a regular file"};
    return target;
}

Result<fs::path> checkWritable(const fs::path& path) {
    auto target = writeTarget(path);
    if (!target) return target;
    auto partial = createPartial(path, *target);
    if (!partial) return Error{partial.error()};
    ::close(partial->fd);
    std::error_code ec;
    fs::remove(partial->path, ec);
    return target;
}

namespace {
// Where a write of a file of the app's own folders lands: at its name, a link there replaced
// rather than followed; an error when a FIFO, a device or a folder is there.
Result<fs::path> ownWriteTarget(const fs::path& path) {
    struct stat info{};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return Error{"cannot write " + path.string() + ": it exists and is not a regular file"};
    return path;
}
}  // namespace

Result<bool> writeFileAtomically(const fs::path& path, std::string_view bytes, Links links) {
    StagedFiles file(links);
    if (auto written = file.write(path, bytes); !written) return written;
    return file.commit();
}

Result<bool> StagedFiles::write(const fs::path& path, std::string_view bytes) {
    const auto target = links_ == Links::refused ? ownWriteTarget(path) : writeTarget(path);
    if (!target) return Error{target.error()};
    auto partial = createPartial(path, *target);
    if (!partial) return Error{partial.error()};
    const auto fail = [&](const std::string& why) {
        std::error_code ec;
        fs::remove(partial->path, ec);
        return Error{"cannot write " + target->string() + ": " + why};
    };
    for (std::size_t written = 0; written < bytes.size();) {
        const auto n = ::write(partial->fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(partial->fd);
            return fail(std::strerror(error));
        }
        written += std::size_t(n);
    }
    if (::close(partial->fd) != 0) return fail(std::strerror(errno));
    written_.emplace_back(partial->path, *target);
    return true;
}

Result<bool> StagedFiles::commit() { return moveIntoPlace(true); }

Result<bool> StagedFiles::commitWhereAbsent() { return moveIntoPlace(false); }

Result<bool> StagedFiles::moveIntoPlace(bool replacing) {
    bool allMoved = true;
    for (auto it = written_.begin(); it != written_.end(); it = written_.erase(it)) {
        const int flags = replacing ? 0 : RENAME_NOREPLACE;
        if (::renameat2(AT_FDCWD, it->first.c_str(), AT_FDCWD, it->second.c_str(), flags) == 0) continue;
        if (!replacing && errno == EEXIST) {
            allMoved = false;
            std::error_code ec;
            fs::remove(it->first, ec);
            continue;
        }
        Error failed{"cannot write " + it->second.string() + ": " + std::strerror(errno)};
        discard();
        return failed;
    }
    return allMoved;
}

void StagedFiles::discard() {
    std::error_code ec;
    for (const auto& [partial, target] : written_) fs::remove(partial, ec);
    written_.clear();
}

namespace {
// The process that was writing a staged file, and the name of the file it was to replace, from the
// staged file's name; none for a name of another kind.
std::optional<std::pair<pid_t, std::string>> stagedBy(const std::string& name) {
    constexpr std::string_view suffix = ".partial";
    if (!name.ends_with(suffix)) return std::nullopt;
    const std::string_view stem = std::string_view(name).substr(0, name.size() - suffix.size());
    const auto dot = stem.rfind('.'), dash = stem.rfind('-');
    if (dot == std::string_view::npos || dash == std::string_view::npos || dash < dot) return std::nullopt;
    if (!processIdFrom(stem.substr(dash + 1))) return std::nullopt;  // the writer's count, from 1
    const auto pid = processIdFrom(stem.substr(dot + 1, dash - dot - 1));
    if (!pid) return std::nullopt;
    return std::pair(*pid, std::string(stem.substr(0, dot)));
}
}  // namespace

std::vector<fs::path> removeStalePartials(const fs::path& folder, const std::function<bool(const std::string&)>& isTarget) {
    std::vector<fs::path> removed;
    std::error_code ec;
    // A file named without a folder (the parent of "out.png") is in the current one.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto staged = stagedBy(it->path().filename().string());
        if (!staged || !isTarget(staged->second) || !processHasEnded(staged->first)) continue;
        // Only a file of this user's: another user's writes are theirs to clear.
        struct stat info{};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) continue;
        std::error_code removing;
        if (fs::remove(it->path(), removing)) removed.push_back(it->path());
    }
    return removed;
}

Result<fs::path> moveAside(const fs::path& file) {
    const std::string name = file.stem().string() + ".damaged-" + makeUuidString().substr(0, 8);
    const fs::path aside = file.parent_path() / (name + file.extension().string());
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) return Error{"cannot move " + file.string() + " aside: " + ec.message()};
    return aside;
}

}  // namespace pellix::core
