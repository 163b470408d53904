#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
#include "platform/image/DrawContext.hpp"
#include "platform/image/Image.hpp"
#include "platform/support/ZVKeyedContext.hpp"
#include "platform/ui/Screen.hpp"
#include "projects/PictureFileWriter.hpp"
#include "projects/ProjectStore.hpp"
#include "projects/StorageSpace.hpp"
#include "projects/StrayPictureCheck.hpp"
#include "projects/ThumbnailMaker.hpp"
#include "tests/support/PngChunk.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::test {

// A picture of one colour (BGR) with a gradient row, so PNG files are not trivially small.
inline img::ImagePtr solidPicture(int width, int height, cv::Scalar bgr, double scale = 1.0) {
    img::Bitmap pixels(width, height);
    pixels.mat().setTo(cv::Scalar(bgr[0], bgr[1], bgr[2], 255));
    for (int x = 0; x < width; ++x) pixels.row(0)[4 * x] = static_cast<std::uint8_t>(x % 256);
    return img::Image::make(std::move(pixels), scale);
}

// Pixel size of a PNG file, or nothing when it cannot be read.
inline std::optional<cv::Size> pixelSize(const std::filesystem::path& file) {
    auto loaded = img::Image::load(file);
    if (!loaded) return std::nullopt;
    return cv::Size(loaded.value()->pixelWidth(), loaded.value()->pixelHeight());
}

// The blue, green and red of a file's middle pixel.
inline cv::Vec4b middlePixel(const std::filesystem::path& file) {
    auto loaded = img::Image::load(file);
    if (!loaded) return {};
    const auto& m = loaded.value()->pixels()->mat();
    return m.at<cv::Vec4b>(m.rows / 2, m.cols / 2);
}

// Lets the pictures a project grid reads off the main thread come to their cells.
inline void settleGridPictures() {
    core::DispatchQueue::global().sync([] {});
    core::RunLoop::runUntilIdle();
}

// Lets a start's check of the pictures without a record end, and the projects that pass it be
// recorded.
inline void settleStrayPictureChecks() {
    core::DispatchQueue::named(StrayPictureCheck::queueLabel).sync([] {});
    core::RunLoop::runUntilIdle();
}

// Lets every picture write land (also the sets saved in the background and the thumbnails made
// where missing), every picture a grid reads come, and every completion run.
inline void settlePictureWrites() {
    for (int round = 0; round < 3; ++round) {
        core::DispatchQueue::named(PictureFileWriter::setsQueueLabel).sync([] {});
        core::DispatchQueue::named(ThumbnailMaker::queueLabel).sync([] {});
        PictureFileWriter::shared().flush();
        settleGridPictures();
    }
}

// A small PNG file at the path, written `age` ago, as an earlier run of the app leaves its pictures.
inline void leavePicture(const std::filesystem::path& file, std::chrono::seconds age) {
    static const auto png = solidPicture(8, 6, {90, 120, 150})->encodePNG().value();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - age);
}

// A PNG's signature and header stating 640 x 480, then bytes that are no PNG chunks.
inline std::vector<std::uint8_t> pngHeaderAndGarbage() {
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto header = pngChunk("IHDR", {0, 0, 2, 0x80, 0, 0, 1, 0xE0, 8, 2, 0, 0, 0});
    bytes.insert(bytes.end(), header.begin(), header.end());
    std::mt19937 noise(7);
    for (int n = 0; n < 4000; ++n) bytes.push_back(static_cast<std::uint8_t>(noise()));
    return bytes;
}

// A JPEG photo cut in the middle of its pixels, as a copy broken off leaves it.
inline std::vector<std::uint8_t> cutJpeg() {
    cv::Mat pixels(480, 640, CV_8UC3);
    cv::randu(pixels, 0, 255);
    std::vector<std::uint8_t> jpeg;
    cv::imencode(".jpg", pixels, jpeg);
    jpeg.resize(jpeg.size() / 2);
    return jpeg;
}

// A PNG wider than any thumbnail (so that it is read reduced) whose file ends with its pixels,
// before its IEND chunk.
inline std::vector<std::uint8_t> pngWithoutItsEnd() {
    auto png = solidPicture(3000, 16, {40, 80, 120})->encodePNG().value();
    png.resize(png.size() - 12);
    return png;
}

// A file holding exactly these bytes.
inline void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Everything a file holds.
inline std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Forgets the open store, as a new run of the app would start without it.
inline void reopenStore() { support::ZVKeyedContext::sharedInstance().closeContextForKey(kCoreDataModelsKey); }

// The documents volume has this much free space (none known: nullopt) while alive; a full or a
// roomy disk is not the test machine's to decide.
class ScopedFreeSpace {
public:
    explicit ScopedFreeSpace(std::optional<std::uint64_t> bytes) {
        StorageSpace::setReader([bytes](const std::filesystem::path&) { return bytes; });
    }
    ~ScopedFreeSpace() { StorageSpace::setReader(nullptr); }
    ScopedFreeSpace(const ScopedFreeSpace&) = delete;
    ScopedFreeSpace& operator=(const ScopedFreeSpace&) = delete;
};

// Runs on a device of the given kind, screen size (points) and scale while alive, as a host sets it.
class ScopedDevice {
public:
    ScopedDevice(ui::UserInterfaceIdiom idiom, core::Size2D screenSize, double scale)
        : saved_(ui::Device::current().profile()) {
        auto profile = saved_;
        profile.idiom = idiom;
        profile.screenSize = screenSize;
        profile.scale = scale;
        ui::Device::current().applyProfile(profile);
    }
    ~ScopedDevice() { ui::Device::current().applyProfile(saved_); }
    ScopedDevice(const ScopedDevice&) = delete;
    ScopedDevice& operator=(const ScopedDevice&) = delete;

private:
    ui::DeviceProfile saved_;
};

// Overwrites the page of a closed store file that holds `text` in a page of the given kind (0x0D:
// a leaf of table rows, 0x0A: a leaf of an index) with bytes no page holds, as a failing disk may
// leave it. False when no page of that kind holds the text.
inline bool damageStorePageHolding(const std::filesystem::path& store, const std::string& text, std::uint8_t kind) {
    std::ifstream in(store, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 100) return false;
    std::size_t pageSize = (std::size_t(std::uint8_t(bytes[16])) << 8) | std::uint8_t(bytes[17]);
    if (pageSize == 1) pageSize = 65536;
    for (std::size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) {
        const std::size_t page = at / pageSize * pageSize;
        if (std::uint8_t(bytes[page + (page == 0 ? 100 : 0)]) != kind) continue;
        std::fstream file(store, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(page));
        file << std::string(pageSize, '\x5A');
        return true;
    }
    return false;
}

// Makes the store file refuse a kind of statement, as a full disk or a broken file would, through a
// connection of its own.
inline void refuseInStore(const std::string& trigger) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey).c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// The retouch flag stored for the project of this guid, read through a connection of its own, as
// a new run would read it; nothing when no row of it is stored.
inline std::optional<bool> storedRetouch(const std::string& guid) {
    sqlite3* db = nullptr;
    const auto file = support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey);
    std::optional<bool> stored;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT m.hasRetouchApplied FROM ProjectDTO p JOIN MakeupDTO m ON m.Z_PK = p.Z_PK "
                           "WHERE p.guid = ?",
                           -1, &query, nullptr);
        sqlite3_bind_text(query, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(query) == SQLITE_ROW) stored = sqlite3_column_int(query, 0) != 0;
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return stored;
}

// Each test gets its own Documents folder and store, on a phone with a 2x screen.
class ProjectStoreFixture : public ::testing::Test {
protected:
    ProjectStoreFixture() : device_(ui::UserInterfaceIdiom::phone, {375, 667}, 2) {}
    ~ProjectStoreFixture() override {
        settlePictureWrites();
        reopenStore();
    }

    TempRoot root_;
    ScopedDevice device_;
};

inline constexpr const char* kRootVariable = "PELLIX_CRASH_TEST_ROOT";

// The user folders a child process and its parent share. The parent makes them and names them in
// the environment; the child, which runs the test again from its start, finds them there.
class SharedRoot {
public:
    SharedRoot() {
        if (const char* inherited = std::getenv(kRootVariable)) {
            path_ = inherited;
        } else {
            std::random_device rd;
            path_ = std::filesystem::temp_directory_path() / ("pellix-crash-" + std::to_string(rd()) + std::to_string(rd()));
            std::filesystem::create_directories(path_);
            ::setenv(kRootVariable, path_.c_str(), 1);
            owner_ = true;
        }
        core::Paths::overrideRoot(path_);
    }
    ~SharedRoot() {
        if (!owner_) return;
        test::reopenStore();
        core::Paths::overrideRoot(std::nullopt);
        ::unsetenv(kRootVariable);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_;
    bool owner_ = false;
};

}  // namespace pellix::test
