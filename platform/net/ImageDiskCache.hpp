#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pellix::net {

// Downloaded picture bytes on disk, one file per URL named by a stable hash of the URL. Each
// file starts with its URL on a line of its own, so two URLs that share a hash never answer for
// each other. Files are written whole (beside the target, then renamed).
class ImageDiskCache {
public:
    // The folder is asked on every use, so it follows the user's caches folder. A stored file
    // whose picture would be larger than `largestPicture` bytes is not read.
    ImageDiskCache(std::function<std::filesystem::path()> folder, std::uint64_t largestPicture)
        : folder_(std::move(folder)), largestPicture_(largestPicture) {}

    // 64-bit FNV-1a of the URL's bytes as 16 hexadecimal digits: the same on every run.
    static std::string key(const std::string& url);

    std::optional<std::vector<std::uint8_t>> read(const std::string& url) const;
    bool write(const std::string& url, const std::vector<std::uint8_t>& bytes) const;
    void remove(const std::string& url) const;
    void clear() const;
    std::filesystem::path fileFor(const std::string& url) const;

private:
    std::function<std::filesystem::path()> folder_;
    std::uint64_t largestPicture_;
};

}  // namespace pellix::net
