#include "platform/image/PngEncoder.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/core/Parallel.hpp"

namespace pellix::img {
namespace png_encoder {

constexpr std::array<std::uint8_t, 8> kSignature{137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::uint8_t kPaeth = 4;
// Rows are filtered and deflated in parts of about this many bytes, across the cores. A part's
// deflate starts afresh: run-length matches reach one byte back only, so that costs a few bytes.
constexpr std::size_t kPartBytes = 256 * 1024;

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void appendChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const auto* name = reinterpret_cast<const std::uint8_t*>(type);
    out.insert(out.end(), name, name + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(crc32(0, nullptr, 0), name, 4);
    if (!data.empty()) crc = crc32_z(crc, data.data(), data.size());  // zlib answers 0 for no bytes
    putBigEndian(out, static_cast<std::uint32_t>(crc));
}

// A BGRA row as RGBA bytes.
void toRgba(const std::uint8_t* bgra, int width, std::uint8_t* rgba) {
    for (int x = 0; x < width; ++x, bgra += 4, rgba += 4) {
        rgba[0] = bgra[2];
        rgba[1] = bgra[1];
        rgba[2] = bgra[0];
        rgba[3] = bgra[3];
    }
}

// The Paeth filter of an RGBA row of `bytes` bytes against the row above (zeros above the first).
// In 16-bit lanes without branches, which the compiler vectorises.
void paethRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t bytes, std::uint8_t* out) {
    *out++ = kPaeth;
    for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
    for (std::size_t i = 4; i < bytes; ++i) {
        const std::int16_t a = row[i - 4], b = above[i], c = above[i - 4];
        const std::int16_t up = b - c, left = a - c, both = up + left;
        const std::int16_t pa = up < 0 ? -up : up, pb = left < 0 ? -left : left, pc = both < 0 ? -both : both;
        std::int16_t predicted = pb <= pc ? b : c;
        predicted = pa <= pb && pa <= pc ? a : predicted;
        out[i] = static_cast<std::uint8_t>(row[i] - predicted);
    }
}

// Rows [first, end) filtered and deflated as raw deflate data that ends on a byte boundary (the
// last part ends the stream), with the Adler-32 of the filtered bytes.
struct Part {
    std::vector<std::uint8_t> deflated;
    uLong adler = 1;
    std::size_t filteredBytes = 0;
    bool failed = false;
};

Part deflatePart(const cv::Mat& bgra, int first, int end, bool last) {
    Part part;
    const std::size_t rowBytes = std::size_t(bgra.cols) * 4;
    std::vector<std::uint8_t> above(rowBytes, 0), current(rowBytes), filtered((rowBytes + 1) * std::size_t(end - first));
    if (first > 0) toRgba(bgra.ptr<std::uint8_t>(first - 1), bgra.cols, above.data());
    for (int y = first; y < end; ++y) {
        toRgba(bgra.ptr<std::uint8_t>(y), bgra.cols, current.data());
        paethRow(current.data(), above.data(), rowBytes, filtered.data() + (rowBytes + 1) * std::size_t(y - first));
        std::swap(above, current);
    }
    part.filteredBytes = filtered.size();
    part.adler = adler32_z(adler32(0, nullptr, 0), filtered.data(), filtered.size());
    z_stream stream{};
    // Fast deflate with run-length matches only: photos filtered by Paeth gain little from more.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) {
        part.failed = true;
        return part;
    }
    part.deflated.resize(deflateBound(&stream, filtered.size()) + 16);
    stream.next_in = filtered.data();
    stream.avail_in = static_cast<uInt>(filtered.size());
    stream.next_out = part.deflated.data();
    stream.avail_out = static_cast<uInt>(part.deflated.size());
    const int flushed = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    part.failed = last ? flushed != Z_STREAM_END : flushed != Z_OK || stream.avail_in != 0;
    part.deflated.resize(stream.total_out);
    deflateEnd(&stream);
    return part;
}

}  // namespace png_encoder

core::Result<std::vector<std::uint8_t>> encodePngRows(const cv::Mat& straightBGRA) {
    using namespace png_encoder;
    if (straightBGRA.empty() || straightBGRA.type() != CV_8UC4) return core::Error{"encoding .png failed: no BGRA picture"};
    const int rows = straightBGRA.rows;
    const int rowsPerPart = static_cast<int>(std::max<std::size_t>(1, kPartBytes / (std::size_t(straightBGRA.cols) * 4 + 1)));
    const int partCount = (rows + rowsPerPart - 1) / rowsPerPart;
    std::vector<Part> parts(partCount);
    core::parallelFor(0, partCount, 1, [&](int begin, int end) {
        for (int p = begin; p < end; ++p)
            parts[p] = deflatePart(straightBGRA, p * rowsPerPart, std::min(rows, (p + 1) * rowsPerPart), p == partCount - 1);
    });

    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(straightBGRA.cols));
    putBigEndian(header, static_cast<std::uint32_t>(rows));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, RGBA, deflate, adaptive filters, no interlace
    appendChunk(out, "IHDR", header);
    // The zlib stream runs through the parts' chunks: its header before the first, the Adler-32
    // of all filtered bytes after the last.
    uLong adler = adler32(0, nullptr, 0);
    for (int p = 0; p < partCount; ++p) {
        Part& part = parts[p];
        if (part.failed) return core::Error{"encoding .png failed: deflate failed"};
        adler = adler32_combine(adler, part.adler, static_cast<z_off_t>(part.filteredBytes));
        if (p == 0) part.deflated.insert(part.deflated.begin(), {0x78, 0x01});  // deflate, 32 K window, fastest
        if (p == partCount - 1) putBigEndian(part.deflated, static_cast<std::uint32_t>(adler));
        appendChunk(out, "IDAT", part.deflated);
    }
    appendChunk(out, "IEND", {});
    return out;
}

}  // namespace pellix::img
