#include "content/UnZipper.hpp"

#include "content/ContentServer.hpp"
#include "content/RemoteName.hpp"
#include "content/ZipExtractor.hpp"
#include "platform/cloud/LocationAllowList.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Paths.hpp"

namespace pellix {
namespace fs = std::filesystem;
namespace unzipper {

fs::path tutorialFolder() {
    const fs::path folder = core::Paths::documents() / "TutorialVideos";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

}  // namespace unzipper

std::optional<std::string> UnZipper::getRemoteURLWithUuid(const std::string& uuid) {
    const std::string base = contentServerBaseURL();
    if (!isSafeRemoteName(uuid) || !cloud::parseLocation(base)) return std::nullopt;
    return base + "TutorialVideos/" + uuid + ".zip";
}

fs::path UnZipper::getUnzipDestinationWithUuid(const std::string& uuid) {
    return unzipper::tutorialFolder() / (uuid + ".mov");
}

fs::path UnZipper::localZipURL(const std::string& uuid) { return unzipper::tutorialFolder() / (uuid + ".zip"); }

core::Result<bool> UnZipper::unzip(const std::string& uuid, bool overwrite) {
    const fs::path movie = getUnzipDestinationWithUuid(uuid);
    const fs::path archive = localZipURL(uuid);
    core::log("URLCHECK: Unzip zipurl: " + archive.string());
    core::log("URLCHECK: Unzip themeURL: " + movie.string());
    std::error_code ec;
    if (fs::exists(movie, ec)) {
        core::log("URLCHECK: toURL.relativePath " + movie.string());
        return true;
    }
    auto unpacked = extractZip(archive, movie.parent_path(), overwrite);
    core::log("URLCHECK: GET toURL.path " + movie.string());
    if (unpacked && !fs::is_regular_file(movie, ec)) {
        // What came out is of no use to anyone: the screens look for the movie only.
        for (const auto& name : unpacked.value()) fs::remove_all(movie.parent_path() / name, ec);
        unpacked = core::Error{archive.string() + " holds no " + movie.filename().string() + " at its top level"};
    }
    if (!unpacked) {
        core::log(core::LogLevel::error, "Event: Unzip:: error " + unpacked.error());
        return core::Error{unpacked.error()};
    }
    if (fs::remove(archive, ec)) core::log("Event: Unzip:: Zip file deletion successful " + archive.string());
    else core::log("Event: Unzip:: Zip file deletion failed, " + (ec ? ec.message() : "the file is not there"));
    return true;
}

}  // namespace pellix
