/*
 * Builds locations under the Documents folder and creates, lists, writes and removes what is
 * there. `DDManager` works with path objects and `DocumentManager` with path text; both use the
 * same helpers for making folders. File system calls take an error code, which becomes a console
 * line, a false or an empty optional.
 */
#include "foundation/DDManager.hpp"

#include <algorithm>

#include "platform/core/Console.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/Paths.hpp"

namespace pellix {
namespace fs = std::filesystem;
namespace document_folders {

// Makes the folder with the folders above it; a failure is said, not reported.
void makeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) core::log(core::LogLevel::warning, "cannot make the folder " + folder.string() + ": " + ec.message());
}

// Removes a file or a folder with what it holds; whether something was there and went.
bool removeAll(const fs::path& path, std::error_code& ec) {
    // On an error `remove_all` returns the largest value of its type, so a count above zero proves
    // nothing until the error code has been checked. A path with nothing there gives 0 and no
    // error, hence false.
    const auto removed = fs::remove_all(path, ec);
    return !ec && removed > 0;
}

}  // namespace document_folders

fs::path DDManager::documentsDirectory() { return core::Paths::documents(); }

// The path operator lets an absolute right-hand side replace the base, so `appending` must be
// relative to stay below it.
fs::path DDManager::url(const fs::path& base, const std::string& appending) { return base / appending; }

fs::path DDManager::documentsURL(const std::string& appending) { return url(documentsDirectory(), appending); }

bool DDManager::fileExists(const fs::path& at) {
    std::error_code ec;
    // An error while checking counts as not existing.
    return fs::exists(at, ec);
}

// The location is returned even when making the folder failed; the console line is the one sign of
// it.
fs::path DDManager::folderURL(const std::string& named) {
    const fs::path folder = documentsURL(named);
    if (!fileExists(folder)) document_folders::makeFolder(folder);
    return folder;
}

void DDManager::removeFile(const fs::path& at) {
    std::error_code ec;
    // Removing nothing sets no error, so a missing path passes silently here, unlike in the
    // `DocumentManager` deletions.
    fs::remove_all(at, ec);
    if (ec) core::log(core::LogLevel::warning, "cannot remove " + at.string() + ": " + ec.message());
}

std::string DocumentManager::documentsPath() { return core::Paths::documents().string(); }

std::optional<std::string> DocumentManager::filePath(const std::string& inDirectory, const std::string& named) {
    // Bytes are taken as unsigned so that those of UTF-8 letters, 0x80 and above, are not negative
    // and mistaken for control characters. Only the directory is checked, not the name, and
    // neither has to exist.
    const bool isPath = !inDirectory.empty() && std::none_of(inDirectory.begin(), inDirectory.end(), [](unsigned char c) {
        return c < 0x20 || c == 0x7f;
    });
    if (!isPath) return std::nullopt;
    return (fs::path(inDirectory) / named).string();
}

// The outcome goes to the console alone; a caller that must know has to check the file itself.
void DocumentManager::writeText(const std::string& text, const std::string& toDirectory, const std::string& named) {
    const auto written = core::writeFileAtomically(fs::path(toDirectory) / named, text);
    if (written) core::log("Save successful");
    else core::log(core::LogLevel::warning, "Error " + written.error());
}

std::string DocumentManager::folderPath(const std::string& named) { return (fs::path(documentsPath()) / named).string(); }

// A folder that was not there is logged as a failure, since the helper answers true only when
// something was removed.
void DocumentManager::deleteFolder(const std::string& named) {
    std::error_code ec;
    if (document_folders::removeAll(folderPath(named), ec)) core::log("Delete SuccessFul :" + named);
    else core::log("Fail to delete Folder :" + named);
}

void DocumentManager::deleteItem(const std::string& atPath) {
    std::error_code ec;
    if (document_folders::removeAll(atPath + "/", ec)) core::log("Delete SuccessFul :" + atPath);
    else core::log("Fail to delete Folder :" + atPath);
}

void DocumentManager::deleteVideo(const fs::path& at) {
    std::error_code ec;
    // The error code separates the two failures: set, it gives the system's reason; clear, nothing
    // was at the location.
    if (document_folders::removeAll(at, ec)) core::log("Video Delete Successfully " + at.string());
    else core::log("Video Delete ERROR " + (ec ? ec.message() : std::string("nothing is there")));
}

// Lists direct entries, subfolders included, in no particular order. An empty folder gives an
// empty list, which differs from none.
std::optional<std::vector<std::string>> DocumentManager::filePaths(const std::string& inFolder) {
    std::error_code ec;
    fs::directory_iterator entries(inFolder, ec);
    if (ec) return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& entry : entries) paths.push_back((fs::path(inFolder) / entry.path().filename()).string());
    return paths;
}

bool DocumentManager::fileExists(const std::string& atPath) { return DDManager::fileExists(atPath); }

std::string DocumentManager::createFolder(const std::string& named) {
    const std::string folder = folderPath(named);
    if (!fileExists(folder)) document_folders::makeFolder(folder);
    return folder;
}

}  // namespace pellix
