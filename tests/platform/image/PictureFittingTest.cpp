#include "platform/image/PictureFitting.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/image/ImageCodec.hpp"
#include "tests/support/JpegClaiming.hpp"
#include "tests/support/PeakMemory.hpp"
#include "tests/support/PngChunk.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
namespace fs = std::filesystem;

namespace {

// Straight BGRA with smooth ramps, a few sharp stripes and a fading alpha, so averaging mistakes show.
cv::Mat pattern(int width, int height, int depth = CV_8U) {
    cv::Mat m(height, width, CV_8UC4);
    const auto level = [](int at, int size) { return static_cast<std::uint8_t>(255 * at / std::max(1, size - 1)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m.at<cv::Vec4b>(y, x) = {level(x, width), level(y, height), std::uint8_t((x / 40) % 2 ? 230 : 20),
                                     x < width / 2 ? std::uint8_t(255) : std::uint8_t(60 + level(y, height) * 195 / 255)};
    if (depth == CV_16U) m.convertTo(m, CV_16U, 257.0);
    return m;
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

void writeWithOpenCV(const fs::path& file, const cv::Mat& straight) {
    ASSERT_TRUE(cv::imwrite(file.string(), straight)) << file;
}

// OpenCV writes no interlaced PNG; libpng does.
void writeInterlacedPng(const fs::path& file, const cv::Mat& straightBGRA) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(straightBGRA.cols), png_uint_32(straightBGRA.rows), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    std::vector<png_bytep> rows;
    for (int y = 0; y < straightBGRA.rows; ++y) rows.push_back(const_cast<png_bytep>(straightBGRA.ptr<png_byte>(y)));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

// How far two premultiplied bitmaps of one size differ: the mean and the largest channel difference.
std::pair<double, double> difference(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    double largest = 0;
    cv::minMaxLoc(diff.reshape(1), nullptr, &largest);
    const cv::Scalar mean = cv::mean(diff);
    return {(mean[0] + mean[1] + mean[2] + mean[3]) / 4, largest};
}

}  // namespace

TEST(PictureFitting, FitsTheLongerSideAndKeepsSmallerPictures) {
    struct Case {
        core::Size2D size, fitted;
    } cases[] = {
        {{4032, 3024}, {2048, 1536}}, {{3024, 4032}, {1536, 2048}}, {{3000, 3000}, {2048, 2048}},
        {{100, 5000}, {40, 2048}},    {{2048, 1000}, {2048, 1000}}, {{640, 2048}, {640, 2048}},
        {{12, 7}, {12, 7}},           {{100000, 1}, {2048, 1}},     {{1, 600000}, {1, 2048}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(img::fittingSize(c.size, 2048), c.fitted) << c.size.width << " x " << c.size.height;
}

TEST(PictureFitting, LargeFilesAreReadReducedToTheirFittingSize) {
    test::TempRoot root;
    const cv::Mat wide = pattern(4600, 900);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> write;
        cv::Size fitted;
    } cases[] = {
        {"png", [&](const fs::path& f) { writeWithOpenCV(f, wide); }, {2048, 400}},
        {"16-bit png", [&](const fs::path& f) { writeWithOpenCV(f, pattern(900, 4600, CV_16U)); }, {400, 2048}},
        {"interlaced png", [&](const fs::path& f) { writeInterlacedPng(f, wide); }, {2048, 400}},
        {"grey png", [&](const fs::path& f) {
             cv::Mat grey;
             cv::cvtColor(wide, grey, cv::COLOR_BGRA2GRAY);
             writeWithOpenCV(f, grey);
         }, {2048, 400}},
        {"a sliver", [&](const fs::path& f) { writeWithOpenCV(f, pattern(3, 600000)); }, {1, 2048}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = root.path() / (std::string(c.name) + ".png");
        c.write(file);
        auto fitted = img::loadFitting(file, 2048);
        ASSERT_TRUE(fitted) << fitted.error();
        const auto& picture = *fitted.value();
        EXPECT_EQ(picture.scale(), 1.0);
        EXPECT_EQ(picture.orientation(), img::Orientation::up);
        ASSERT_EQ(picture.pixels()->mat().size(), c.fitted);

        // The same as decoding the whole picture and resizing it.
        cv::Mat expected;
        cv::resize(img::Image::load(file).value()->pixels()->mat(), expected, c.fitted, 0, 0, cv::INTER_AREA);
        const auto [mean, largest] = difference(picture.pixels()->mat(), expected);
        EXPECT_LT(mean, 0.5);
        EXPECT_LE(largest, 2);
    }
}

// A picture that fits is turned upright as well as a larger one: whatever reads the photo after
// works on the pixels as they are shown.
TEST(PictureFitting, AJpegIsTurnedUprightWhetherOrNotItFits) {
    const struct {
        const char* name;
        cv::Size stored;
        core::Size2D shown;
    } cases[] = {
        {"larger than the longest side", {4200, 2400}, {1170, 2048}},
        {"within the longest side", {1200, 700}, {700, 1200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempRoot root;
        cv::Mat stored(c.stored, CV_8UC3, cv::Scalar(40, 90, 200));
        cv::rectangle(stored, {0, 0, 600, 300}, cv::Scalar(250, 250, 250), cv::FILLED);  // marks the stored top left
        std::vector<std::uint8_t> jpeg;
        ASSERT_TRUE(cv::imencode(".jpg", stored, jpeg));
        // EXIF orientation 6: the stored picture is shown turned a quarter clockwise.
        const std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,    'M', 'M',
                                                0,    42,   0,    0,    0,   8,   0,   1,   0x01, 0x12, 0,   3,
                                                0,    0,    0,    1,    0,   6,   0,   0,   0,    0,    0,   0};
        jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
        const fs::path file = root.path() / "turned.jpg";
        writeBytes(file, jpeg);

        auto fitted = img::loadFitting(file, 2048);
        ASSERT_TRUE(fitted) << fitted.error();
        const auto& picture = *fitted.value();
        EXPECT_EQ(picture.orientation(), img::Orientation::up);
        EXPECT_EQ(picture.size(), c.shown);
        const cv::Mat& shown = picture.pixels()->mat();
        EXPECT_GT(shown.at<cv::Vec4b>(20, shown.cols - 20)[0], 200);  // the stored top left is now top right
        EXPECT_LT(shown.at<cv::Vec4b>(shown.rows - 20, 20)[0], 100);
    }
}

TEST(PictureFitting, APictureThatFitsComesBackUnchanged) {
    test::TempRoot root;
    const fs::path file = root.path() / "small.png";
    writeWithOpenCV(file, pattern(300, 200));
    auto fitted = img::loadFitting(file, 2048);
    ASSERT_TRUE(fitted) << fitted.error();
    const auto original = img::Image::load(file).value();
    EXPECT_EQ(fitted.value()->size(), original->size());
    EXPECT_EQ(difference(fitted.value()->pixels()->mat(), original->pixels()->mat()).second, 0);
}

TEST(PictureFitting, BadFilesAreRefusedInOurOwnWords) {
    test::TempRoot root;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;  // none: the path is a folder
        const char* says;
    } cases[] = {
        {"folder", {}, "is a folder, not a picture"},
        {"png claiming 100,000 x 100,000", test::pngClaiming(100000, 100000), "10,000 million pixels"},
        {"png a million and one wide", test::pngClaiming(1'000'001, 1), "at most 1,000,000 pixels on a side"},
        {"png with no pixels", test::pngClaiming(0, 10), "no pixels"},
        {"jpeg claiming 65,535 x 65,535", test::jpegClaiming(65535, 65535), "at most 500 million pixels"},
        // Whole files whose pixel data runs out long before the picture their header states: no grey picture.
        {"jpeg claiming 1,000 x 1,000", test::jpegClaiming(1000, 1000), "JPEG data ends before its picture does"},
        {"jpeg claiming 9,000 x 9,000", test::jpegClaiming(9000, 9000), "JPEG data ends before its picture does"},
        {"text", {'h', 'i'}, "neither PNG nor JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = root.path() / c.name;
        if (c.bytes.empty()) fs::create_directories(file);
        else writeBytes(file, c.bytes);
        for (const auto& result : {img::loadFitting(file, 2048), img::Image::load(file)}) {
            ASSERT_FALSE(result);
            EXPECT_NE(result.error().find(c.says), std::string::npos) << result.error();
            EXPECT_EQ(result.error().find("OpenCV"), std::string::npos) << result.error();
        }
    }
    // A whole JPEG padded past what any picture of the limit could take is refused before it is
    // read (the file is sparse: it takes no disk).
    const fs::path padded = root.path() / "padded.jpg";
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", cv::Mat(64, 64, CV_8UC3, cv::Scalar(30, 120, 200)), jpeg));
    writeBytes(padded, jpeg);
    fs::resize_file(padded, 2'200'000'000);
    for (const auto& result : {img::loadFitting(padded, 2048), img::Image::load(padded)}) {
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().find("is larger than any picture Pellix opens"), std::string::npos) << result.error();
    }
    // A device gives bytes without end: it is refused, not read.
    for (const auto& result : {img::loadFitting("/dev/zero", 2048), img::Image::load("/dev/zero")}) {
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().find("is not a file that holds a picture"), std::string::npos) << result.error();
    }
}

// A PNG is read to its IEND chunk whether it fits or is read reduced: a file that ends with its
// pixels, or whose last chunk is damaged, is refused as one cut in its pixels is.
TEST(PictureFitting, APngWithoutAWholeEndIsRefusedWhetherOrNotItFits) {
    test::TempRoot root;
    for (const int width : {64, 3000}) {
        const fs::path file = root.path() / "picture.png";
        writeWithOpenCV(file, pattern(width, 24));
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_TRUE(img::loadFitting(file, 2048)) << "whole, it reads";
        std::vector<std::uint8_t> damagedEnd = whole;
        damagedEnd.back() ^= 0xFF;
        for (const auto& [name, bytes] : {std::pair{"without its IEND chunk", std::vector(whole.begin(), whole.end() - 12)},
                                          std::pair{"with its IEND chunk damaged", damagedEnd}}) {
            SCOPED_TRACE(std::to_string(width) + " wide, " + name);
            writeBytes(file, bytes);
            EXPECT_FALSE(img::loadFitting(file, 2048));
        }
    }
}

namespace {
// Bytes this thread has read through system calls so far.
std::uint64_t bytesReadByThisThread() {
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}
}  // namespace

// What follows a JPEG's end-of-image marker is no part of it: a phone's motion-photo movie, a
// second picture, padding. The picture reads as it does without them, whether it fits or is read
// reduced, and the file is read no further than the marker.
TEST(PictureFitting, AJpegWithDataAfterItsEndReadsAsTheJpegAlone) {
    test::TempRoot root;
    std::vector<std::uint8_t> movie = {0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'm', 'p', '4', '2'};
    cv::RNG random(56);
    for (int i = 0; i < 200'000; ++i) movie.push_back(static_cast<std::uint8_t>(random.uniform(0, 256)));
    // Marker bytes inside the movie, an end-of-image among them, must not count as the picture's.
    movie.insert(movie.begin() + 1000, {0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x04});
    std::vector<std::uint8_t> second;
    ASSERT_TRUE(cv::imencode(".jpg", cv::Mat(40, 40, CV_8UC3, cv::Scalar(200, 10, 10)), second));
    struct Tail {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } tails[] = {
        {"nothing", {}},
        {"zero padding", std::vector<std::uint8_t>(4096, 0)},
        {"a motion-photo movie", movie},
        {"a second picture", second},
    };
    for (const cv::Size size : {cv::Size(300, 200), cv::Size(2600, 120)}) {
        cv::Mat straight = pattern(size.width, size.height), bgr;
        cv::cvtColor(straight, bgr, cv::COLOR_BGRA2BGR);
        std::vector<std::uint8_t> jpeg;
        ASSERT_TRUE(cv::imencode(".jpg", bgr, jpeg));
        const fs::path alone = root.path() / "alone.jpg";
        writeBytes(alone, jpeg);
        const auto expected = img::loadFitting(alone, 2048);
        ASSERT_TRUE(expected) << expected.error();
        const auto expectedWhole = img::Image::load(alone);
        ASSERT_TRUE(expectedWhole) << expectedWhole.error();
        for (const auto& tail : tails) {
            SCOPED_TRACE(std::to_string(size.width) + " wide, followed by " + tail.name);
            std::vector<std::uint8_t> bytes = jpeg;
            bytes.insert(bytes.end(), tail.bytes.begin(), tail.bytes.end());
            const fs::path file = root.path() / "tailed.jpg";
            writeBytes(file, bytes);
            const auto fitted = img::loadFitting(file, 2048);
            ASSERT_TRUE(fitted) << fitted.error();
            EXPECT_EQ(difference(fitted.value()->pixels()->mat(), expected.value()->pixels()->mat()).second, 0);
            for (const auto& whole : {img::Image::load(file), img::Image::decode(bytes)}) {
                ASSERT_TRUE(whole) << whole.error();
                EXPECT_EQ(difference(whole.value()->pixels()->mat(), expectedWhole.value()->pixels()->mat()).second, 0);
            }
        }
    }

    // 1.5 GB of padding (a sparse file: no disk) is not read.
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", cv::Mat(512, 512, CV_8UC3, cv::Scalar(30, 120, 200)), jpeg));
    const fs::path padded = root.path() / "padded.jpg";
    writeBytes(padded, jpeg);
    fs::resize_file(padded, 1'500'000'000);
    for (const bool fitting : {true, false}) {
        SCOPED_TRACE(fitting ? "fitted" : "whole");
        const std::uint64_t before = bytesReadByThisThread();
        const auto read = fitting ? img::loadFitting(padded, 2048) : img::Image::load(padded);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read.value()->size(), (core::Size2D{512, 512}));
        EXPECT_LT(bytesReadByThisThread() - before, std::uint64_t{16} << 20);
    }
}

// A picture file padded with zeros (200 MB of them, in a sparse file) is read with the memory of
// its picture, not of its file: a JPEG whose picture data runs on in zeros up to its end-of-image
// marker, baseline or progressive, and a PNG with zeros after its end. They are read in a process
// of their own, so that nothing before moved its peak.
TEST(PictureFitting, APictureFilePaddedWithZerosTakesTheMemoryOfItsPicture) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TempRoot root;
    const cv::Mat straight = pattern(600, 400);
    cv::Mat bgr;
    cv::cvtColor(straight, bgr, cv::COLOR_BGRA2BGR);
    constexpr std::uintmax_t zeros = 200'000'000;
    struct Case {
        const char* file;
        std::function<void(const fs::path&)> write;
    } cases[] = {
        {"baseline.jpg", [&](const fs::path& file) {
             std::vector<std::uint8_t> jpeg;
             ASSERT_TRUE(cv::imencode(".jpg", bgr, jpeg));
             writeBytes(file, {jpeg.begin(), jpeg.end() - 2});
             fs::resize_file(file, jpeg.size() - 2 + zeros);
             std::ofstream(file, std::ios::binary | std::ios::app).write("\xFF\xD9", 2);
         }},
        {"progressive.jpg", [&](const fs::path& file) {
             std::vector<std::uint8_t> jpeg;
             ASSERT_TRUE(cv::imencode(".jpg", bgr, jpeg, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}));
             writeBytes(file, {jpeg.begin(), jpeg.end() - 2});
             fs::resize_file(file, jpeg.size() - 2 + zeros);
             std::ofstream(file, std::ios::binary | std::ios::app).write("\xFF\xD9", 2);
         }},
        {"zeros-after-its-end.png", [&](const fs::path& file) {
             writeWithOpenCV(file, straight);
             fs::resize_file(file, fs::file_size(file) + zeros);
         }},
    };
    for (const auto& c : cases) c.write(root.path() / c.file);
    EXPECT_EXIT(
        {
            bool fine = true;
            for (const auto& c : cases) {
                bool read = false;
                const double rise = test::peakMemoryRiseMb([&] {
                    const auto result = img::loadFitting(root.path() / c.file, 2048);
                    read = result && result.value()->size() == core::Size2D{600, 400};
                });
                std::fprintf(stderr, "%s: read %s, peak memory %.0f MB higher\n", c.file, read ? "whole" : "NOT", rise);
                fine = fine && read && rise < 64;
            }
            std::fprintf(stderr, "all read\n");
            std::exit(fine ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "all read");
}

// A picture whose data stops long before the picture its header states is refused where it stops,
// with the memory of what it read: a progressive JPEG of 20000 x 20000 pixels, whose coefficients
// alone would take 1.2 GB, is not filled in grey to its end, and the block sums of a PNG of that
// size (38 MB for a reading at 1536) are not all laid out. Each is read in a process of its own, so
// that nothing before moved its peak.
TEST(PictureFitting, APictureCutShortIsRefusedWhereItStops) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators mark the memory they hand out";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TempRoot root;
    const struct {
        const char* file;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"progressive.jpg", test::jpegClaiming(20000, 20000, true), "JPEG data ends before its picture does"},
        {"header.png", test::pngClaiming(20000, 20000), "Not enough image data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeBytes(root.path() / c.file, c.bytes);
        EXPECT_EXIT(
            {
                core::Result<img::ImagePtr> read = core::Error{"not read"};
                const double rise = test::peakMemoryRiseMb([&] { read = img::loadFitting(root.path() / c.file, 1536); });
                const bool refused = !read && read.error().find(c.says) != std::string::npos;
                std::fprintf(stderr, "%s, peak memory %.0f MB higher\n", refused ? "refused" : "NOT refused", rise);
                std::exit(refused && rise < 16 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "refused");
    }
}

// Held to a memory of its own, the JPEG decoder refuses a progressive picture whose coefficients
// would take more (they are kept whole, whatever size the picture is read at), in our own words; a
// baseline picture keeps none and reads, and so does a progressive one within the memory.
TEST(PictureFitting, AProgressiveJpegNeedingMoreThanTheDecodersMemoryIsRefused) {
    test::TempRoot root;
    cv::Mat bgr;
    cv::cvtColor(pattern(600, 400), bgr, cv::COLOR_BGRA2BGR);
    // Its coefficients: two bytes for each pixel's brightness and each of its two colours at a quarter.
    constexpr std::size_t coefficients = 600 * 400 * 2 * 3 / 2;
    const struct {
        const char* name;
        bool progressive;
        std::size_t memory;
        bool reads;
    } cases[] = {
        {"progressive, beyond the memory", true, coefficients / 2, false},
        {"progressive, within the memory", true, coefficients * 2, true},
        {"baseline", false, coefficients / 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = root.path() / "picture.jpg";
        std::vector<std::uint8_t> jpeg;
        ASSERT_TRUE(cv::imencode(".jpg", bgr, jpeg, {cv::IMWRITE_JPEG_PROGRESSIVE, c.progressive}));
        writeBytes(file, jpeg);
        const auto read = img::loadFittingWithin(file, 300, c.memory);
        ASSERT_EQ(read.ok(), c.reads) << read.error();
        if (read) EXPECT_EQ(read.value()->size(), (core::Size2D{300, 200}));
        else EXPECT_NE(read.error().find("needs more memory to decode than it may take"), std::string::npos) << read.error();
    }
}

// The end-of-image marker must be the picture's own: a cut file stays refused though bytes that
// look like the marker come earlier (a thumbnail in its metadata, a cut in the middle of a scan).
TEST(PictureFitting, ACutJpegIsRefusedWhateverMarkersItsDataHolds) {
    cv::Mat bgr;
    cv::cvtColor(pattern(200, 150), bgr, cv::COLOR_BGRA2BGR);
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", bgr, jpeg));
    std::vector<std::uint8_t> thumbnail;
    ASSERT_TRUE(cv::imencode(".jpg", cv::Mat(8, 8, CV_8UC3, cv::Scalar(1, 2, 3)), thumbnail));
    std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), thumbnail.begin(), thumbnail.end());
    const std::size_t length = app1.size() - 2;
    app1[2] = static_cast<std::uint8_t>(length >> 8), app1[3] = static_cast<std::uint8_t>(length);
    std::vector<std::uint8_t> withThumbnail = jpeg;
    withThumbnail.insert(withThumbnail.begin() + 2, app1.begin(), app1.end());
    ASSERT_TRUE(img::Image::decode(withThumbnail)) << "whole, it reads";
    for (const auto& [name, whole] : {std::pair{"plain", jpeg}, std::pair{"with a thumbnail", withThumbnail}}) {
        // Without its marker; in the middle of a scan; just after the thumbnail's own marker.
        for (const std::size_t kept : {whole.size() - 2, whole.size() / 2, 2 + app1.size()}) {
            SCOPED_TRACE(std::string(name) + ", cut to " + std::to_string(kept) + " bytes");
            const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(kept));
            const auto read = img::Image::decode(cut);
            ASSERT_FALSE(read);
            EXPECT_NE(read.error().find("JPEG data ends before its end-of-image marker"), std::string::npos) << read.error();
        }
    }
}
