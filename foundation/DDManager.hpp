#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellix {

// Folders and files under the user's Documents folder, by location. The names are the app's own
// ("PickedVideo", "TutorialVideos"), never outside text. Failures are said on the console; the
// callers get the location anyway and meet the failure at their next file operation.
struct DDManager {
    static std::filesystem::path documentsDirectory();
    static std::filesystem::path url(const std::filesystem::path& base, const std::string& appending);
    static std::filesystem::path documentsURL(const std::string& appending);
    static bool fileExists(const std::filesystem::path& at);
    // Documents/<name>, made with the folders above it when missing.
    static std::filesystem::path folderURL(const std::string& named);
    // Removes a file or a folder with what it holds; nothing there is no failure.
    static void removeFile(const std::filesystem::path& at);
};

// The same services by path text, with their own console lines.
struct DocumentManager {
    static std::string documentsPath();
    // The directory with the name appended; none when the directory is no path (empty, or holding
    // a control character).
    static std::optional<std::string> filePath(const std::string& inDirectory, const std::string& named);
    // Writes the text whole or not at all ("Save successful", or "Error" and why).
    static void writeText(const std::string& text, const std::string& toDirectory, const std::string& named);
    static std::string folderPath(const std::string& named);
    static void deleteFolder(const std::string& named);
    static void deleteItem(const std::string& atPath);
    static void deleteVideo(const std::filesystem::path& at);
    // The folder's entries as paths; none when it cannot be listed.
    static std::optional<std::vector<std::string>> filePaths(const std::string& inFolder);
    static bool fileExists(const std::string& atPath);
    // `folderPath(named)`, made with the folders above it when missing.
    static std::string createFolder(const std::string& named);
};

}  // namespace pellix
