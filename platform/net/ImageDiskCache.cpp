/*
 * Keeps picture bytes in one file per URL, with the URL as first line; `read` accepts a file only
 * when that line matches, so `write` must put it there.
 */
#include "platform/net/ImageDiskCache.hpp"

#include <algorithm>

#include "platform/core/Files.hpp"
#include "platform/core/StableDigest.hpp"

namespace pellix::net {
namespace fs = std::filesystem;

std::string ImageDiskCache::key(const std::string& url) { return core::stableDigest(url); }

fs::path ImageDiskCache::fileFor(const std::string& url) const { return folder_() / key(url); }

std::optional<std::vector<std::uint8_t>> ImageDiskCache::read(const std::string& url) const {
    const std::string head = url + "\n";
    // The limit covers the URL line as well as the picture; the inner minimum keeps the sum from
    // wrapping when `largestPicture_` is close to UINT64_MAX.
    const auto stored = core::readRegularFile(fileFor(url), head.size() + std::min(largestPicture_, UINT64_MAX - head.size()),
                                             core::Links::refused);
    if (!stored || !stored->starts_with(head)) return std::nullopt;
    return std::vector<std::uint8_t>(stored->begin() + std::ptrdiff_t(head.size()), stored->end());
}

bool ImageDiskCache::write(const std::string& url, const std::vector<std::uint8_t>& bytes) const {
    std::error_code ec;
    // An error here is passed over, since a folder that is missing makes the write below fail and
    // return false.
    fs::create_directories(folder_(), ec);
    std::string contents = url + "\n";
    contents.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return core::writeFileAtomically(fileFor(url), contents, core::Links::refused).ok();
}

void ImageDiskCache::remove(const std::string& url) const {
    std::error_code ec;
    fs::remove(fileFor(url), ec);
}

void ImageDiskCache::clear() const {
    std::error_code ec;
    fs::remove_all(folder_(), ec);
}

}  // namespace pellix::net
