/*
 * Splits database paths into checked keys and walks JSON values along them. Parsing is where text
 * is validated; the other path operations copy or compare keys that already passed. The walk
 * answers a missing step with a shared null value rather than an error, and snapshots build on it,
 * so a child that is absent simply does not exist. Snapshots own their values, so children stay
 * usable after the parent is gone.
 */
#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"

#include <algorithm>
#include <charconv>

namespace pellix::cloud {
namespace {

// The cast keeps UTF-8 keys valid: where char is signed, bytes from 0x80 up would be negative and
// count as below 0x20. "/" needs no test because parse has already split on it.
bool isValidKey(std::string_view key) {
    return std::none_of(key.begin(), key.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '.' || c == '#' || c == '$' || c == '[' ||
               c == ']';
    });
}

// Static, so the reference valueAt returns for a missing key stays valid after the call.
const DatabaseValue& nullValue() {
    static const DatabaseValue none;
    return none;
}

}  // namespace

core::Result<DatabasePath> DatabasePath::parse(std::string_view text) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    // With "a//b/" (size 5) start goes 0, 2, 3, 5 and ends at 6, keeping "a" and "b". The bound
    // also keeps substr from being given a start past the end, which would throw.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        const std::string_view key = text.substr(start, end - start);
        if (!key.empty()) {
            if (!isValidKey(key))
                return core::Error{"invalid database path \"" + std::string(text) + "\": keys may not hold "
                                   "'.', '#', '$', '[', ']' or control characters"};
            keys.emplace_back(key);
        }
        start = end + 1;
    }
    return DatabasePath(std::move(keys));
}

std::string DatabasePath::key() const { return keys_.empty() ? std::string() : keys_.back(); }

std::string DatabasePath::text() const {
    std::string out;
    for (const auto& key : keys_) {
        if (!out.empty()) out += '/';
        out += key;
    }
    return out;
}

DatabasePath DatabasePath::child(const DatabasePath& relative) const {
    auto keys = keys_;
    keys.insert(keys.end(), relative.keys_.begin(), relative.keys_.end());
    return DatabasePath(std::move(keys));
}

DatabasePath DatabasePath::prefix(std::size_t keyCount) const {
    return DatabasePath({keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(std::min(keyCount, keys_.size()))});
}

// Compares whole keys, so "Makeup" does not contain "MakeupKit/lip". The size test comes first
// because std::equal would otherwise read past a shorter descendant.
bool DatabasePath::contains(const DatabasePath& descendant) const {
    return descendant.keys_.size() >= keys_.size() && std::equal(keys_.begin(), keys_.end(), descendant.keys_.begin());
}

// The result refers into root or to the shared null, so root must outlive it. When firstKey is at
// or past the end of keys, root itself is returned.
const DatabaseValue& valueAt(const DatabaseValue& root, const std::vector<std::string>& keys, std::size_t firstKey) {
    const DatabaseValue* node = &root;
    for (std::size_t i = firstKey; i < keys.size(); ++i) {
        const std::string& key = keys[i];
        if (node->is_object()) {
            auto it = node->find(key);
            if (it == node->end()) return nullValue();
            node = &*it;
        } else if (node->is_array()) {
            std::size_t index = 0;
            const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
            // The whole key must be a decimal number in range: "1x" and "-1" give null.
            if (error != std::errc() || end != key.data() + key.size() || index >= node->size()) return nullValue();
            node = &(*node)[index];
        } else {
            return nullValue();
        }
    }
    return *node;
}

std::vector<DataSnapshot> DataSnapshot::children() const {
    std::vector<DataSnapshot> out;
    if (value_.is_object()) {
        for (auto it = value_.begin(); it != value_.end(); ++it)
            if (!it->is_null()) out.emplace_back(it.key(), *it);
    } else if (value_.is_array()) {
        // Elements keep their original index as key: [5, null, 7] gives children "0" and "2", and
        // childrenCount gives 2.
        for (std::size_t i = 0; i < value_.size(); ++i)
            if (!value_[i].is_null()) out.emplace_back(std::to_string(i), value_[i]);
    }
    return out;
}

std::size_t DataSnapshot::childrenCount() const {
    if (!value_.is_object() && !value_.is_array()) return 0;
    return static_cast<std::size_t>(
        std::count_if(value_.begin(), value_.end(), [](const DatabaseValue& v) { return !v.is_null(); }));
}

DataSnapshot DataSnapshot::childSnapshot(std::string_view path) const {
    auto parsed = DatabasePath::parse(path);
    // A malformed path gives a snapshot that does not exist, with the raw text as its key, so
    // callers get no error to handle.
    if (!parsed) return DataSnapshot(std::string(path), DatabaseValue());
    if (parsed->isRoot()) return *this;
    return DataSnapshot(parsed->key(), valueAt(value_, parsed->keys()));
}

}  // namespace pellix::cloud
