/*
 * Ties a map of pictures to a list of their keys in order of use, both guarded by one mutex. Each
 * map entry holds an iterator to its list node, so a hit moves that node to the front without a
 * search. Storing drops an older entry under the same key, then evicts from the back until the new
 * picture fits.
 */
#include "platform/net/ImageMemoryCache.hpp"

namespace pellix::net {

img::ImagePtr ImageMemoryCache::find(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    recency_.splice(recency_.begin(), recency_, it->second.position);
    return it->second.image;
}

void ImageMemoryCache::store(const std::string& key, img::ImagePtr image) {
    if (!image) return;
    // Four bytes a pixel: 100 by 50 counts as 20000.
    const std::size_t bytes = static_cast<std::size_t>(image->pixelWidth()) * image->pixelHeight() * 4;
    std::lock_guard lock(mutex_);
    if (const auto it = entries_.find(key); it != entries_.end()) {
        totalBytes_ -= it->second.bytes;
        recency_.erase(it->second.position);
        entries_.erase(it);
    }
    if (bytes > limitBytes_) return;
    // With a limit of 100 and 30 new bytes, eviction stops at 70 or less; the check above keeps
    // this subtraction from wrapping.
    evictOver(limitBytes_ - bytes);
    recency_.push_front(key);
    entries_.emplace(key, Entry{std::move(image), bytes, recency_.begin()});
    totalBytes_ += bytes;
}

void ImageMemoryCache::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    totalBytes_ -= it->second.bytes;
    recency_.erase(it->second.position);
    entries_.erase(it);
}

void ImageMemoryCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    recency_.clear();
    totalBytes_ = 0;
}

std::size_t ImageMemoryCache::totalBytes() const {
    std::lock_guard lock(mutex_);
    return totalBytes_;
}

// Expects the caller to hold mutex_, which one thread cannot lock twice.
void ImageMemoryCache::evictOver(std::size_t limit) {
    while (totalBytes_ > limit && !recency_.empty()) {
        const auto it = entries_.find(recency_.back());
        totalBytes_ -= it->second.bytes;
        entries_.erase(it);
        recency_.pop_back();
    }
}

}  // namespace pellix::net
