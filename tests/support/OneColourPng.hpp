#pragma once
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "tests/support/PngChunk.hpp"

namespace pellix::test {

// A whole PNG of any size, every pixel of one opaque colour (straight RGBA), its pixel data
// compressed as far as deflate goes (20000 x 20000 pixels, 1.6 GB decoded, in about 1.6 MB): what a
// hostile server can send that is a valid picture. Made in a fraction of a second without ever
// holding its pixels: each row after the first repeats the one above (PNG's "up" filter, all zero
// bytes), and a stretch of such rows is compressed once, after a full flush that lets it stand on
// its own, then repeated.
inline std::vector<std::uint8_t> oneColourPng(std::uint32_t width, std::uint32_t height, std::uint8_t red = 200,
                                              std::uint8_t green = 90, std::uint8_t blue = 40) {
    const std::size_t rowBytes = 1 + std::size_t(width) * 4;
    std::vector<std::uint8_t> first(rowBytes), same(rowBytes, 0);
    for (std::size_t at = 1; at < rowBytes; at += 4) first[at] = red, first[at + 1] = green, first[at + 2] = blue, first[at + 3] = 255;
    same[0] = 2;  // up: each byte is the one above
    z_stream zip{};
    deflateInit2(&zip, 9, Z_DEFLATED, 15, 9, Z_RLE);
    std::vector<std::uint8_t> data;
    const auto compress = [&](const std::vector<std::uint8_t>& row, int flush) {
        std::uint8_t out[1 << 16];
        zip.next_in = const_cast<std::uint8_t*>(row.data());
        zip.avail_in = static_cast<uInt>(row.size());
        do {
            zip.next_out = out;
            zip.avail_out = sizeof out;
            deflate(&zip, flush);
            data.insert(data.end(), out, out + (sizeof out - zip.avail_out));
        } while (zip.avail_out == 0);
    };
    constexpr std::uint32_t stretch = 100;
    const std::uint32_t lead = (height - 1) % stretch, repeats = (height - 1) / stretch;
    compress(first, lead == 0 ? Z_FULL_FLUSH : Z_NO_FLUSH);
    for (std::uint32_t row = 1; row <= lead; ++row) compress(same, row == lead ? Z_FULL_FLUSH : Z_NO_FLUSH);
    const std::size_t stretchStart = data.size();
    if (repeats > 0)
        for (std::uint32_t row = 1; row <= stretch; ++row) compress(same, row == stretch ? Z_FULL_FLUSH : Z_NO_FLUSH);
    deflateEnd(&zip);
    const std::vector<std::uint8_t> compressedStretch(data.begin() + std::ptrdiff_t(stretchStart), data.end());
    for (std::uint32_t copy = 1; copy < repeats; ++copy) data.insert(data.end(), compressedStretch.begin(), compressedStretch.end());
    data.insert(data.end(), {0x03, 0x00});  // an empty final block
    uLong check = adler32(1, first.data(), static_cast<uInt>(first.size()));
    const uLong sameCheck = adler32(1, same.data(), static_cast<uInt>(same.size()));
    for (std::uint32_t row = 1; row < height; ++row) check = adler32_combine(check, sameCheck, static_cast<z_off_t>(rowBytes));
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<std::uint8_t>(check >> shift));

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    for (std::uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(side >> shift));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, not interlaced
    for (const auto& chunk : {pngChunk("IHDR", header), pngChunk("IDAT", data), pngChunk("IEND", {})})
        png.insert(png.end(), chunk.begin(), chunk.end());
    return png;
}

}  // namespace pellix::test
