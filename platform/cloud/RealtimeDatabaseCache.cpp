/*
 * Keeps database values by path in memory and mirrors them to one JSON file. Storing a value drops
 * the copies at or below its path and patches it into the copies above, so along one branch a
 * deeper entry is at least as recent as the one enclosing it. Lookup relies on that order and
 * searches from the full path up to the root. Both load the file on first use and hold the mutex
 * throughout.
 */
#include "platform/cloud/RealtimeDatabaseCache.hpp"

#include <charconv>

#include "platform/core/Console.hpp"
#include "platform/core/Files.hpp"

namespace pellix::cloud {
namespace {

// The root becomes "/" and Makeup/lip becomes "/Makeup/lip"; entryPath can undo this because parse
// drops the empty key before the first slash.
std::string entryKey(const DatabasePath& path) {
    std::string key(1, '/');
    key += path.text();
    return key;
}

DatabasePath entryPath(const std::string& key) {
    auto parsed = DatabasePath::parse(key);
    return parsed ? *parsed : DatabasePath();
}

DatabaseValue* childOf(DatabaseValue& node, const std::string& key) {
    if (node.is_object()) {
        auto it = node.find(key);
        return it == node.end() ? nullptr : &*it;
    }
    if (node.is_array()) {
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
        if (error == std::errc() && end == key.data() + key.size() && index < node.size()) return &node[index];
    }
    return nullptr;
}

// Writes a newer value into an older copy of an enclosing location, where its shape allows.
void patch(DatabaseValue& enclosing, const DatabasePath& enclosingPath, const DatabasePath& path,
           const DatabaseValue& value) {
    const auto& keys = path.keys();
    DatabaseValue* node = &enclosing;
    // Stops at the parent of the last key: with "Makeup" enclosing "Makeup/lip/color" it steps
    // into "lip" only. A missing step ends the patch, and store still keeps the value under its
    // own path.
    for (std::size_t i = enclosingPath.keys().size(); i + 1 < keys.size(); ++i) {
        node = childOf(*node, keys[i]);
        if (!node) return;
    }
    if (node->is_object()) {
        // Null means nothing is there, so an object member is erased; an array element is set to
        // null instead, which keeps the later indexes in place.
        if (value.is_null()) node->erase(keys.back());
        else (*node)[keys.back()] = value;
    } else if (auto* element = childOf(*node, keys.back())) {
        *element = value;
    }
}

}  // namespace

DatabaseCache::DatabaseCache(std::filesystem::path file, DocumentLimits sourceLimits)
    : file_(std::move(file)), limits_{sourceLimits.bytes, 2 * sourceLimits.depth + 1} {}

void DatabaseCache::loadOnce() const {
    if (loaded_) return;
    // Set before reading, so a bad file is tried and logged once; entries_ then stays empty and
    // the next store replaces the file.
    loaded_ = true;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    const auto text = core::readRegularFile(file_, limits_.bytes, core::Links::refused);
    core::Result<DatabaseValue> parsed =
        text ? parseDocument(*text, file_.string(), limits_) : core::Result<DatabaseValue>(core::Error{text.error()});
    if (parsed && parsed->is_object()) {
        entries_ = std::move(parsed.value());
        return;
    }
    core::log(core::LogLevel::warning, "RealtimeDatabase:: the persisted copy " + file_.string() + " is unreadable, starting empty" +
              (parsed ? std::string() : ": " + parsed.error()));
}

void DatabaseCache::store(const DatabasePath& path, const DatabaseValue& value) {
    std::lock_guard lock(mutex_);
    loadOnce();
    DatabaseValue kept = DatabaseValue::object();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        const DatabasePath other = entryPath(it.key());
        if (path.contains(other)) continue;  // the new value replaces every copy at or under its path
        kept[it.key()] = std::move(*it);
        // Copies at the path itself were skipped above, so this one strictly encloses it and patch
        // has at least one key to work with.
        if (other.contains(path)) patch(kept[it.key()], other, path, value);
    }
    kept[entryKey(path)] = value;
    entries_ = std::move(kept);
    const auto written = core::writeFileAtomically(file_, entries_.dump(), core::Links::refused);
    // Said once while the copy cannot be written (a read-only home), not at every value that comes.
    if (!written && !writeFailing_)
        core::log(core::LogLevel::warning,
                  "RealtimeDatabase:: could not write the persisted copy " + file_.string() + " (" + written.error() + ")");
    writeFailing_ = !written;
}

std::optional<DatabaseValue> DatabaseCache::lookup(const DatabasePath& path) const {
    std::lock_guard lock(mutex_);
    loadOnce();
    // n is the number of keys in the prefix: "a/b" tries 2, 1, then 0 for the root. A hit at "/a"
    // has n = 1, so valueAt walks just "b".
    for (std::size_t n = path.keys().size() + 1; n-- > 0;) {
        auto it = entries_.find(entryKey(path.prefix(n)));
        if (it != entries_.end()) return valueAt(*it, path.keys(), n);
    }
    return std::nullopt;
}

}  // namespace pellix::cloud
