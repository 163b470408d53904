#pragma once
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/image/Image.hpp"

namespace pellix::net {

// Decoded pictures by key, least recently used first out once their pixel bytes pass the limit.
// Safe to use from several threads.
class ImageMemoryCache {
public:
    explicit ImageMemoryCache(std::size_t limitBytes) : limitBytes_(limitBytes) {}

    img::ImagePtr find(const std::string& key);
    // A picture larger than the whole limit is not kept.
    void store(const std::string& key, img::ImagePtr image);
    void remove(const std::string& key);
    void clear();
    std::size_t totalBytes() const;

private:
    struct Entry {
        img::ImagePtr image;
        std::size_t bytes;
        std::list<std::string>::iterator position;
    };
    void evictOver(std::size_t limit);

    const std::size_t limitBytes_;
    mutable std::mutex mutex_;
    std::list<std::string> recency_;  // most recent first
    std::unordered_map<std::string, Entry> entries_;
    std::size_t totalBytes_ = 0;
};

}  // namespace pellix::net
