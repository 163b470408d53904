/*
 * Wraps single files and one named folder in a user directory. A `Folder` creates its directory on
 * construction and keeps the resulting path, from which it makes `File` objects for its entries.
 * Failures come back as false, none or an empty list.
 */
#include "foundation/Folder.hpp"

#include <sys/xattr.h>

#include <algorithm>
#include <cctype>

#include "platform/core/Files.hpp"
#include "platform/core/Paths.hpp"

namespace pellix {
namespace fs = std::filesystem;
namespace folder_files {

std::string lowerCase(std::string text) {
    // `tolower` needs a value in the unsigned char range, so bytes are taken as unsigned.
    // Conversion is byte by byte, so multi-byte letters are not folded as letters.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace folder_files

std::optional<std::string> File::read() const { return core::readTextFile(url_); }

bool File::writeFrom(std::string_view data) const { return static_cast<bool>(core::writeFileAtomically(url_, data)); }

// The source is read completely before writing starts, so an unreadable source leaves this file
// untouched.
bool File::writeFrom(const File& other, std::size_t) const {
    const auto data = other.read();
    return data && writeFrom(*data);
}

bool File::excludeFromBackup(bool exclude) const {
    // The attribute says whether to back the file up, so excluding it stores "false". With flag 0,
    // `setxattr` creates the attribute or replaces an earlier one.
    const std::string_view value = exclude ? "false" : "true";
    return setxattr(url_.c_str(), "user.xdg.robots.backup", value.data(), value.size(), 0) == 0;
}

bool File::exist() const {
    std::error_code ec;
    return fs::exists(url_, ec);
}

bool File::deleteFile() const {
    std::error_code ec;
    // The order matters: the removal fills `ec` before it is tested, and a failed removal returns
    // a huge count that would pass the comparison alone.
    return exist() && fs::remove_all(url_, ec) > 0 && !ec;
}

// A missing name and an empty one both become `untitledName`, so such folders in the same user
// directory share one location.
Folder::Folder(const std::optional<std::string>& name, SearchPathDirectory type)
    : defaultName(name && !name->empty() ? *name : untitledName), searchDirectoryType(type) {
    createFolderIfNotExist();
}

fs::path Folder::getUserDirectoryPath() const {
    switch (searchDirectoryType) {
        case SearchPathDirectory::documents: return core::Paths::documents();
        case SearchPathDirectory::caches: break;
    }
    return core::Paths::caches();
}

// The path is stored even if creation fails, so `exist` is the way to find out. After changing
// `defaultName` or `searchDirectoryType`, call this again, or `folderPathUrl` keeps the old
// location.
void Folder::createFolderIfNotExist() {
    const fs::path folder = getUserDirectoryPath() / defaultName;
    std::error_code ec;
    if (!fs::exists(folder, ec)) fs::create_directories(folder, ec);
    folderPathUrl = folder;
}

bool Folder::exist() const {
    std::error_code ec;
    return fs::is_directory(folderPathUrl, ec);
}

std::vector<File> Folder::filesSearchBy(const std::optional<std::string>& text) const {
    std::vector<File> found;
    std::error_code ec;
    fs::directory_iterator entries(folderPathUrl, ec);
    if (ec) return found;
    const std::string wanted = folder_files::lowerCase(text.value_or(""));
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        // Both sides are lower-cased, so "IMG" finds "my_img1.png"; missing or empty text matches
        // each entry.
        if (wanted.empty() || folder_files::lowerCase(name).find(wanted) != std::string::npos)
            found.emplace_back(folderPathUrl / name);
    }
    return found;
}

// Builds locations without looking at the disk, so a returned file may not exist.
std::vector<File> Folder::files(const std::vector<std::string>& names) const {
    std::vector<File> found;
    for (const auto& name : names) found.emplace_back(folderPathUrl / name);
    return found;
}

void Folder::deleteAllFiles() const {
    // The list is complete before the first deletion, so the directory is not changed while being
    // read. Subfolders are in it too and go with their contents; the folder itself stays.
    for (const auto& file : filesSearchBy(std::nullopt)) file.deleteFile();
}

bool Folder::fileExistByName(const std::string& name) const { return File(folderPathUrl / name).exist(); }

}  // namespace pellix
