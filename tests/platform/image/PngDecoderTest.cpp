// PNG pictures of every kind read as OpenCV reads them, and libpng's warnings on a damaged optional
// chunk stay off the terminal.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "platform/core/Console.hpp"
#include "platform/image/Image.hpp"
#include "platform/image/PictureFitting.hpp"
#include "tests/support/PngChunk.hpp"
#include "tests/support/TerminalCapture.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;

namespace {

// A PNG written by libpng: width × height samples of the colour type and bit depth, with a
// pattern where neighbours differ (and a palette of 16 entries with varying alpha).
std::vector<std::uint8_t> pngOf(int colourType, int bitDepth, bool interlaced, int width = 23, int height = 17) {
    // Handed to libpng as its output target, so it has to outlive every write call below and is
    // returned only after png_write_end.
    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so a picture it cannot write comes
    // back as an empty vector, which the first test asserts against before decoding.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            // The pointer given to png_set_write_fn is the vector itself; libpng calls this many
            // times with small pieces, so each one is appended.
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    png_byte alphas[16];
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 16; ++i) {
            // Every value fits a byte: at the last entry, i = 15, the colour is 240, 120, 115 and
            // the alpha 255, while entry 0 has alpha 0.
            palette[i] = {png_byte(i * 16), png_byte(255 - i * 9), png_byte(i * 5 + 40)};
            alphas[i] = png_byte(i * 17);
        }
        png_set_PLTE(png, info, palette, 16);
        png_set_tRNS(png, info, alphas, 16, nullptr);
    }
    // The palette and its alphas must be set before this call, because it writes the chunks that
    // come ahead of the pixels.
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const int sampleBytes = bitDepth == 16 ? 2 : 1;
    // One byte is kept for each sample even below 8 bits. libpng reads such rows as packed, so for
    // 23 pixels of 2 bits it takes only the first 6 bytes of a row, four pixels from each.
    std::vector<std::vector<png_byte>> rows(std::size_t(height), std::vector<png_byte>(std::size_t(width * channels * sampleBytes)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                // The x * y term keeps the last channel, often alpha, from being the first one
                // shifted by a constant. For 16-bit colour at x = 22, y = 16, c = 0 the level is
                // 814 + 1456 = 2270; times 7 that is 15890, stored high byte first as 62, 18.
                const unsigned level = unsigned(x * 37 + y * 91 + c * 53 + (c == channels - 1 ? x * y : 0));
                png_byte* at = rows[std::size_t(y)].data() + std::size_t((x * channels + c) * sampleBytes);
                if (colourType == PNG_COLOR_TYPE_PALETTE) at[0] = png_byte((x + y) % 16);
                else if (sampleBytes == 2) at[0] = png_byte(level * 7 >> 8), at[1] = png_byte(level * 7);
                else at[0] = png_byte(level);
            }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // Takes the whole picture at once, so libpng makes the seven Adam7 passes itself and the
    // interlaced cases need no loop of their own.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The bytes with a chunk put in right after the header chunk (which ends at byte 33).
std::vector<std::uint8_t> withChunkAfterHeader(std::vector<std::uint8_t> png, const char* type, const std::vector<std::uint8_t>& data) {
    const auto chunk = test::pngChunk(type, data);
    // 33 is the 8-byte signature plus the header chunk: 4 of length, 4 of type, 13 of data and 4
    // of checksum. A colour profile has to stand before the palette and the pixels, which this
    // position ensures.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

// An embedded colour profile libpng refuses with a warning: its header states a length it does not have.
std::vector<std::uint8_t> bogusColourProfile() {
    std::vector<std::uint8_t> profile(132, 0);
    profile[3] = 16;  // a stated length of 16 bytes, shorter than any profile's header
    uLongf size = compressBound(uLong(profile.size()));
    std::vector<std::uint8_t> compressed(size);
    compress(compressed.data(), &size, profile.data(), uLong(profile.size()));
    // compress sets size to the length really used, below the bound reserved; without the cut,
    // spare zero bytes would follow the zlib stream in the chunk.
    compressed.resize(size);
    std::vector<std::uint8_t> chunk{'s', 'R', 'G', 'B', 0, 0};  // profile name, its end, compression method
    chunk.insert(chunk.end(), compressed.begin(), compressed.end());
    return chunk;
}

// Decoded from memory or read from its file as it is decoded, alike.
TEST(PngDecoding, EveryKindOfPngReadsAsOpenCvReadsIt) {
    test::TempRoot root;
    struct Case {
        const char* name;
        int colourType, bitDepth;
        bool interlaced;
    } cases[] = {
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false},
        {"grey of 16 bits", PNG_COLOR_TYPE_GRAY, 16, false},
        {"grey of 2 bits", PNG_COLOR_TYPE_GRAY, 2, false},
        {"grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
        {"colour", PNG_COLOR_TYPE_RGB, 8, false},
        {"colour of 16 bits", PNG_COLOR_TYPE_RGB, 16, false},
        {"colour with alpha", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
        {"colour with alpha of 16 bits, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
        {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 4, false},
        {"palette, interlaced", PNG_COLOR_TYPE_PALETTE, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = pngOf(c.colourType, c.bitDepth, c.interlaced);
        ASSERT_FALSE(bytes.empty());
        const auto decoded = img::Image::decode(bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        // The Mat only wraps the bytes, hence the cast from const; imdecode reads them and bytes
        // stays alive throughout.
        const cv::Mat opencv = cv::imdecode(cv::Mat(1, int(bytes.size()), CV_8UC1, const_cast<std::uint8_t*>(bytes.data())),
                                            cv::IMREAD_UNCHANGED);
        const img::Bitmap expected = img::Bitmap::fromStraight(opencv);
        const cv::Mat& got = decoded.value()->pixels()->mat();
        // Sizes are asserted first because cv::norm throws when they differ. NORM_INF is the
        // largest single difference, so 0 means that every channel of every pixel agrees.
        ASSERT_EQ(got.size(), expected.mat().size());
        // Sixteen-bit samples may round to the neighbouring level.
        EXPECT_LE(cv::norm(got, expected.mat(), cv::NORM_INF), c.bitDepth == 16 ? 1 : 0);
        const auto file = root.path() / "kind.png";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // load opens the file.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const auto loaded = img::Image::load(file);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        // Compared with the decoded picture, not with OpenCV's, so no rounding is allowed here
        // even for 16 bits.
        EXPECT_EQ(cv::norm(loaded.value()->pixels()->mat(), got, cv::NORM_INF), 0) << "the file reads otherwise";
    }
}

TEST(PngDecoding, AWarningOfLibpngGoesToTheDebugLogNotTheTerminal) {
    test::TempRoot root;
    const auto clean = pngOf(PNG_COLOR_TYPE_RGB, 8, false, 64, 48);
    const auto file = root.path() / "profiled.png";
    const auto bytes = withChunkAfterHeader(clean, "iCCP", bogusColourProfile());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Cloned so that the pixels do not depend on the decoded image, a temporary that ends with
    // this statement.
    const auto expected = img::Image::decode(clean).value()->pixels()->mat().clone();

    struct Reader {
        const char* name;
        std::function<core::Result<img::ImagePtr>()> read;
    } readers[] = {
        {"whole", [&] { return img::Image::load(file); }},
        {"fitted row by row", [&] { return img::loadFitting(file, 16); }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        core::ConsoleCapture console;
        test::TerminalCapture terminal;
        const auto read = reader.read();
        // Released straight after the read, before any assertion can print.
        terminal.release();
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(terminal.text(), "") << "libpng printed on the terminal";
        // This also shows that the damaged chunk was reached; otherwise an empty terminal would
        // prove nothing.
        EXPECT_TRUE(console.contains("libpng warning: iCCP")) << "the warning is in the debug log";
        // The fitted read was asked for 16 from a 64 x 48 picture, so only the whole read can be
        // compared pixel by pixel.
        if (std::string(reader.name) == "whole") {
            EXPECT_EQ(cv::norm(read.value()->pixels()->mat(), expected, cv::NORM_INF), 0);
        }
    }
}

}  // namespace
