#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

#include <nlohmann/json.hpp>

#include "platform/core/Result.hpp"

namespace pellix::core {

// Whether a symbolic link at a file's name is followed. The files of the app's own folders are
// taken as what is at their names (`refused`), so that a link planted there never carries a read
// or a write elsewhere; a file the user or the system names may be a link to the file meant.
enum class Links { followed, refused };

// Opens a file of the app's own folders as the file at its name, never what that leads to: the
// open never waits (a FIFO with no writer would hold it), never follows a symbolic link there, and
// keeps only a regular file; one opened to be written must have no other name, whose file
// elsewhere the write would change. `flags` give the access (O_RDONLY, O_WRONLY | O_APPEND,
// O_RDWR | O_CREAT...); O_TRUNC empties the file only once it is found to be such a file. The open
// file, or why not ("<path> is not a regular file: ...", or the system's words).
Result<int> openOwnFile(const std::filesystem::path& path, int flags, mode_t mode = 0666);
// The size of the regular file with one name at `path` itself, a link not followed; none for
// anything else, or nothing.
std::optional<std::uint64_t> ownFileSize(const std::filesystem::path& path);

// Whether anything is at `path` itself: a link to nowhere counts, and so does what cannot be looked
// at, so that a caller never takes such a name for free.
bool isThere(const std::filesystem::path& path);
// The bytes of a regular file that holds at most `maximumBytes`, read without ever waiting: a
// FIFO, a device or a folder is refused before a byte is read, and a file that holds more is
// refused once the cap is passed, whatever size it states ("/proc" files state none).
// A link at `path` is followed, or refused as openOwnFile refuses it (`links`), for each read below.
Result<std::string> readRegularFile(const std::filesystem::path& path, std::uint64_t maximumBytes,
                                    Links links = Links::followed);
// The first bytes of a regular file, at most `count` of them (fewer when the file is shorter), read
// as readRegularFile reads: a FIFO, a device or a folder is refused before a byte is read.
Result<std::string> readRegularFileStart(const std::filesystem::path& path, std::uint64_t count,
                                         Links links = Links::followed);
// The whole of a regular file, as readRegularFile reads it; none when it cannot be read.
std::optional<std::string> readTextFile(const std::filesystem::path& path, Links links = Links::followed);
// A file holding one JSON object; an error says whether it was unreadable or not an object.
Result<nlohmann::json> readJsonObject(const std::filesystem::path& path, Links links = Links::followed);
// Where a write to `path` lands: a symbolic link is followed to the file it names (which may not
// exist yet). An error when that exists and is not a regular file (a FIFO, a device, a folder),
// which a write must never replace.
Result<std::filesystem::path> writeTarget(const std::filesystem::path& path);
// Whether a file can be written at `path`, found out by making (and removing) a temporary file
// beside its target, so that a long job learns before it starts that its result would be lost;
// the target, or why not in the system's words ("Read-only file system", "Permission denied").
// Like a write, it makes the folder of `path` when missing.
Result<std::filesystem::path> checkWritable(const std::filesystem::path& path);
// Writes bytes beside the target under a name no other writer uses, then renames, so readers see
// the old or the new file, never half; a failed write leaves no temporary file behind and says
// why in the system's words ("No space left on device"). Written through a symbolic link; the
// folder of `path` is made when missing, but never the folder a link points into. With links
// `refused` (a file of the app's own folders) a link at `path` is replaced by the file, and what
// it names stays as it was.
Result<bool> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                 Links links = Links::followed);
// Files written as one: each is written under a name no other writer uses beside the file it is
// to replace, and all are moved into place together once every one was written. Until then, and
// for good when the writer gives up, the files they would replace stay as they were and no new
// file appears.
class StagedFiles {
public:
    // A link at a file's name is written through, or replaced (`refused`), as writeFileAtomically does.
    explicit StagedFiles(Links links = Links::followed) : links_(links) {}
    ~StagedFiles() { discard(); }
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Writes the bytes that are to become `path`, as writeFileAtomically does up to its rename.
    Result<bool> write(const std::filesystem::path& path, std::string_view bytes);
    // Moves every file written into place, in the order they were written, each by a rename
    // within its folder. Should one fail, those moved before it stay moved and the rest go.
    Result<bool> commit();
    // The same, but only where no file is: a file there before, or put there meanwhile by another
    // writer, stays as it is and the file written for its place goes. False when any stayed.
    Result<bool> commitWhereAbsent();
    // Removes every file written and not moved into place.
    void discard();

private:
    Result<bool> moveIntoPlace(bool replacing);

    const Links links_;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> written_;  // as written, its target
};

// Removes from `folder` what writes of processes that no longer run left there (a kill in the
// middle of a write): files named as the writes above name theirs, "<file>.<process id>-<n>.partial",
// whose <file> `isTarget` accepts. Those of a running process, this one's too, stay. Answers the
// files removed.
std::vector<std::filesystem::path> removeStalePartials(const std::filesystem::path& folder,
                                                       const std::function<bool(const std::string&)>& isTarget);

// A folder only this user may enter: made when missing, and closed to others (0700) whatever the
// umask or an earlier run left; an error when the path is a link or something else, or another
// user's.
Result<std::filesystem::path> makePrivateFolder(const std::filesystem::path& folder);
// Keeps a file that cannot be read beside itself as "<name>.damaged-<id><extension>", so that a
// fresh one may take its place without losing it; the kept copy's path, or why it could not move.
Result<std::filesystem::path> moveAside(const std::filesystem::path& file);

}  // namespace pellix::core
