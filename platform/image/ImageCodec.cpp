/*
 * Judges PNG and JPEG data by walking its chunks and segments, without decoding a pixel. Bytes in
 * memory go through inspectPicture, which settles format, ending, size and orientation in that
 * order; the functions that take a path first check what kind of file it is and how large. The
 * parsers test offsets against the data's end and answer with an empty optional when something is
 * not there. Where the optional holds a message instead, empty means no problem was found.
 * JpegEndFinder keeps its position between calls, so a file can be searched while it is read in
 * pieces.
 */
#include "platform/image/ImageCodec.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/core/Files.hpp"

namespace pellix::img {
namespace {
constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Reads four bytes unchecked: callers make sure they exist. The casts come before the shifts
// because a byte of 0x80 or more shifted by 24 would not fit a signed int. 00 00 01 00 gives 256.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::string withThousands(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in 1234567
        // before the 2 (six left) and the 5 (three left), giving 1,234,567. The test on i keeps
        // 123 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// Start-of-frame markers carry the frame size; C4 (Huffman tables), C8 and CC (arithmetic
// coding) share the range but are other segments.
bool isStartOfFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}
}  // namespace

// Steps from chunk header to chunk header, starting after the 8-byte signature, and asks chunkAt
// for just the length and type. Each chunk takes 12 bytes besides its data (length, type, CRC), so
// an IHDR of 13 data bytes at 8 puts the next chunk at 33. A chunkAt that returns false ends the
// walk as not found.
bool pngChunksReachIend(std::uint64_t size, const PngChunkReader& chunkAt) {
    std::uint8_t chunk[8];
    // The next offset is summed in 64 bits: in 32, a length of 0xFFFFFFF4 would bring the walk
    // back to the chunk it is on, for ever.
    for (std::uint64_t at = 8; at + 8 <= size && chunkAt(at, chunk); at += 12 + std::uint64_t(be32(chunk)))
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) return true;
    return false;
}

// Reads the orientation tag (0x0112) of IFD0 in a TIFF block.
std::optional<int> exifBlockOrientation(std::span<const std::uint8_t> tiff) {
    if (tiff.size() < 8) return std::nullopt;
    // The block names its own byte order, II for little-endian and MM for big-endian, and every
    // number read below depends on it.
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return std::nullopt;
    // Offsets in the block come from the data and may point anywhere, so both readers check them
    // against the block's end and give nothing when they fall outside.
    auto u16 = [&](std::size_t at) -> std::optional<unsigned> {
        if (at + 2 > tiff.size()) return std::nullopt;
        return little ? unsigned(tiff[at] | (tiff[at + 1] << 8)) : unsigned((tiff[at] << 8) | tiff[at + 1]);
    };
    auto u32 = [&](std::size_t at) -> std::optional<std::uint32_t> {
        if (at + 4 > tiff.size()) return std::nullopt;
        const std::uint8_t* p = tiff.data() + at;
        return little ? std::uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24)) : be32(p);
    };
    // Bytes 4 to 7 hold the offset of IFD0, counted from the start of the block.
    const auto ifd = u32(4);
    if (!ifd) return std::nullopt;
    const auto count = u16(*ifd);
    if (!count) return std::nullopt;
    for (unsigned i = 0; i < *count; ++i) {
        // The directory is a 2-byte entry count followed by 12-byte entries. With the directory at
        // 8, the first entry is at 10 and the second at 22.
        const std::size_t entry = std::size_t(*ifd) + 2 + 12 * std::size_t(i);
        const auto tag = u16(entry);
        if (!tag) return std::nullopt;
        if (*tag != 0x0112) continue;
        // The value field follows the tag (2 bytes), type (2) and count (4). A 16-bit value sits
        // in its first two bytes in either byte order, so one read serves both.
        const auto value = u16(entry + 8);
        // A value outside 1…8 counts as no orientation, which leaves the choice of a default to
        // the caller.
        if (value && *value >= 1 && *value <= 8) return static_cast<int>(*value);
        return std::nullopt;
    }
    return std::nullopt;
}

// Needs at most the first 8 bytes, which is why pictureFileFormat reads no more. Shorter data can
// still be recognised as JPEG, from 3 bytes on.
ImageFormat sniffFormat(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSignature, 8) == 0) return ImageFormat::png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageFormat::jpeg;
    return ImageFormat::unknown;
}

std::optional<PictureDimensions> headerDimensions(std::span<const std::uint8_t> bytes, ImageFormat format) {
    if (format == ImageFormat::png) {
        // The signature, then IHDR's length and type, then width and height.
        if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return std::nullopt;
        return PictureDimensions{be32(bytes.data() + 16), be32(bytes.data() + 20)};
    }
    if (format == ImageFormat::jpeg) {
        // Starts after the two-byte start-of-image marker; from there `at` stands on the 0xFF of a
        // marker at each turn of the loop.
        std::size_t at = 2;
        while (at + 4 <= bytes.size()) {
            if (bytes[at] != 0xFF) return std::nullopt;
            const std::uint8_t marker = bytes[at + 1];
            if (marker == 0xFF) {  // fill byte
                ++at;
                continue;
            }
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
                at += 2;
                continue;
            }
            if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the pixels
            // The length counts its own two bytes but not the marker's, so less than 2 is
            // malformed and the next marker is at + 2 + length.
            const std::size_t length = (std::size_t(bytes[at + 2]) << 8) | bytes[at + 3];
            if (length < 2) return std::nullopt;
            if (isStartOfFrame(marker)) {
                // Marker, length, one byte of sample precision, then height before width: 9 bytes
                // in all, 7 of them counted by the length. FF C0 00 11 08 0B B8 0F A0 gives height
                // 3000 and width 4000.
                if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
                const std::uint64_t height = (std::uint64_t(bytes[at + 5]) << 8) | bytes[at + 6];
                const std::uint64_t width = (std::uint64_t(bytes[at + 7]) << 8) | bytes[at + 8];
                return PictureDimensions{width, height};
            }
            // This may step past the bytes at hand when they are just the start of a file. The
            // loop then ends without a size, and readPictureDimensions tries again with a longer
            // start.
            at += 2 + length;
        }
    }
    return std::nullopt;
}

std::optional<std::string> dimensionProblem(PictureDimensions d) {
    if (d.width == 0 || d.height == 0) return "the picture has no pixels";
    const std::string size = withThousands(d.width) + " x " + withThousands(d.height) + " pixels";
    if (d.width > kMaximumPictureSide || d.height > kMaximumPictureSide)
        return "the picture is " + size + "; pictures may be at most " + withThousands(kMaximumPictureSide) +
               " pixels on a side";
    // The side limit is tested first, so a long thin picture is reported by its side. The millions
    // in the message are rounded down: 123,900,000 pixels read as 123.
    if (d.width * d.height > kMaximumPicturePixels)
        return "the picture is " + size + " (" + withThousands(d.width * d.height / 1'000'000) +
               " million pixels); pictures may have at most " + withThousands(kMaximumPicturePixels / 1'000'000) +
               " million pixels";
    return std::nullopt;
}

std::optional<std::string> truncationProblem(std::span<const std::uint8_t> bytes, ImageFormat format) {
    if (format == ImageFormat::png) {
        const auto chunkAt = [&](std::uint64_t at, std::uint8_t* chunk) {
            // No bounds check is needed here: pngChunksReachIend asks for a chunk only after
            // testing that its 8 bytes lie within the size.
            std::memcpy(chunk, bytes.data() + at, 8);
            return true;
        };
        if (pngChunksReachIend(bytes.size(), chunkAt)) return std::nullopt;
        return "PNG data ends before its IEND chunk";
    }
    // All the bytes are here, so a fresh finder and one call settle it; no end found means the
    // data is cut off.
    if (format == ImageFormat::jpeg && !JpegEndFinder().find(bytes)) return "JPEG data ends before its end-of-image marker";
    return std::nullopt;
}

// Gives the offset just past the end-of-image marker, or nothing when more bytes are needed. at_
// and inScan_ survive between calls, so each call must pass the same data from its first byte,
// possibly grown; bytes already walked are not searched again.
std::optional<std::size_t> JpegEndFinder::find(std::span<const std::uint8_t> bytes) {
    const std::size_t size = bytes.size();
    // The next 0xFF from `at_` on; false (with `at_` at the end) when there is none yet.
    const auto nextFF = [&] {
        // at_ can lie beyond size when a segment's body has not arrived yet. The test avoids a
        // wrapped size - at_, and the max keeps at_ where it is instead of pulling it back into
        // that segment.
        const void* found = at_ < size ? std::memchr(bytes.data() + at_, 0xFF, size - at_) : nullptr;
        at_ = found ? std::size_t(static_cast<const std::uint8_t*>(found) - bytes.data()) : std::max(at_, size);
        return found != nullptr;
    };
    while (true) {
        // Scan data: 0xFF is followed by a stuffed zero, a restart marker, fill, or the next marker.
        while (inScan_) {
            // When 0xFF is the last byte so far, at_ stays on it, so the next call sees it
            // together with the byte that follows.
            if (!nextFF() || at_ + 1 >= size) return std::nullopt;
            const std::uint8_t next = bytes[at_ + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) at_ += 2;
            else if (next == 0xFF) ++at_;
            else inScan_ = false;
        }
        // Between segments decoders skip stray bytes to the next marker; so does the walk.
        if (!nextFF() || at_ + 2 > size) return std::nullopt;
        // A marker that ended the scan above is read again here, as at_ was left on its 0xFF.
        const std::uint8_t marker = bytes[at_ + 1];
        if (marker == 0xFF) {  // fill
            ++at_;
            continue;
        }
        if (marker == 0xD9) return at_ + 2;
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
            at_ += 2;
            continue;
        }
        if (at_ + 4 > size) return std::nullopt;
        const std::size_t length = (std::size_t(bytes[at_ + 2]) << 8) | bytes[at_ + 3];
        // Skipping the segment by its length keeps an FF D9 inside it, such as the end of an EXIF
        // thumbnail, from passing for the picture's end. A length below 2 is taken as 2, so the
        // walk resumes after the length field.
        at_ += 2 + std::max<std::size_t>(length, 2);
        // A progressive JPEG has several scans: a marker ends one, and the next start of scan sets
        // the flag again.
        inScan_ = marker == 0xDA;  // start of scan: its entropy-coded data follows the header
    }
}

core::Result<PictureHeader> inspectPicture(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return core::Error{"image data is empty"};
    PictureHeader header;
    header.format = sniffFormat(bytes);
    if (header.format == ImageFormat::unknown) return core::Error{"image data is neither PNG nor JPEG"};
    // Completeness and size come before anything is decoded, so callers can go on to a decoder
    // once this succeeds.
    if (auto problem = truncationProblem(bytes, header.format)) return core::Error{*problem};
    const auto dimensions = headerDimensions(bytes, header.format);
    if (!dimensions) return core::Error{"image data has no readable size in its header"};
    if (auto problem = dimensionProblem(*dimensions)) return core::Error{*problem};
    header.dimensions = *dimensions;
    // Without a usable EXIF tag the orientation is 1, upright.
    header.exifOrientation = exifOrientation(bytes, header.format).value_or(1);
    return header;
}

std::optional<std::string> regularFileProblem(const std::filesystem::path& path) {
    std::error_code ec;
    // status follows symbolic links, so a link to a picture is judged as the picture. Pipes and
    // devices are turned away below before they are opened, as opening a pipe can block.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return "cannot open image file " + path.string();
    if (std::filesystem::is_directory(status)) return path.string() + " is a folder, not a picture";
    if (!std::filesystem::is_regular_file(status)) return path.string() + " is not a file that holds a picture";
    return std::nullopt;
}

std::optional<std::string> pictureFileProblem(const std::filesystem::path& path) {
    // The kind of file is settled first because file_size has a dependable meaning for regular
    // files only.
    if (auto problem = regularFileProblem(path)) return problem;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    if (ec) return "cannot read image file " + path.string() + ": " + ec.message();
    if (bytes > kLargestPictureFile)
        return path.string() + " is larger than any picture Pellix opens (" + std::to_string(bytes) +
               " bytes; at most " + std::to_string(kLargestPictureFile) + ")";
    return std::nullopt;
}

core::Result<ImageFormat> pictureFileFormat(const std::filesystem::path& path) {
    if (auto problem = pictureFileProblem(path)) return core::Error{*problem};
    std::ifstream in(path, std::ios::binary);
    if (!in) return core::Error{"cannot open image file " + path.string()};
    std::uint8_t head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // Covers just the bytes that were read, so the zeros left in `head` by a shorter file are not
    // taken for its content.
    const std::span<const std::uint8_t> read{head, static_cast<std::size_t>(in.gcount())};
    if (read.empty()) return core::Error{path.string() + ": image data is empty"};
    const ImageFormat format = sniffFormat(read);
    if (format == ImageFormat::unknown) return core::Error{path.string() + ": image data is neither PNG nor JPEG"};
    return format;
}

core::Result<PictureDimensions> readPictureDimensions(const std::filesystem::path& path) {
    if (auto problem = pictureFileProblem(path)) return core::Error{*problem};
    // A PNG's size is in its first 24 bytes; a JPEG's frame header follows its other header
    // segments (EXIF, colour profiles), which take at most a few of their 64 KiB each.
    std::optional<PictureDimensions> dimensions;
    // 64 bytes are enough for a PNG; a JPEG whose frame header comes later gets a second try with
    // 262,144 bytes, again from the start of the file.
    for (const std::uint64_t count : {std::uint64_t{64}, std::uint64_t{256} << 10}) {
        const auto head = core::readRegularFileStart(path, count);
        if (!head) return core::Error{head.error()};
        const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(head->data()), head->size()};
        if (bytes.empty()) return core::Error{path.string() + ": image data is empty"};
        const ImageFormat format = sniffFormat(bytes);
        if (format == ImageFormat::unknown) return core::Error{path.string() + ": image data is neither PNG nor JPEG"};
        dimensions = headerDimensions(bytes, format);
        // Fewer bytes than asked for means the file has ended, so a longer read would find nothing
        // new.
        if (dimensions || head->size() < count) break;
    }
    if (!dimensions) return core::Error{path.string() + ": image data has no readable size in its header"};
    if (auto problem = dimensionProblem(*dimensions)) return core::Error{path.string() + ": " + *problem};
    return *dimensions;
}

std::optional<std::string> pictureFileEndProblem(const std::filesystem::path& path) {
    const auto format = pictureFileFormat(path);
    if (!format) return format.error();
    // The ending is examined for PNG files alone; an empty answer for a JPEG says nothing about
    // its end.
    if (format.value() != ImageFormat::png) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!in || ec) return "cannot read image file " + path.string();
    const auto chunkAt = [&](std::uint64_t at, std::uint8_t* chunk) {
        // Seeks to each chunk header instead of reading the data between them. A short read makes
        // the stream false, which ends the walk.
        return bool(in.seekg(std::streamoff(at)).read(reinterpret_cast<char*>(chunk), 8));
    };
    if (pngChunksReachIend(size, chunkAt)) return std::nullopt;
    return path.string() + ": PNG data ends before its IEND chunk";
}

core::Result<std::vector<std::uint8_t>> readPictureFile(const std::filesystem::path& path) {
    if (auto problem = pictureFileProblem(path)) return core::Error{*problem};
    std::ifstream in(path, std::ios::binary);
    if (!in) return core::Error{"cannot open image file " + path.string()};
    constexpr std::size_t chunk = std::size_t{1} << 20;
    std::vector<std::uint8_t> bytes;
    // Lives outside the loop so that each new piece is searched from where the last one stopped.
    // It holds offsets, not pointers, so the vector may move its memory when it grows.
    JpegEndFinder jpegEnd;
    while (in) {
        const std::size_t had = bytes.size();
        bytes.resize(had + chunk);
        in.read(reinterpret_cast<char*>(bytes.data() + had), chunk);
        // Trims the buffer to what arrived. The last, short read also sets the stream's fail
        // state, which ends the loop.
        bytes.resize(had + static_cast<std::size_t>(in.gcount()));
        // Anything but a JPEG is read to the end of the file.
        if (sniffFormat(bytes) != ImageFormat::jpeg) continue;
        if (const auto end = jpegEnd.find(bytes)) {
            // Drops what follows the end-of-image marker and stops reading there. A JPEG without
            // that marker is returned whole, and inspectPicture reports it as cut off.
            bytes.resize(*end);
            return bytes;
        }
    }
    // A read error (a device that fails) leaves the stream bad rather than at its end.
    if (in.bad()) return core::Error{"cannot read image file " + path.string()};
    return bytes;
}

std::optional<int> exifOrientation(std::span<const std::uint8_t> bytes, ImageFormat format) {
    if (format == ImageFormat::jpeg) {
        std::size_t at = 2;
        while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
            const std::uint8_t marker = bytes[at + 1];
            if (marker == 0xDA || marker == 0xD9) break;  // pixel data follows: no more metadata
            const std::size_t length = (std::size_t(bytes[at + 2]) << 8) | bytes[at + 3];
            // The whole segment must be present, so the subspan below stays inside the bytes.
            if (length < 2 || at + 2 + length > bytes.size()) break;
            // Other metadata, such as XMP, uses the same marker, so the six-byte name decides.
            // Length 8 is the length field plus that name; the TIFF block starts at at + 10 and
            // has length - 8 bytes. The first such segment settles the answer, even when it holds
            // no orientation.
            if (marker == 0xE1 && length >= 8 && std::memcmp(bytes.data() + at + 4, "Exif\0\0", 6) == 0)
                return exifBlockOrientation(bytes.subspan(at + 10, length - 8));
            at += 2 + length;
        }
        return std::nullopt;
    }
    if (format == ImageFormat::png) {
        std::size_t at = 8;
        while (at + 12 <= bytes.size()) {
            const std::uint32_t length = be32(bytes.data() + at);
            // The chunk must fit with its CRC, so a cut-off chunk ends the search instead of being
            // read past its end.
            if (at + 12 + std::size_t(length) > bytes.size()) break;
            // In a PNG the TIFF block is the chunk's data itself, without the Exif name that a
            // JPEG puts before it.
            if (std::memcmp(bytes.data() + at + 4, "eXIf", 4) == 0)
                return exifBlockOrientation(bytes.subspan(at + 8, length));
            // The search ends at the pixel data; an eXIf chunk placed after it is not used.
            if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0) break;
            at += 12 + std::size_t(length);
        }
    }
    return std::nullopt;
}

// The stream reads the caller's memory in place, so the bytes must outlive it, and the caller
// closes it with fclose. Null comes back for empty input and when fmemopen fails.
std::FILE* openPictureBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return nullptr;
    // Opened for reading only: the stream never writes to the bytes it is given.
    return fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb");
}

}  // namespace pellix::img
