#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace pellix::core {

// Small typed settings, kept as one JSON file per store in the user's config folder and written
// through on every change (atomically, so a crash never leaves half a file). A file that cannot be
// read, or is larger than any settings file grows, is kept beside as a damaged copy and the store
// starts empty; a value nested deeper than any JSON we read back is refused.
class UserDefaults {
public:
    // Settings are flags, counts and short texts: a file past this size was not written by us
    // whole, and reading it would hold the launch for minutes.
    static constexpr std::uintmax_t largestFileBytes = std::uintmax_t{16} << 20;

    // The standard store ("standard.json").
    static UserDefaults& standard();
    // A named suite ("<name>.json"); names are the system's own, never outside text.
    static UserDefaults& suite(const std::string& name);

    bool boolForKey(const std::string& key) const;            // false when absent
    // 0 when absent; a number beyond the integers reads as the nearest one, a fraction is cut
    // towards zero, and what is no number (NaN) reads as 0.
    long long integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;        // 0 when absent
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<nlohmann::json> objectForKey(const std::string& key) const;
    bool hasKey(const std::string& key) const;

    void setValue(const std::string& key, nlohmann::json value);
    // Stores the integer under the key plus one, and answers it; a count already at the largest
    // integer stays there.
    long long incrementInteger(const std::string& key);
    void removeObject(const std::string& key);

    const std::filesystem::path& file() const { return file_; }

private:
    explicit UserDefaults(std::filesystem::path file);
    static UserDefaults& at(const std::filesystem::path& file);
    void persist() const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace pellix::core
