/*
 * Works out the remote and local places of a tutorial's archive and unpacks its single movie next
 * to it. The identifier ties them together: it names the archive, the movie and the one entry the
 * archive may hold. unzip leaves checking and writing to extractZip, then confirms the movie and
 * removes the archive.
 */
#include "content/UnZipper.hpp"

#include "content/ContentServer.hpp"
#include "content/RemoteName.hpp"
#include "content/ZipExtractor.hpp"
#include "foundation/DDManager.hpp"
#include "platform/cloud/LocationAllowList.hpp"
#include "platform/core/Console.hpp"

namespace pellix {
namespace fs = std::filesystem;
namespace unzipper {

constexpr const char* folderName = "TutorialVideos";

// The archive holds the one movie and nothing else: another name could plant a file where
// another tutorial's movie or anything else of the app's is looked for.
ZipRules archiveRules(const fs::path& movie) {
    ZipRules rules;
    // Only the bare file name is allowed, so for identifier "a" the entry must be "a.mov" at the
    // top of the archive, not "x/a.mov".
    rules.onlyNames = {movie.filename().string()};
    return rules;
}

}  // namespace unzipper

std::optional<std::string> UnZipper::getRemoteURLWithUuid(const std::string& uuid) {
    const std::string base = contentServerBaseURL();
    if (!isSafeRemoteName(uuid) || !cloud::parseLocation(base)) return std::nullopt;
    // No separator is added after the base, so the base has to end with its own slash.
    return base + "TutorialVideos/" + uuid + ".zip";
}

fs::path UnZipper::getUnzipDestinationWithUuid(const std::string& uuid) {
    DocumentManager::createFolder(unzipper::folderName);
    return fs::path(DocumentManager::folderPath(unzipper::folderName)) / (uuid + ".mov");
}

fs::path UnZipper::localZipURL(const std::string& uuid) {
    DDManager::folderURL(unzipper::folderName);
    return fs::path(DocumentManager::folderPath(unzipper::folderName)) / (uuid + ".zip");
}

core::Result<bool> UnZipper::unzip(const std::string& uuid, bool overwrite, UnpackFailure* failure) {
    const fs::path movie = getUnzipDestinationWithUuid(uuid);
    const fs::path archive = localZipURL(uuid);
    core::log("URLCHECK: Unzip zipurl: " + archive.string());
    core::log("URLCHECK: Unzip themeURL: " + movie.string());
    std::error_code ec;
    // A movie already in place ends the work with success, whatever `overwrite` says, and without
    // opening the archive.
    if (DocumentManager::fileExists(movie.string())) {
        core::log("URLCHECK: toURL.relativePath " + movie.string());
        return true;
    }
    auto unpacked = extractZip(archive, movie.parent_path(), overwrite, unzipper::archiveRules(movie), failure);
    core::log("URLCHECK: GET toURL.path " + movie.string());
    // Successful extraction alone does not prove that the movie exists as a regular file, so it is
    // looked up. extractZip sets `failure` only when it fails itself, hence the assignment here.
    if (unpacked && !fs::is_regular_file(movie, ec)) {
        unpacked = core::Error{archive.string() + " holds no " + movie.filename().string()};
        if (failure) *failure = UnpackFailure::archive;
    }
    if (!unpacked) {
        core::log(core::LogLevel::error, "Event: Unzip:: error " + unpacked.error());
        return core::Error{unpacked.error()};
    }
    // The movie is in place by now, so a failed deletion is only logged. With `ec` clear, a false
    // result means there was no file to remove.
    if (fs::remove(archive, ec)) core::log("Event: Unzip:: Zip file deletion successful " + archive.string());
    else core::log("Event: Unzip:: Zip file deletion failed, " + (ec ? ec.message() : "the file is not there"));
    return true;
}

std::uint64_t UnZipper::maximumArchiveBytes(const std::string& uuid) {
    // Asking for the movie's path also makes the folder. The limit comes from the same rules that
    // unzip applies, so the two cannot drift apart.
    return unzipper::archiveRules(getUnzipDestinationWithUuid(uuid)).largestArchiveBytes();
}

}  // namespace pellix
