/*
 * Unpacks a zip archive in two passes: checkedEntries judges every entry before anything is
 * written, then unpackInto writes them to a staging folder inside the destination. Only when all
 * entries are written are the top-level names moved into place, so a half-unpacked entry does not
 * appear under its final name. Both passes walk the same open archive in the same order, which
 * pairs each entry with its checked record. Failures travel as a Stop, which also says whether the
 * disk or the archive was the cause.
 */
#include "content/ZipExtractor.hpp"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "platform/core/Files.hpp"
#include "platform/core/Uuid.hpp"

namespace pellix {
namespace fs = std::filesystem;
namespace zip_extractor {

// The zip format's records, at their largest: a name, an extra field and a comment hold at most
// 0xFFFF bytes each.
constexpr std::uint64_t kLongestField = 0xFFFF;
// The fixed part is 30 bytes, and the two variable fields bring the most to 30 + 2 · 65535 =
// 131100.
constexpr std::uint64_t kLocalHeader = 30 + 2 * kLongestField;       // name and extra field
constexpr std::uint64_t kDataDescriptor = 24;                        // with 64-bit sizes
// 46 + 3 · 65535 = 196651 bytes at most.
constexpr std::uint64_t kCentralHeader = 46 + 3 * kLongestField;     // name, extra field and comment
// 98 fixed bytes and the longest comment make 65633. These records occur once per archive, not
// once per entry.
constexpr std::uint64_t kEndRecords = 56 + 20 + 22 + kLongestField;  // 64-bit end, its locator, end with comment

// What the first pass learned about an entry. The second pass uses this instead of asking the
// archive again, so it works with the values that were checked.
struct Entry {
    std::string name;
    bool isFolder;
    std::uint64_t declaredBytes;
};

// Why an entry's name or kind may not be unpacked; empty when it may.
std::string refusal(const std::string& name, const unz_file_info64& info) {
    if (name.empty()) return "an entry has no name";
    if (name.front() == '/') return "the entry \"" + name + "\" is an absolute path";
    // Read as unsigned char, so bytes of UTF-8 names above 0x7f are not taken for control
    // characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '\\') return "the entry \"" + name + "\" has a character a path may not hold";
    std::size_t start = 0;
    // Walks the parts between slashes. "a/b/" gives "a", "b" and an empty last part, allowed
    // because it marks a folder. "a//b" gives an empty part before the end and is refused. `start`
    // may equal the size but not pass it, as substr requires.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part == "..") return "the entry \"" + name + "\" leads out of its folder";
        if (part.empty() && end != name.size()) return "the entry \"" + name + "\" has an empty part";
        start = end + 1;
    }
    // For entries made on Unix, the upper 16 bits of the external attributes hold the file mode. A
    // mode of 0120777 masked with 0170000 leaves 0120000, a symbolic link.
    constexpr unsigned long unixHost = 3, typeMask = 0170000, linkType = 0120000;
    if ((info.version >> 8) == unixHost && ((info.external_fa >> 16) & typeMask) == linkType)
        return "the entry \"" + name + "\" is a link";
    return {};
}

// Closes the archive on each way out of extractZip. unique_ptr does not call it for a null handle,
// so a failed open needs no special case.
struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

// Why an entry's declared sizes may not be unpacked under the rules; empty when they may.
std::string sizeRefusal(const std::string& name, const unz_file_info64& info, const ZipRules& rules) {
    if (info.uncompressed_size > rules.maximumEntryBytes)
        return "the entry \"" + name + "\" declares " + std::to_string(info.uncompressed_size) + " bytes, more than the " +
               std::to_string(rules.maximumEntryBytes) + " an entry may hold";
    // Multiplying instead of dividing also covers a compressed size of zero: any content declared
    // from zero bytes is refused without a division by zero. With a ratio of 100, 10 compressed
    // bytes may declare up to 1000.
    if (info.uncompressed_size > 0 && double(info.uncompressed_size) > rules.maximumRatio * double(info.compressed_size))
        return "the entry \"" + name + "\" would expand " + std::to_string(info.compressed_size) + " bytes to " +
               std::to_string(info.uncompressed_size) + ", more than " + std::to_string(int(rules.maximumRatio)) + " times";
    return {};
}

bool allowedName(const std::string& name, const ZipRules& rules) {
    // An empty list of names means no restriction. Otherwise the whole entry path must match, not
    // just its last part.
    return rules.onlyNames.empty() || std::find(rules.onlyNames.begin(), rules.onlyNames.end(), name) != rules.onlyNames.end();
}

core::Result<std::vector<Entry>> checkedEntries(unzFile zip, const fs::path& archive, const ZipRules& rules) {
    std::vector<Entry> entries;
    std::set<std::string> named;
    // The loop ends only at the end-of-list status. Any other status but OK is an error, so a
    // damaged list is not mistaken for a short one.
    for (int status = unzGoToFirstFile(zip); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(zip)) {
        if (status != UNZ_OK) return core::Error{archive.string() + " is damaged: its list of entries cannot be read"};
        unz_file_info64 info{};
        // A name of 4096 bytes or more is refused rather than cut, since a cut name could pass the
        // checks as something else.
        char name[4096];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name)
            return core::Error{archive.string() + " is damaged: an entry cannot be read"};
        // Built from the stored length, so a zero byte inside the name stays in the string, where
        // refusal finds it as a control character.
        const std::string entryName(name, info.size_filename);
        std::string why = refusal(entryName, info);
        // The checks run in turn and the first reason stands. A name is recorded as seen only once
        // it has passed the earlier ones.
        if (why.empty() && !allowedName(entryName, rules)) why = "it holds \"" + entryName + "\", which it may not";
        // A name that comes again would be written over what came before: which is the file?
        if (why.empty() && !named.insert(entryName).second) why = "it holds \"" + entryName + "\" more than once";
        if (why.empty()) why = sizeRefusal(entryName, info, rules);
        if (!why.empty()) return core::Error{archive.string() + " is refused: " + why};
        // back() needs a name that is not empty, which refusal has already ensured.
        entries.push_back({entryName, entryName.back() == '/', info.uncompressed_size});
    }
    return entries;
}

// Why unpacking stopped; `onDisk` when the folder it writes to was the cause (a full disk), not
// the archive.
struct Stop {
    // Empty means success: callers test this text, so every failure must supply one.
    std::string why;
    bool onDisk = false;
};

Stop diskStop(const std::string& what, const fs::path& path, const std::string& reason) {
    return {what + " " + path.string() + ": " + reason, true};
}

// Writes the current entry to the file, stopping once it holds more than `allowed` bytes (what it
// declared, which the caps were checked against); an error in the system's words.
Stop writeCurrent(unzFile zip, const fs::path& file, std::uint64_t allowed) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) return {"the entry cannot be opened"};
    // A new file of the unpacking's own folder: never one a link put there meanwhile leads to.
    const auto created = core::openOwnFile(file, O_WRONLY | O_CREAT | O_EXCL, 0644);
    // On success the stream owns the descriptor and fclose closes it. If fdopen fails, the
    // descriptor is still ours and is closed below.
    std::FILE* out = created ? ::fdopen(*created, "wb") : nullptr;
    if (!out) {
        // The reason is taken before close and unzCloseCurrentFile, either of which could change
        // errno.
        const std::string why = created ? std::strerror(errno) : created.error();
        if (created) ::close(*created);
        unzCloseCurrentFile(zip);
        return diskStop("cannot write", file, why);
    }
    Stop stop;
    char buffer[1 << 16];
    std::uint64_t written = 0;
    for (;;) {
        const int read = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (read < 0) {
            stop = {"the entry is damaged"};
            break;
        }
        if (read == 0) break;
        written += static_cast<std::uint64_t>(read);
        // Counted before the write, so no block that passes the limit reaches the file. With 100
        // bytes allowed, a first block of 150 stops here and nothing is written.
        if (written > allowed) {
            stop = {"the entry holds more than its " + std::to_string(allowed) + " allowed bytes"};
            break;
        }
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(read), out) != static_cast<std::size_t>(read)) {
            // errno may still be zero after a short write; EIO then gives the message a real error
            // text.
            stop = diskStop("cannot write", file, std::strerror(errno ? errno : EIO));
            break;
        }
    }
    // fclose writes out what is still buffered, so a full disk may show only here. It runs after a
    // failed loop too, but an earlier reason is kept.
    if (std::fclose(out) != 0 && stop.why.empty()) stop = diskStop("cannot write", file, std::strerror(errno));
    // minizip compares the checksum when the entry is closed after being read to its end, so this
    // result decides whether the content is good. After an early stop it is ignored.
    const int closed = unzCloseCurrentFile(zip);
    if (stop.why.empty() && closed == UNZ_CRCERROR) stop = {"the entry's checksum does not match its content"};
    else if (stop.why.empty() && closed != UNZ_OK) stop = {"the entry is damaged"};
    return stop;
}

Stop unpackInto(unzFile zip, const std::vector<Entry>& entries, const fs::path& staging, const fs::path& archive) {
    std::error_code ec;
    std::size_t index = 0;
    // The index advances in the loop header, so it stays in step with the archive even when a
    // folder entry skips the rest of the body.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip), ++index) {
        const fs::path target = staging / entries[index].name;
        // An archive may list "a/b.txt" without an entry for "a/", so a file's parent folders are
        // made as well.
        fs::create_directories(entries[index].isFolder ? target : target.parent_path(), ec);
        if (ec) return diskStop("cannot make", target.parent_path(), ec.message());
        if (entries[index].isFolder) continue;
        if (Stop stop = writeCurrent(zip, target, entries[index].declaredBytes); !stop.why.empty()) {
            stop.why = "unpacking \"" + entries[index].name + "\" of " + archive.string() + " failed: " + stop.why;
            return stop;
        }
    }
    return {};
}

// "a/b.txt" gives "a". Without a slash, find returns npos and substr keeps the whole name.
std::string topLevelName(const std::string& entry) { return entry.substr(0, entry.find('/')); }

}  // namespace zip_extractor

// An upper bound on the size of an archive that the rules could accept, so a download can be
// judged by length alone.
std::uint64_t ZipRules::largestArchiveBytes() const {
    using namespace zip_extractor;
    // Without a list of names the number of entries is open, so there is no limit to give.
    if (onlyNames.empty()) return UINT64_MAX;
    // compressBound is zlib's worst case for data that does not shrink. The headers add 131100 +
    // 24 + 196651 = 327775 bytes per entry.
    const std::uint64_t entry = compressBound(maximumEntryBytes) + kLocalHeader + kDataDescriptor + kCentralHeader;
    // Repeated names are refused, so the number of allowed names is also the most entries there
    // can be. For one name, the overhead beyond compressBound is 327775 + 65633 = 393408 bytes.
    return onlyNames.size() * entry + kEndRecords;
}

core::Result<std::vector<std::string>> extractZip(const fs::path& archive, const fs::path& folder, bool overwrite,
                                                  const ZipRules& rules, UnpackFailure* failure) {
    using namespace zip_extractor;
    // Failures leave through here, so `failure` is set together with the error. On success it is
    // not touched.
    const auto fail = [failure](const Stop& stop) {
        if (failure) *failure = stop.onDisk ? UnpackFailure::disk : UnpackFailure::archive;
        return core::Error{stop.why};
    };
    ZipHandle zip(unzOpen64(archive.c_str()));
    if (!zip) return fail({archive.string() + " is not a zip archive, or is cut short"});
    auto entries = checkedEntries(zip.get(), archive, rules);
    if (!entries) return fail({entries.error()});

    std::vector<std::string> names;
    std::set<std::string> seen;
    // Keeps each top-level name once, in order of first appearance: "a/x", "a/y" and "b" give "a"
    // and "b". These are the units that are moved and returned.
    for (const auto& entry : *entries)
        if (seen.insert(topLevelName(entry.name)).second) names.push_back(topLevelName(entry.name));
    // Tested for all names before staging is made, so a conflict on the last one leaves the folder
    // as it was.
    for (const auto& name : names)
        if (!overwrite && fs::exists(folder / name))
            return fail({(folder / name).string() + " already exists: it is not unpacked again"});

    std::error_code ec;
    // Staging lies inside the destination so that the moves are normally renames within one file
    // system, which need no copying. The new identifier keeps runs from sharing a staging folder.
    const fs::path staging = folder / (".unpacking-" + core::makeUuidString());
    fs::create_directories(staging, ec);
    if (ec) return fail(diskStop("cannot make", staging, ec.message()));
    Stop stop = unpackInto(zip.get(), *entries, staging, archive);
    for (const auto& name : names) {
        // A failed unpacking stops the loop before its first move, and a failed move stops it
        // before the next.
        if (!stop.why.empty()) break;
        // Removed first because a rename cannot replace a folder that has content. The rename sets
        // `ec` afresh, so its result is the one tested.
        if (overwrite) fs::remove_all(folder / name, ec);
        fs::rename(staging / name, folder / name, ec);
        if (ec) stop = {"cannot move " + name + " into " + folder.string() + ": " + ec.message(), true};
    }
    // Runs after success and failure alike, before the outcome is looked at, so the staging folder
    // is cleared either way. Its own error does not change the result.
    fs::remove_all(staging, ec);
    if (!stop.why.empty()) return fail(stop);
    return names;
}

}  // namespace pellix
