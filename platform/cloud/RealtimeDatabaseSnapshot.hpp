#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Result.hpp"

namespace pellix::cloud {

// Database values keep the order of their document: children are listed in that order.
using DatabaseValue = nlohmann::ordered_json;

// A location in the database: keys separated by "/" ("Makeup/lip"); the root has no keys.
class DatabasePath {
public:
    DatabasePath() = default;
    // Empty keys are dropped ("a//b/" is "a/b"); a key holding ".", "#", "$", "[", "]" or a control
    // character makes no path, so no key can step outside its parent in a URL or a file name.
    static core::Result<DatabasePath> parse(std::string_view text);

    const std::vector<std::string>& keys() const { return keys_; }
    bool isRoot() const { return keys_.empty(); }
    std::string key() const;   // the last key; empty for the root
    std::string text() const;  // "Makeup/lip"; empty for the root
    DatabasePath child(const DatabasePath& relative) const;
    DatabasePath prefix(std::size_t keyCount) const;
    // True when `descendant` is this path or lies under it.
    bool contains(const DatabasePath& descendant) const;

    bool operator==(const DatabasePath&) const = default;

private:
    explicit DatabasePath(std::vector<std::string> keys) : keys_(std::move(keys)) {}
    std::vector<std::string> keys_;
};

// The value at the keys below `root`: objects by member name, arrays by decimal index.
// Null when any key is missing.
const DatabaseValue& valueAt(const DatabaseValue& root, const std::vector<std::string>& keys,
                             std::size_t firstKey = 0);

// The value of one location as it was read: a key and a JSON value (null when nothing is there).
class DataSnapshot {
public:
    DataSnapshot(std::string key, DatabaseValue value) : key_(std::move(key)), value_(std::move(value)) {}

    const std::string& key() const { return key_; }
    const DatabaseValue& value() const { return value_; }
    bool exists() const { return !value_.is_null(); }

    // Object members in document order, array elements by index; null children are left out.
    std::vector<DataSnapshot> children() const;
    std::size_t childrenCount() const;
    DataSnapshot childSnapshot(std::string_view path) const;

private:
    std::string key_;
    DatabaseValue value_;
};

}  // namespace pellix::cloud
