#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"

namespace pellix::img {

enum class ImageFormat { png, jpeg, unknown };

// The largest pictures we open: at most 500 million pixels, and no side longer than 1,000,000
// pixels. A header claiming more is refused before any pixel is decoded, so a hostile or
// enormous file cannot exhaust memory; every size within both limits opens.
inline constexpr std::uint64_t kMaximumPicturePixels = 500'000'000;
inline constexpr std::uint64_t kMaximumPictureSide = 1'000'000;
// The largest picture file we read: the limit's pixels at four bytes each, more than any PNG or
// JPEG of an allowed size takes. A larger file is refused before it is read, so a padded or
// hostile one can neither fill memory nor overflow the decoder's sizes, which count in int.
inline constexpr std::uint64_t kLargestPictureFile = kMaximumPicturePixels * 4;

// Pixel dimensions as a picture's header states them, before any decoding.
struct PictureDimensions {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

ImageFormat sniffFormat(std::span<const std::uint8_t> bytes);
// The dimensions in a PNG's IHDR chunk or a JPEG's start-of-frame segment; nothing when the
// header is missing or unreadable.
std::optional<PictureDimensions> headerDimensions(std::span<const std::uint8_t> bytes, ImageFormat format);
// Why a picture of those dimensions is not opened (empty, or beyond the limits above); nothing when it may be.
std::optional<std::string> dimensionProblem(PictureDimensions dimensions);
// A reason when the bytes stop before the format's end marker, else nothing. What follows the
// marker (zero padding, the movie of a phone's motion photo) is no part of the picture.
std::optional<std::string> truncationProblem(std::span<const std::uint8_t> bytes, ImageFormat format);

// Where JPEG data ends: walks its segments, and the entropy-coded data of its scans (where a 0xFF
// byte never starts a marker), to the end-of-image marker. Fed the same bytes again with more
// after them, it goes on where it stopped, so a file can be read only as far as its picture goes.
class JpegEndFinder {
public:
    // The length of the data up to and including the end-of-image marker; nothing while the
    // bytes stop before it.
    std::optional<std::size_t> find(std::span<const std::uint8_t> bytes);

private:
    std::size_t at_ = 2;  // past the start-of-image marker
    bool inScan_ = false;
};
// What a picture's bytes say of it before any pixel is decoded.
struct PictureHeader {
    ImageFormat format = ImageFormat::unknown;
    PictureDimensions dimensions;
    int exifOrientation = 1;  // 1…8
};
// The header of PNG or JPEG bytes that are whole and within the picture limits; otherwise an
// error that says what is wrong (empty, another format, cut short, no size, too large).
core::Result<PictureHeader> inspectPicture(std::span<const std::uint8_t> bytes);

// Why a path cannot be read as a media file: missing, a folder, or no regular file (a device or a
// pipe could give bytes without end); nothing when it is a regular file.
std::optional<std::string> regularFileProblem(const std::filesystem::path& path);
// Why a path cannot be read as a picture file: a problem above, or larger than any picture may
// be; nothing when it may be read.
std::optional<std::string> pictureFileProblem(const std::filesystem::path& path);
// A picture file's format, from its first bytes; a path with a problem above, or a file that is
// empty or neither PNG nor JPEG, is an error that says so (the rest of the file is not read).
core::Result<ImageFormat> pictureFileFormat(const std::filesystem::path& path);
// The dimensions a picture file's header states, read from the file's first bytes only (a JPEG's
// up to its frame header, within its first 256 KiB), never waiting: a path with a problem above,
// a FIFO or device met in its place, a file that is neither PNG nor JPEG, whose header is cut
// short or states no size or one beyond the limits, is an error that says which.
core::Result<PictureDimensions> readPictureDimensions(const std::filesystem::path& path);
// Reads the length and type (8 bytes) of the PNG chunk at an offset into `chunk`; false when it cannot.
using PngChunkReader = std::function<bool(std::uint64_t offset, std::uint8_t* chunk)>;
// Whether PNG chunks, walked by their lengths from the signature on, reach IEND within `size`
// bytes; no length, however large, brings the walk back to a chunk it has passed.
bool pngChunksReachIend(std::uint64_t size, const PngChunkReader& chunkAt);
// Why a picture file stops before its end, found without decoding it: a PNG's chunks are walked by
// their lengths to IEND, their data skipped; a JPEG's decoding stops where its data stops, and is
// not looked at here. A path with a problem above is said too; nothing when the file may be whole.
std::optional<std::string> pictureFileEndProblem(const std::filesystem::path& path);
// A picture file's bytes, a JPEG's only up to its end-of-image marker (read no further); a path
// with a problem above or a failed read is an error that says which.
core::Result<std::vector<std::uint8_t>> readPictureFile(const std::filesystem::path& path);

// The EXIF orientation value (1…8) stored in a JPEG's APP1 or a PNG's eXIf chunk.
std::optional<int> exifOrientation(std::span<const std::uint8_t> bytes, ImageFormat format);
// The orientation value of an EXIF block (the TIFF structure that follows "Exif\0\0").
std::optional<int> exifBlockOrientation(std::span<const std::uint8_t> tiff);

// A read-only stream over picture bytes in memory (a download), for the readers that read a file
// as they decode it; none when the system cannot make one. The bytes outlive the stream.
std::FILE* openPictureBytes(std::span<const std::uint8_t> bytes);

}  // namespace pellix::img
