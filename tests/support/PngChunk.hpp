#pragma once
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace pellix::test {

// One PNG chunk as it stands in a file: its length, its type, its data and the check over type and data.
inline std::vector<std::uint8_t> pngChunk(const char* type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> chunk;
    const auto length = static_cast<std::uint32_t>(data.size());
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<std::uint8_t>(length >> s));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const auto crc = static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<unsigned>(chunk.size() - 4)));
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<std::uint8_t>(crc >> s));
    return chunk;
}

// A PNG whose header states any size, with a token of pixel data; as big a claim as a hostile file can make.
inline std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        const auto whole = pngChunk(type, data);
        bytes.insert(bytes.end(), whole.begin(), whole.end());
    };
    std::vector<std::uint8_t> ihdr;
    for (std::uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> s));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    chunk("IEND", {});
    return bytes;
}

// A whole PNG of one colour (red, green, blue) at any size, made in a moment: its rows are
// deflated a few at a time, each piece flushed whole so that it refers to nothing before it, and
// the same piece stands for every run of equal rows. A 20000 x 20000 picture takes about 1.2 MB.
inline std::vector<std::uint8_t> flatPng(std::uint32_t width, std::uint32_t height, std::uint8_t red,
                                         std::uint8_t green, std::uint8_t blue) {
    const auto deflated = [](const std::vector<std::uint8_t>& row, std::uint32_t rows, int flush) {
        z_stream stream{};
        deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_RLE);
        std::vector<std::uint8_t> out;
        std::uint8_t buffer[1 << 16];
        for (std::uint32_t n = 0; n < rows; ++n) {
            stream.next_in = const_cast<Bytef*>(row.data());
            stream.avail_in = static_cast<uInt>(row.size());
            do {
                stream.next_out = buffer;
                stream.avail_out = sizeof buffer;
                deflate(&stream, n + 1 == rows ? flush : Z_NO_FLUSH);
                out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
            } while (stream.avail_out == 0 || stream.avail_in > 0);
        }
        deflateEnd(&stream);
        return out;
    };
    // The first row states its first pixel and no change after it (filter Sub), each later row no
    // change from the one above (filter Up).
    std::vector<std::uint8_t> first(1 + std::size_t(width) * 3, 0), next(first.size(), 0);
    first[0] = 1;
    first[1] = red;
    first[2] = green;
    first[3] = blue;
    next[0] = 2;
    std::vector<std::uint8_t> data = {0x78, 0xDA};
    uLong check = adler32(0, nullptr, 0);
    const auto add = [&](const std::vector<std::uint8_t>& row, std::uint32_t rows, std::uint32_t times) {
        if (rows == 0 || times == 0) return;
        const auto piece = deflated(row, rows, Z_FULL_FLUSH);
        uLong pieceCheck = adler32(0, nullptr, 0);
        for (std::uint32_t n = 0; n < rows; ++n) pieceCheck = adler32(pieceCheck, row.data(), uInt(row.size()));
        for (std::uint32_t n = 0; n < times; ++n) {
            data.insert(data.end(), piece.begin(), piece.end());
            check = adler32_combine(check, pieceCheck, z_off_t(rows) * z_off_t(row.size()));
        }
    };
    constexpr std::uint32_t kRowsAPiece = 16;
    add(first, 1, 1);
    add(next, kRowsAPiece, (height - 1) / kRowsAPiece);
    add(next, (height - 1) % kRowsAPiece, 1);
    const auto end = deflated({}, 1, Z_FINISH);
    data.insert(data.end(), end.begin(), end.end());
    for (int s = 24; s >= 0; s -= 8) data.push_back(static_cast<std::uint8_t>(check >> s));

    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<std::uint8_t>(v >> s));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    for (const auto& chunk : {pngChunk("IHDR", header), pngChunk("IDAT", data), pngChunk("IEND", {})})
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return bytes;
}

}  // namespace pellix::test
