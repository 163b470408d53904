// The folder services under Documents: by location (DDManager), by path text (DocumentManager),
// and the small folder and file records.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "foundation/DDManager.hpp"
#include "foundation/Folder.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Paths.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {
namespace fs = std::filesystem;

// Binary mode and a byte-by-byte copy keep zero bytes and line ends as they are. A file that can't
// be opened gives an empty string, the same as an empty file.
std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The test framework builds a new fixture for each test, so each has its own TempRoot and console
// capture. The root is declared first and therefore outlives the capture.
class DocumentFolders : public ::testing::Test {
protected:
    test::TempRoot root;
    core::ConsoleCapture console;
    fs::path documents() const { return core::Paths::documents(); }
};

// A folder asked for by name is made with the folders above it, and one that exists keeps what it
// holds; both services name the same place.
TEST_F(DocumentFolders, AFolderAskedForIsMadeOnceAndKeepsItsContents) {
    EXPECT_EQ(DDManager::documentsDirectory(), documents());
    EXPECT_EQ(DocumentManager::documentsPath(), documents().string());
    EXPECT_EQ(DDManager::documentsURL("TutorialVideos"), documents() / "TutorialVideos");
    EXPECT_EQ(DDManager::url("/a/b", "c.mov"), fs::path("/a/b/c.mov"));
    // With Documents itself gone, the next call has to make two levels of folder.
    fs::remove_all(documents());

    EXPECT_EQ(DDManager::folderURL("TutorialVideos"), documents() / "TutorialVideos");
    EXPECT_TRUE(fs::is_directory(documents() / "TutorialVideos")) << "made with Documents above it";
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // anything reads it back.
    std::ofstream(documents() / "TutorialVideos" / "kept.mov") << "movie";
    EXPECT_EQ(DocumentManager::createFolder("TutorialVideos"), DocumentManager::folderPath("TutorialVideos"));
    EXPECT_EQ(DDManager::folderURL("TutorialVideos"), documents() / "TutorialVideos");
    EXPECT_EQ(bytes(documents() / "TutorialVideos" / "kept.mov"), "movie") << "an existing folder keeps what it holds";
    EXPECT_TRUE(DDManager::fileExists(documents() / "TutorialVideos" / "kept.mov"));
    EXPECT_TRUE(DocumentManager::fileExists((documents() / "TutorialVideos" / "kept.mov").string()));
    EXPECT_EQ(DocumentManager::filePaths(DocumentManager::folderPath("TutorialVideos")),
              std::vector<std::string>{(documents() / "TutorialVideos" / "kept.mov").string()});
    // A folder that isn't there gives no list at all, which callers can tell apart from an empty
    // one.
    EXPECT_EQ(DocumentManager::filePaths((documents() / "missing").string()), std::nullopt);

    // A place that cannot be a folder: the location comes back all the same and the console says why.
    std::ofstream(documents() / "taken") << "a file";
    // "taken" is a plain file, so nothing can be made below it. The returned location is therefore
    // no proof that the folder exists.
    EXPECT_EQ(DDManager::folderURL("taken/inside"), documents() / "taken" / "inside");
    EXPECT_TRUE(console.contains("cannot make the folder"));
}

// Each removal says on the console what became of it, as the app's own lines have it.
TEST_F(DocumentFolders, RemovalsSayWhatBecameOfThem) {
    // An empty `said` or `gone` means that there is nothing to check of that kind. The missing
    // items have no `gone`, because they never existed.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> remove;
        std::string said;
        fs::path gone;
    };
    // The cases share one Documents folder and one console capture and run in order. Each expected
    // line differs from the others, so one left by an earlier case can't satisfy a later one.
    const std::vector<Case> cases = {
        {"a folder", [&] { fs::create_directories(documents() / "Old" / "inner"); },
         [] { DocumentManager::deleteFolder("Old"); }, "Delete SuccessFul :Old", documents() / "Old"},
        {"a missing folder", [] {}, [] { DocumentManager::deleteFolder("Never"); }, "Fail to delete Folder :Never", {}},
        {"an item by path", [&] { fs::create_directories(documents() / "Item"); },
         [&] { DocumentManager::deleteItem((documents() / "Item").string()); },
         "Delete SuccessFul :" + (documents() / "Item").string(), documents() / "Item"},
        {"a video",
         [&] {
             // An ofstream doesn't make missing folders and fails without a word, so the folder
             // has to come first.
             fs::create_directories(documents());
             std::ofstream(documents() / "v.mov") << "v";
         },
         [&] { DocumentManager::deleteVideo(documents() / "v.mov"); }, "Video Delete Successfully " + (documents() / "v.mov").string(),
         documents() / "v.mov"},
        {"a missing video", [] {}, [&] { DocumentManager::deleteVideo(documents() / "none.mov"); }, "Video Delete ERROR ", {}},
        {"a folder by location",
         [&] {
             fs::create_directories(documents() / "PickedVideo");
             // With a file inside, the folder goes only if the removal is recursive.
             std::ofstream(documents() / "PickedVideo" / "a.mp4") << "a";
         },
         [&] { DDManager::removeFile(documents() / "PickedVideo"); }, "", documents() / "PickedVideo"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to any failure below, which would otherwise show only the line
        // shared by the whole table.
        SCOPED_TRACE(c.what);
        c.arrange();
        c.remove();
        if (!c.said.empty()) {
            EXPECT_TRUE(console.contains(c.said));
        }
        if (!c.gone.empty()) {
            EXPECT_FALSE(fs::exists(c.gone));
        }
    }
}

TEST_F(DocumentFolders, TextIsWrittenWholeBesideThePathsItNames) {
    fs::create_directories(documents());
    DocumentManager::writeText("héllo", documents().string(), "note.txt");
    // The accented letter takes two bytes in UTF-8, so comparing bytes also checks the encoding.
    EXPECT_EQ(bytes(documents() / "note.txt"), "héllo");
    EXPECT_TRUE(console.contains("Save successful"));
    DocumentManager::writeText("x", (documents() / "note.txt").string(), "other.txt");  // a file is no folder
    EXPECT_TRUE(console.contains("Error"));
    EXPECT_EQ(DocumentManager::filePath("/a/b", "c.txt"), std::optional<std::string>("/a/b/c.txt"));
    // No path is given when the folder is empty text or, as in the next case, has a line break in
    // it.
    EXPECT_EQ(DocumentManager::filePath("", "c.txt"), std::nullopt);
    EXPECT_EQ(DocumentManager::filePath("/a\nb", "c.txt"), std::nullopt);
}

TEST_F(DocumentFolders, AFolderRecordFindsItsFilesByNameInAnyCase) {
    // Empty text falls back to the default name. Making the record also makes the folder on disk,
    // since it exists below with no other call.
    const Folder untitled(std::string(), SearchPathDirectory::documents);
    EXPECT_EQ(untitled.defaultName, "untitled folder");
    EXPECT_EQ(untitled.path(), documents() / "untitled folder");
    EXPECT_TRUE(untitled.exist());

    const Folder folder(std::string("Looks"), SearchPathDirectory::caches);
    EXPECT_EQ(folder.getUserDirectoryPath(), core::Paths::caches());
    // These writes rely on the constructor having made the Looks folder.
    for (const char* name : {"summer look.png", "Winter.png", "notes.txt"}) std::ofstream(folder.path() / name) << name;
    // A directory listing comes in no fixed order, so the names are sorted before comparing.
    // Capitals sort before small letters, which puts "Winter.png" ahead of "summer look.png".
    const auto names = [](const std::vector<File>& files) {
        std::vector<std::string> found;
        for (const auto& file : files) found.push_back(file.url().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    // The search matches any part of the name, extension included, without regard to case; no
    // search text at all returns every file.
    EXPECT_EQ(names(folder.filesSearchBy(std::string("LOOK"))), std::vector<std::string>{"summer look.png"});
    EXPECT_EQ(names(folder.filesSearchBy(std::string("png"))), (std::vector<std::string>{"Winter.png", "summer look.png"}));
    EXPECT_EQ(names(folder.filesSearchBy(std::nullopt)).size(), 3u);
    // Neither "a" nor "b" was written, so this call makes records from names without looking at
    // the disk.
    EXPECT_EQ(names(folder.files({"a", "b"})), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(folder.fileExistByName("notes.txt"));
    EXPECT_FALSE(folder.fileExistByName("other.txt"));
    folder.deleteAllFiles();
    EXPECT_TRUE(folder.filesSearchBy(std::nullopt).empty());
    EXPECT_TRUE(folder.exist()) << "the folder itself stays";

    fs::remove_all(folder.path());
    EXPECT_TRUE(folder.filesSearchBy(std::nullopt).empty()) << "a folder that is not there holds nothing";
}

TEST_F(DocumentFolders, AFileRecordReadsAndWritesWhole) {
    fs::create_directories(documents());
    const File file(documents() / "data.bin");
    EXPECT_FALSE(file.exist());
    EXPECT_EQ(file.read(), std::nullopt);
    EXPECT_FALSE(file.deleteFile()) << "nothing to delete";
    // The length is given because the text holds a zero byte; without it the string would end
    // after "a" and the test would miss a write that stops at zero.
    const std::string data("a\0b", 3);
    ASSERT_TRUE(file.writeFrom(data));
    EXPECT_EQ(file.read(), data);
    const File copy(documents() / "copy.bin");
    ASSERT_TRUE(copy.writeFrom(file, 4096));
    EXPECT_EQ(copy.read(), data);
    // data.bin is a file, so no path can lie below it, and the failure comes back as false instead
    // of an exception.
    EXPECT_FALSE(File(documents() / "data.bin" / "x").writeFrom(file, 1)) << "no folder to write in";
    EXPECT_FALSE(copy.writeFrom(File(documents() / "none"), 1)) << "nothing to copy";

    // Marked for backup tools where the file system keeps marks: the answer says whether it did.
    char mark[8] = {};
    const bool marked = file.excludeFromBackup(true);
    // getxattr returns the length of the value, or -1 on failure, and adds no terminating zero,
    // which is why the length is checked before `mark` is read as five characters.
    const auto length = getxattr(file.url().c_str(), "user.xdg.robots.backup", mark, sizeof mark);
    // The mark answers whether the file may be backed up, so excluding it stores "false", 5 bytes,
    // and including it stores "true", 4 bytes. Where the file system keeps no such marks, both
    // sides are false and the test still passes.
    EXPECT_EQ(marked, length == 5 && std::string(mark, 5) == "false");
    if (marked) {
        EXPECT_TRUE(file.excludeFromBackup(false));
        EXPECT_EQ(getxattr(file.url().c_str(), "user.xdg.robots.backup", mark, sizeof mark), 4);
    }
    EXPECT_TRUE(file.deleteFile());
    EXPECT_FALSE(file.exist());
}

}  // namespace
}  // namespace pellix
