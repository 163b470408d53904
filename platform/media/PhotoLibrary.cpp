/*
 * Presents a folder tree of media files as a photo library: it lists them, resolves identifiers
 * and typed paths, and adds PNG files to albums. Listing, lookup and relative typed paths start
 * from the browsed folder, one setting for the whole process that falls back to the pictures
 * folder; albums and saves use the pictures folder whatever is browsed. An identifier is a path
 * relative to the folder listed, so it means the same file only while that folder is browsed.
 */
#include "platform/media/PhotoLibrary.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/Files.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/Uuid.hpp"

namespace pellix::media {

namespace fs = std::filesystem;

namespace {
// Bytes are compared as unsigned: where char is signed, the bytes of "é" would be negative, fall
// below 0x20 and be refused as control characters.
bool isSafeFolderName(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

// Pads to at least four digits: 7 gives IMG_0007.png, 12345 gives IMG_12345.png. Even a number of
// 20 digits fits the buffer.
std::string numberedName(std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04zu.png", number);
    return name;
}
// An empty name counts as hidden, so fetchAsset refuses an identifier that ends in "/", whose last
// path part is empty.
bool isHidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.empty() || name.front() == '.';
}

bool admits(MediaFilter filter, MediaType type) {
    if (type == MediaType::unknown) return false;
    // For videos the left comparison is false, so the type must not be image; with unknown already
    // ruled out, that leaves video.
    return filter == MediaFilter::any || (filter == MediaFilter::images) == (type == MediaType::image);
}
}  // namespace

namespace photo_library {
std::optional<fs::path>& browsed() {
    static std::optional<fs::path> folder;
    return folder;
}
}  // namespace photo_library

void PhotoLibrary::setBrowsedFolder(std::optional<fs::path> folder) { photo_library::browsed() = std::move(folder); }

fs::path PhotoLibrary::browsedFolder() { return photo_library::browsed() ? *photo_library::browsed() : core::Paths::pictures(); }

core::Result<std::vector<MediaAsset>> PhotoLibrary::fetchAssets(MediaFilter filter) {
    return fetchAssets(browsedFolder(), filter);
}

core::Result<std::vector<MediaAsset>> PhotoLibrary::fetchAssets(const fs::path& library, MediaFilter filter) {
    std::error_code ec;
    // The library folder itself must open: a walk that skips refused folders would pass it by silently.
    fs::directory_iterator probe(library, ec);
    if (ec) return core::Error{"cannot read the photo library " + library.string() + ": " + ec.message()};
    fs::recursive_directory_iterator it(library, fs::directory_options::skip_permission_denied, ec);
    if (ec) return core::Error{"cannot read the photo library " + library.string() + ": " + ec.message()};
    struct Found {
        MediaAsset asset;
        fs::file_time_type time;
    };
    std::vector<Found> found;
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) return core::Error{"cannot read the photo library " + library.string() + ": " + ec.message()};
        const fs::path& path = it->path();
        if (isHidden(path)) {
            // Without this the walk would still enter a hidden folder and list, say,
            // ".cache/a.jpg", whose own name is not hidden.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        // Links are not followed: the library shows its own files only.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const MediaType type = mediaTypeOfFile(path.filename().string());
        if (!admits(filter, type)) continue;
        const auto time = it->last_write_time(ec);
        found.push_back({{fs::relative(path, library, ec).generic_string(), path, type}, time});
    }
    // Files with equal times are ordered by identifier, so the result does not depend on the order
    // in which the file system lists them.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.time != b.time ? a.time < b.time : a.asset.localIdentifier < b.asset.localIdentifier;
    });
    std::vector<MediaAsset> assets;
    assets.reserve(found.size());
    for (auto& f : found) assets.push_back(std::move(f.asset));
    return assets;
}

core::Result<fs::path> PhotoLibrary::typedFolder(const std::string& typed) {
    if (typed.empty()) return core::Error{"Type the path of a folder."};
    fs::path folder;
    // For "~" alone the minimum keeps substr inside the string and leaves an empty rest; "~/pics"
    // leaves "pics". A name such as "~ann" is taken as an ordinary relative path.
    if (typed == "~" || typed.starts_with("~/"))
        folder = core::Paths::home() / typed.substr(std::min<std::size_t>(typed.size(), 2));
    else
        folder = browsedFolder() / typed;  // an absolute path replaces the browsed folder
    // ".." is resolved in the text alone, without looking at links: "/a/link/.." becomes "/a/",
    // and the next step drops the slash.
    folder = folder.lexically_normal();
    // "/a/b/" names the folder "/a/b".
    if (folder.filename().empty() && folder.has_relative_path()) folder = folder.parent_path();
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    // Tested before ec, which a missing path may set as well; the user would then get the less
    // precise message.
    if (status.type() == fs::file_type::not_found) return core::Error{"There is no folder at " + folder.string()};
    if (ec) return core::Error{folder.string() + " cannot be read: " + ec.message()};
    if (status.type() != fs::file_type::directory) return core::Error{folder.string() + " is not a folder"};
    return folder;
}

std::optional<MediaAsset> PhotoLibrary::fetchAsset(const std::string& localIdentifier) {
    const fs::path relative(localIdentifier);
    if (localIdentifier.empty() || relative.is_absolute()) return std::nullopt;
    // Each part is checked, not just the start, so "a/../../b.jpg" is refused; hidden parts are
    // refused because listings leave them out too.
    for (const auto& part : relative) {
        if (part == ".." || part == "." || isHidden(part)) return std::nullopt;
    }
    const fs::path file = browsedFolder() / relative;
    std::error_code ec;
    // symlink_status looks at the last name itself, so a link to a picture is refused here as it
    // is in listings.
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) return std::nullopt;
    const MediaType type = mediaTypeOfFile(file.filename().string());
    if (type == MediaType::unknown) return std::nullopt;
    return MediaAsset{relative.generic_string(), file, type};
}

core::Result<fs::path> PhotoLibrary::albumFolder(const std::string& album) {
    if (!isSafeFolderName(album)) return core::Error{"not a usable album name: \"" + album + "\""};
    const fs::path folder = core::Paths::pictures() / album;
    std::error_code ec;
    // A folder that already exists is no error, so each save can go through here.
    fs::create_directories(folder, ec);
    if (ec) return core::Error{"cannot make the album " + folder.string() + ": " + ec.message()};
    return folder;
}

core::Result<fs::path> PhotoLibrary::save(const img::Image& image, const std::string& album) {
    auto folder = albumFolder(album);
    if (!folder) return folder;
    auto png = image.encodePNG();
    if (!png) return core::Error{png.error()};
    std::error_code ec;
    // Numbers follow on from what the album holds; a taken one is skipped below.
    std::size_t number = 1 + static_cast<std::size_t>(std::distance(fs::directory_iterator(folder.value(), ec), {}));
    // The partial file lies in the album itself because a hard link cannot cross file systems; its
    // leading dot keeps it out of listings while it is there.
    const fs::path partial = folder.value() / (core::makeUuidString().insert(0, 1, '.') + ".partial");
    const std::string_view bytes(reinterpret_cast<const char*>(png.value().data()), png.value().size());
    if (auto written = core::writeFileAtomically(partial, bytes, core::Links::refused); !written)
        return core::Error{"cannot write into the album " + folder.value().string() + ": " + written.error()};
    // A hard link claims a free name or fails, so a picture saved at the same moment elsewhere survives.
    for (;; ++number) {
        // With only IMG_0001.png and IMG_0003.png in the album the count starts at 3, finds that
        // name taken and settles on 4.
        const fs::path target = folder.value() / numberedName(number);
        if (::link(partial.c_str(), target.c_str()) == 0) {
            // Both names now refer to the same data, so removing the partial one leaves the
            // picture under its number.
            fs::remove(partial, ec);
            return target;
        }
        if (errno != EEXIST) {
            // The reason is read before the partial file is removed, as that call may change
            // errno.
            const std::string reason = std::strerror(errno);
            fs::remove(partial, ec);
            return core::Error{"cannot add " + target.string() + ": " + reason};
        }
    }
}

}  // namespace pellix::media
