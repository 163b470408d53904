#include "platform/media/PhotoLibrary.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/core/Paths.hpp"
#include "platform/core/Uuid.hpp"

namespace pellix::media {

namespace fs = std::filesystem;

namespace {
bool isSafeFolderName(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

std::string numberedName(std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04zu.png", number);
    return name;
}
}  // namespace

core::Result<fs::path> PhotoLibrary::albumFolder(const std::string& album) {
    if (!isSafeFolderName(album)) return core::Error{"not a usable album name: \"" + album + "\""};
    const fs::path folder = core::Paths::pictures() / album;
    std::error_code ec;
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
    const fs::path partial = folder.value() / (core::makeUuidString().insert(0, 1, '.') + ".partial");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.value().data()), static_cast<std::streamsize>(png.value().size()));
        out.flush();
        if (!out) {
            fs::remove(partial, ec);
            return core::Error{"cannot write into the album " + folder.value().string()};
        }
    }
    // A hard link claims a free name or fails, so a picture saved at the same moment elsewhere survives.
    for (;; ++number) {
        const fs::path target = folder.value() / numberedName(number);
        if (::link(partial.c_str(), target.c_str()) == 0) {
            fs::remove(partial, ec);
            return target;
        }
        if (errno != EEXIST) {
            const std::string reason = std::strerror(errno);
            fs::remove(partial, ec);
            return core::Error{"cannot add " + target.string() + ": " + reason};
        }
    }
}

}  // namespace pellix::media
