#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix {

// One file by its location: its bytes read or written whole.
class File {
public:
    explicit File(std::filesystem::path url) : url_(std::move(url)) {}

    const std::filesystem::path& url() const { return url_; }
    void setUrl(std::filesystem::path url) { url_ = std::move(url); }
    const std::filesystem::path& URL() const { return url_; }

    // The whole file; none when it cannot be read.
    std::optional<std::string> read() const;
    // Replaces the file whole or not at all.
    bool writeFrom(std::string_view data) const;
    // The other file's bytes, whole; the buffer size is not needed for that.
    bool writeFrom(const File& other, std::size_t bufferSize) const;
    // Marks the file for backup tools to leave out (the desktop's "user.xdg.robots.backup"
    // attribute); false when the file system keeps no such mark.
    bool excludeFromBackup(bool exclude) const;
    bool exist() const;
    // False when nothing is there.
    bool deleteFile() const;

private:
    std::filesystem::path url_;
};

// The user folders a `Folder` may lie in.
enum class SearchPathDirectory { documents, caches };

// A named folder in one of the user folders, made when it is missing, and the files it holds.
class Folder {
public:
    static constexpr const char* untitledName = "untitled folder";

    Folder(const std::optional<std::string>& name, SearchPathDirectory searchDirectoryType);

    void createFolderIfNotExist();
    std::filesystem::path getUserDirectoryPath() const;
    std::filesystem::path path() const { return folderPathUrl; }
    bool exist() const;
    // The entries, or only those whose names hold the text in any case; nothing for a folder that
    // cannot be listed.
    std::vector<File> filesSearchBy(const std::optional<std::string>& text) const;
    std::vector<File> files(const std::vector<std::string>& names) const;
    void deleteAllFiles() const;
    bool fileExistByName(const std::string& name) const;

    std::string defaultName;
    SearchPathDirectory searchDirectoryType;
    std::filesystem::path folderPathUrl;
};

}  // namespace pellix
