/*
 * Checks how pictures are decoded, encoded, turned upright and refused, with bitmaps made here and
 * one portrait file. Most tests send pixels through an encoder and back and compare them; others
 * damage the encoded bytes in a chosen place and look for a telling fragment of the error. Reading
 * a size and checking a file's end are tested on files in a temporary folder, because those
 * functions take a path and work without decoding. Bitmaps hold premultiplied BGRA while PNG holds
 * straight alpha, so exact comparison is kept for pixels that are opaque or fully transparent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/image/Image.hpp"
#include "platform/image/ImageCodec.hpp"
#include "platform/image/JpegDecoder.hpp"
#include "tests/support/PngChunk.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
using img::Orientation;

namespace {

// A small picture where every pixel differs, so any wrong turn shows.
img::Bitmap numbered(int w, int h) {
    // Blue wraps from column 13 on (260 becomes 4), but 20 × x modulo 256 repeats only after 64
    // columns, and green likewise after 64 rows. Pixels therefore stay distinct up to 64 × 64,
    // which covers the sizes used here.
    img::Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b.row(y) + 4 * x;
            p[0] = static_cast<std::uint8_t>(x * 20);
            p[1] = static_cast<std::uint8_t>(y * 20);
            p[2] = static_cast<std::uint8_t>(x * 7 + y * 31);
            // Opaque, so the premultiplied and the straight colours are the same numbers.
            p[3] = 255;
        }
    return b;
}

// Where upright pixel (x, y) is stored, for stored size ws × hs (EXIF's definitions).
cv::Point storedAt(Orientation o, int x, int y, int ws, int hs) {
    // Maps from the upright picture back to the stored one. In the four cases that swap axes, x
    // runs over the stored height and y over the stored width. For a stored 6 × 4 picture with
    // orientation right, upright (0, 0) comes from stored (0, 3): the bottom left corner moves to
    // the top left, a quarter turn clockwise.
    switch (o) {
        case Orientation::up: return {x, y};
        case Orientation::down: return {ws - 1 - x, hs - 1 - y};
        case Orientation::upMirrored: return {ws - 1 - x, y};
        case Orientation::downMirrored: return {x, hs - 1 - y};
        case Orientation::left: return {ws - 1 - y, x};
        case Orientation::right: return {y, hs - 1 - x};
        case Orientation::leftMirrored: return {y, x};
        case Orientation::rightMirrored: return {ws - 1 - y, hs - 1 - x};
    }
    // Reached only by a value outside the enumeration; leaving out a default case lets the
    // compiler warn when an enumerator is not handled.
    return {};
}

// Reads through the stream's buffer, so no byte is skipped as white space. A file that cannot be
// opened gives an empty vector and no error.
std::vector<std::uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

class Orientations : public ::testing::TestWithParam<Orientation> {};

TEST_P(Orientations, UprightFollowsTheOrientationAndSizeIsInPoints) {
    const Orientation o = GetParam();
    const img::Bitmap stored = numbered(6, 4);
    // At scale 2 the 6 × 4 stored pixels measure 3 × 2 points, or 2 × 3 when the orientation swaps
    // the axes.
    auto image = img::Image::make(stored, 2.0, o);
    const img::Bitmap up = image->uprightBitmap();
    const bool swapped = img::swapsAxes(o);
    ASSERT_EQ(up.width(), swapped ? 4 : 6);
    ASSERT_EQ(up.height(), swapped ? 6 : 4);
    EXPECT_EQ(image->size(), (core::Size2D{up.width() / 2.0, up.height() / 2.0}));
    for (int y = 0; y < up.height(); ++y)
        for (int x = 0; x < up.width(); ++x) {
            // The stored size is passed for every orientation, not the upright one, because
            // storedAt counts back from the stored edges.
            const cv::Point s = storedAt(o, x, y, 6, 4);
            ASSERT_EQ(0, std::memcmp(up.row(y) + 4 * x, stored.row(s.y) + 4 * s.x, 4)) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(All, Orientations,
                         ::testing::Values(Orientation::up, Orientation::down, Orientation::left, Orientation::right,
                                           Orientation::upMirrored, Orientation::downMirrored,
                                           Orientation::leftMirrored, Orientation::rightMirrored));

TEST(ImageCodec, PngRoundTripKeepsPixelsAndStraightensAlpha) {
    img::Bitmap b = numbered(5, 3);
    // Premultiplied colours may not exceed their alpha, so the three set below stay at or under
    // 128. Straightened, 60 becomes 60 × 255 / 128 ≈ 119.5, and a rounded 120 comes back as 60.2;
    // this rounding is why the comparison allows a difference of 1.
    b.row(1)[3] = 128;  // one half-transparent pixel, premultiplied
    b.row(1)[0] = 60;
    b.row(1)[1] = 64;
    b.row(1)[2] = 0;
    auto bytes = img::Image::make(b)->encodePNG();
    ASSERT_TRUE(bytes) << bytes.error();
    auto decoded = img::Image::decode(*bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    const img::Bitmap& d = *(*decoded)->pixels();
    ASSERT_EQ(d.width(), 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(d.row(y)[4 * x + k], b.row(y)[4 * x + k], 1) << x << "," << y << "," << k;
}

// Opaque or not, stored upright or turned, a picture's PNG holds its upright straight pixels.
TEST(ImageCodec, APngHoldsTheUprightPixels) {
    img::Bitmap translucent = numbered(5, 3);
    // Pixel (3, 2) becomes fully transparent with its colours at zero, the only premultiplied form
    // such a pixel has. It goes through straight alpha without rounding, so the comparison below
    // can ask for a difference of exactly 0.
    translucent.row(2)[4 * 3 + 3] = 0;
    translucent.row(2)[4 * 3] = translucent.row(2)[4 * 3 + 1] = translucent.row(2)[4 * 3 + 2] = 0;
    for (const img::Bitmap& stored : {numbered(5, 3), translucent})
        for (const Orientation orientation : {Orientation::up, Orientation::left}) {
            SCOPED_TRACE(testing::Message() << "opaque " << stored.isOpaque() << ", orientation " << int(orientation));
            const auto picture = img::Image::make(stored, 1, orientation);
            auto bytes = picture->encodePNG();
            ASSERT_TRUE(bytes) << bytes.error();
            auto decoded = img::Image::decode(*bytes);
            ASSERT_TRUE(decoded) << decoded.error();
            // The decoded pixels are compared with the upright bitmap, not the stored one: the 5 ×
            // 3 picture turned left must come back as 3 × 5, with the turn already in its pixels.
            EXPECT_EQ(cv::norm((*decoded)->pixels()->mat(), picture->uprightBitmap().mat(), cv::NORM_INF), 0);
        }
}

TEST(ImageCodec, APhotoComesBackFromItsPngByteForByteAndCompressed) {
    auto photo = img::Image::load(test::dataPath("portrait.png"));
    ASSERT_TRUE(photo) << photo.error();
    const img::Bitmap& pixels = *(*photo)->pixels();
    auto bytes = (*photo)->encodePNG();
    ASSERT_TRUE(bytes) << bytes.error();
    // Half of the raw size: for the 512 × 512 portrait, 1,048,576 bytes of pixels must shrink
    // below 524,288. The cast comes first so that the product is computed in std::size_t.
    EXPECT_LT(bytes->size(), std::size_t(pixels.width()) * pixels.height() * 4 / 2);
    auto decoded = img::Image::decode(*bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    const img::Bitmap& back = *(*decoded)->pixels();
    ASSERT_EQ(back.width(), pixels.width());
    ASSERT_EQ(back.height(), pixels.height());
    // Rows are compared one at a time over their pixel bytes, so the test does not depend on rows
    // lying back to back in memory.
    for (int y = 0; y < pixels.height(); ++y)
        ASSERT_EQ(std::memcmp(back.row(y), pixels.row(y), std::size_t(pixels.width()) * 4), 0) << "row " << y;
}

TEST(ImageCodec, JpegExifOrientationBecomesThePicturesOrientation) {
    std::vector<std::uint8_t> jpeg;
    // OpenCV takes rows before columns, so this is 16 wide and 8 high; the quarter turn makes it 8
    // × 16 points below.
    cv::Mat bgr(8, 16, CV_8UC3, cv::Scalar(10, 120, 200));
    ASSERT_TRUE(cv::imencode(".jpg", bgr, jpeg));
    // APP1 "Exif" with a big-endian TIFF whose IFD0 holds orientation 6 (turned clockwise).
    const std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
                                            'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                                            0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0,
                                            0, 0, 0, 0};
    // The segment goes right after the two bytes of the start-of-image marker, which must remain
    // the first thing in the file.
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    auto decoded = img::Image::decode(jpeg);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ((*decoded)->orientation(), Orientation::right);
    EXPECT_EQ((*decoded)->size(), (core::Size2D{8, 16}));
}

TEST(ImageCodec, BadInputGivesAClearErrorNotACrash) {
    const auto portrait = readFile(test::dataPath("portrait.png"));
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", cv::Mat(32, 32, CV_8UC3, cv::Scalar(1, 2, 3)), jpeg));
    const std::string text = "this is not a picture";
    // The fragment in says ties each input to the check that must refuse it. Eight bytes of
    // signature, for instance, are enough to count as a PNG, so that case has to fail for its
    // missing end and not as an unknown format.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"empty", {}, "empty"},
        {"text", {text.begin(), text.end()}, "neither PNG nor JPEG"},
        {"truncated png", {portrait.begin(), portrait.begin() + portrait.size() / 2}, "IEND"},
        {"truncated jpeg", {jpeg.begin(), jpeg.begin() + jpeg.size() / 2}, "end-of-image"},
        {"png signature only", {portrait.begin(), portrait.begin() + 8}, "IEND"},
    };
    for (const auto& c : cases) {
        auto r = img::Image::decode(c.bytes);
        EXPECT_FALSE(r) << c.name;
        EXPECT_NE(r.error().find(c.says), std::string::npos) << c.name << ": " << r.error();
    }
    // A file that cannot be opened fails before any format is looked at, so it has a message of
    // its own.
    auto missing = img::Image::load(test::dataPath("portrait.png").parent_path() / "no-such-file.png");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error().find("cannot open"), std::string::npos);
}

// A picture file's size comes from its first bytes alone: a PNG's header, a JPEG's frame header
// after its other segments; a header beyond the limits is refused with them.
TEST(ImageCodec, APictureFilesSizeComesFromItsHeaderAlone) {
    test::TempRoot root;
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", cv::Mat(30, 40, CV_8UC3, cv::Scalar(1, 2, 3)), jpeg));
    auto huge = readFile(test::dataPath("portrait.png"));
    // Byte 16 follows the 8-byte signature and the chunk's 4-byte length and 4-byte type, and is
    // the width's highest byte: 0x7F × 2^24 is 2,130,706,432. The chunk's checksum no longer
    // matches either, yet the refusal must be about the size.
    huge[16] = 0x7F;  // IHDR's width: two thousand million pixels
    // A width or height of 0 stands for the portrait's own, taken from the decoded picture below
    // so that the header reading is checked against real decoding.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint64_t width, height;
        const char* refusal;  // empty when read
    } cases[] = {
        {"a PNG", readFile(test::dataPath("portrait.png")), 0, 0, ""},
        {"a JPEG, its frame header past the first bytes", jpeg, 40, 30, ""},
        {"a PNG larger than any picture opened", huge, 0, 0, "pixels on a side"},
    };
    const auto portrait = img::Image::load(test::dataPath("portrait.png")).value();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = root.path() / "picture";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read. Opening it also empties what the previous case left under the
        // same name.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        const auto read = img::readPictureDimensions(file);
        if (*c.refusal) {
            ASSERT_FALSE(read);
            EXPECT_NE(read.error().find(c.refusal), std::string::npos) << read.error();
            continue;
        }
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->width, c.width ? c.width : std::uint64_t(portrait->pixelWidth()));
        EXPECT_EQ(read->height, c.height ? c.height : std::uint64_t(portrait->pixelHeight()));
    }
}

// A PNG file cut before its IEND chunk is found so by a walk of its chunks, in its pixels or after
// them; a whole one is not, nor is a JPEG (its decoding finds where its data stops).
TEST(ImageCodec, APngFileCutBeforeItsEndIsFoundWithoutDecodingIt) {
    test::TempRoot root;
    const auto png = readFile(test::dataPath("portrait.png"));
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", cv::Mat(30, 40, CV_8UC3, cv::Scalar(1, 2, 3)), jpeg));
    // An IEND chunk has no data and takes 12 bytes: length, type and checksum of 4 each. Cutting
    // exactly those leaves the pixel data whole, so only a walk to the end can tell. The cut JPEG
    // expects no problem because this check judges PNG files alone.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool cut;
    } cases[] = {
        {"a whole PNG", png, false},
        {"a PNG cut in its pixels", {png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)}, true},
        {"a PNG without its IEND chunk", {png.begin(), png.end() - 12}, true},
        {"a JPEG cut in its pixels", {jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = root.path() / "picture";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        const auto problem = img::pictureFileEndProblem(file);
        // The result holds a value when there is a problem, so a whole file must give an empty
        // optional.
        EXPECT_EQ(problem.has_value(), c.cut);
        if (problem) {
            EXPECT_NE(problem->find("PNG data ends before its IEND chunk"), std::string::npos) << *problem;
        }
    }
}

// A chunk whose length is near 4 GiB sends the walk past the file's end, never back to where it
// was (in 32 bits, 0xFFFFFFF4 + 12 is 0): the walk ends finding no IEND, though one follows right
// behind the lying chunk, and a start's check of such a file ends. The walk's reads are counted
// and cut off, so that a walk that would loop fails here rather than running for ever.
TEST(ImageCodec, AChunkLengthNearFourGibibytesEndsTheWalkOfChunks) {
    // The signature takes 8 bytes and the IHDR chunk 8 + 13 + 4 = 25, so the lying chunk starts at
    // 33. Its next offset is 33 + 4,294,967,284 + 12 = 4,294,967,329, far past the 53 bytes there
    // are; cut to 32 bits it would be 33 again.
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const auto& chunk : {test::pngChunk("IHDR", {0, 0, 0, 4, 0, 0, 0, 3, 8, 2, 0, 0, 0}),
                              std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xF4, 't', 'E', 'X', 't'},
                              test::pngChunk("IEND", {})})
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    int reads = 0;
    // Stands in for reading a file: copies the 8 bytes of a chunk's length and type, or returns
    // false past the end. The call is counted before the bounds are checked, so even a refused
    // read shows in the count.
    const auto chunkAt = [&](std::uint64_t at, std::uint8_t* chunk) {
        if (++reads > 16 || at + 8 > bytes.size()) return false;
        std::memcpy(chunk, bytes.data() + at, 8);
        return true;
    };
    EXPECT_FALSE(img::pngChunksReachIend(bytes.size(), chunkAt));
    // The walk must compare the next offset with the size by itself: asking for a chunk past the
    // end would make a third read. This is an assertion because the file check below has no
    // cut-off, and a looping walk must not get that far.
    ASSERT_EQ(reads, 2) << "the header's chunk, then the lying one";

    test::TempRoot root;
    const auto file = root.path() / "lying.png";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const auto problem = img::pictureFileEndProblem(file);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("PNG data ends before its IEND chunk"), std::string::npos) << *problem;
}

// Other tests lean on these facts about the portrait: being opaque, for one, lets its PNG be
// compared byte for byte without rounding.
TEST(ImageCodec, RealPortraitLoadsUprightAndOpaque) {
    auto image = img::Image::load(test::dataPath("portrait.png"));
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ((*image)->size(), (core::Size2D{512, 512}));
    EXPECT_EQ((*image)->orientation(), Orientation::up);
    EXPECT_TRUE((*image)->pixels()->isOpaque());
}

// A JPEG decodes to the colours the decoder gives as BGR, every pixel opaque, for colour and grey
// pictures and for pictures whose width is not a whole number of blocks.
TEST(ImageCodec, JpegDecodesToItsColoursOpaque) {
    struct Case {
        const char* name;
        int width, height;
        bool grey;
    };
    // 48 × 32 and 40 × 24 divide evenly into blocks of 8; 37 × 19 does not, so its last blocks
    // reach past the picture and the excess must be dropped.
    const Case cases[] = {{"colour", 48, 32, false}, {"grey", 40, 24, true}, {"odd size", 37, 19, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat straight = img::Bitmap(numbered(c.width, c.height)).toStraightBGRA(), source;
        cv::cvtColor(straight, source, c.grey ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGRA2BGR);
        std::vector<std::uint8_t> jpeg;
        ASSERT_TRUE(cv::imencode(".jpg", source, jpeg));
        // JPEG loses detail, so the source cannot serve as the expected picture. The decoder's own
        // BGR output does, which leaves the step from BGR to opaque BGRA as what is tested.
        const auto bgr = img::decodeJpeg(jpeg);
        const auto image = img::Image::decode(jpeg);
        ASSERT_TRUE(bgr && image);
        const img::Bitmap& pixels = *(*image)->pixels();
        ASSERT_EQ(pixels.width(), c.width);
        ASSERT_EQ(pixels.height(), c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::uint8_t* p = pixels.row(y) + 4 * x;
                // The grey case is read as three channels too, since decodeJpeg gives BGR whatever
                // the file holds.
                const cv::Vec3b expected = bgr->at<cv::Vec3b>(y, x);
                ASSERT_EQ(cv::Vec4b(p[0], p[1], p[2], p[3]), cv::Vec4b(expected[0], expected[1], expected[2], 255))
                    << x << "," << y;
            }
        EXPECT_TRUE(pixels.isOpaque());
    }
}

// One pixel short of opaque anywhere, even the last of a row, makes a picture not opaque.
TEST(Bitmap, OneTranslucentPixelAnywhereMakesItNotOpaque) {
    // The four corners and one pixel inside. With 37 columns, the last pixel of a row is left over
    // from groups of 4, 8 or 16, where a check that takes several pixels at once could miss it.
    const cv::Point places[] = {{0, 0}, {36, 0}, {17, 9}, {0, 18}, {36, 18}};
    for (const cv::Point& at : places) {
        img::Bitmap bitmap = numbered(37, 19);
        ASSERT_TRUE(bitmap.isOpaque());
        // 254 is the smallest step below opaque, so a check with any tolerance would fail here.
        bitmap.row(at.y)[4 * at.x + 3] = 254;
        EXPECT_FALSE(bitmap.isOpaque()) << at;
    }
}

// An empty bitmap still makes a picture, of size 0 × 0, but PNG does not allow a zero width or
// height, so encoding must return an error.
TEST(ImageCodec, ZeroSizePictureCannotBeEncoded) {
    auto empty = img::Image::make(img::Bitmap());
    EXPECT_EQ(empty->size(), (core::Size2D{0, 0}));
    EXPECT_FALSE(empty->encodePNG());
}

TEST(ImageCodec, WritePngReplacesTheFileWhole) {
    test::TempRoot root;
    const auto path = root.path() / "picture.png";
    ASSERT_TRUE(img::Image::make(numbered(4, 4))->writePNG(path));
    // The second picture has another shape, so the size loaded below tells which of the two writes
    // the file holds.
    ASSERT_TRUE(img::Image::make(numbered(7, 2))->writePNG(path));
    auto back = img::Image::load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)->size(), (core::Size2D{7, 2}));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".partial"));
}
