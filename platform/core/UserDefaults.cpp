/*
 * Keeps each store's settings as one JSON object in memory and rewrites its whole file on every
 * change. The typed getters go through objectForKey, which copies the value out under the store's
 * lock, and convert that copy after the lock is released. Changes go through setValue, which edits
 * the object and writes the file under the same lock, so file and memory change in the same order.
 * Stores are made on first request and found again by path.
 */
#include "platform/core/UserDefaults.hpp"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/JsonNesting.hpp"
#include "platform/core/Paths.hpp"

namespace pellix::core {
namespace fs = std::filesystem;

UserDefaults& UserDefaults::standard() { return at(Paths::config() / "standard.json"); }

UserDefaults& UserDefaults::suite(const std::string& name) {
    // The name becomes a file name directly in the config folder, so separators and ".." are
    // refused. The name "standard" gives the same path, and so the same store, as standard().
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
        fatal("invalid user-defaults suite name: " + name);
    return at(Paths::config() / (name + ".json"));
}

UserDefaults& UserDefaults::at(const fs::path& file) {
    // One store per file for the process; a test that moves the user folders gets fresh stores.
    static std::mutex registryMutex;
    // Allocated once and not freed, so the references handed out stay valid while other static
    // objects are destroyed at exit.
    static auto* stores = new std::map<fs::path, std::unique_ptr<UserDefaults>>;
    std::lock_guard lock(registryMutex);
    // A new path gets an empty slot here. The lock is held while it is filled, so two threads
    // asking for one path share one store.
    auto& slot = (*stores)[file];
    if (!slot) slot.reset(new UserDefaults(file));
    return *slot;
}

namespace {
Result<nlohmann::json> readSettings(const fs::path& file) {
    const auto text = readRegularFile(file, UserDefaults::largestFileBytes, Links::refused);
    if (!text) return Error{text.error()};
    auto parsed = parseJsonText(*text);
    // Text such as [1, 2] is valid JSON but has no keys; as an error it takes the same path as a
    // damaged file.
    if (parsed && !parsed->is_object()) return Error{"not a JSON object"};
    return parsed;
}

// The integer nearest a stored number: a fraction is cut towards zero and NaN is 0. A plain cast
// of a number beyond the integers would be undefined.
long long integerOf(const nlohmann::json& number) {
    // is_number_integer() also holds for unsigned numbers, so this test comes first: 2^63 read as
    // signed would not end at LLONG_MAX.
    if (number.is_number_unsigned())
        return static_cast<long long>(std::min<std::uint64_t>(number.get<std::uint64_t>(), LLONG_MAX));
    if (number.is_number_integer()) return number.get<std::int64_t>();
    const double value = number.get<double>();
    constexpr double firstBeyond = 9223372036854775808.0;  // 2^63
    if (std::isnan(value)) return 0;
    // 2^63 itself is already beyond, hence >= here; −2^63 is exactly LLONG_MIN and still fits,
    // hence the strict test below.
    if (value >= firstBeyond) return LLONG_MAX;
    if (value < -firstBeyond) return LLONG_MIN;
    return static_cast<long long>(value);
}
}  // namespace

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) {
    std::error_code ec;
    // With no file the store starts empty, and none is written until the first change.
    if (!fs::exists(file_, ec)) return;
    auto parsed = readSettings(file_);
    if (parsed) {
        values_ = std::move(parsed.value());
        return;
    }
    // The next change would overwrite the file: keep what the user had beside it.
    const std::string why = parsed.error();
    const auto aside = moveAside(file_);
    log(LogLevel::warning, "UserDefaults:: unreadable settings file " + file_.string() + " (" + why + "), " +
        (aside ? "kept as " + aside->string() : aside.error()) + ", starting empty");
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (v->is_string()) {
        const auto s = v->get<std::string>();
        // The match is exact: "True" and "on" read as false.
        return s == "1" || s == "true" || s == "YES" || s == "yes";
    }
    return false;
}

long long UserDefaults::integerForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return 0;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_number()) return integerOf(*v);
    // strtoll answers the nearest integer for digits beyond them, where atoll is undefined.
    if (v->is_string()) return std::strtoll(v->get<std::string>().c_str(), nullptr, 10);
    return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return 0;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_number()) return v->get<double>();
    if (v->is_string()) return std::atof(v->get<std::string>().c_str());
    return 0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    // The number 3 reads as "3" and true as "true"; arrays, objects and null give nothing.
    if (v->is_number() || v->is_boolean()) return v->dump();
    return std::nullopt;
}

std::optional<nlohmann::json> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

bool UserDefaults::hasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

void UserDefaults::setValue(const std::string& key, nlohmann::json value) {
    // Within the settings object, so that the file reads back.
    if (!nestsWithin(value, kDeepestJsonNesting - 1)) {
        log("UserDefaults:: refused the value of " + key + ": it nests more than " +
            std::to_string(kDeepestJsonNesting) + " levels deep");
        return;
    }
    std::lock_guard lock(mutex_);
    // Null is a removal, not a stored value; removeObject relies on this.
    if (value.is_null()) values_.erase(key);
    else values_[key] = std::move(value);
    // Called with the mutex held. persist() takes no lock itself, since locking this mutex twice
    // on one thread is undefined.
    persist();
}

void UserDefaults::removeObject(const std::string& key) { setValue(key, nullptr); }

long long UserDefaults::incrementInteger(const std::string& key) {
    const long long count = integerForKey(key);
    // An absent key becomes 1, and the text "7" becomes the number 8.
    const long long next = count < LLONG_MAX ? count + 1 : count;
    setValue(key, next);
    return next;
}

void UserDefaults::persist() const {
    // A failed write is only logged: the change stays in memory, and the next one writes the whole
    // object again.
    if (auto written = writeFileAtomically(file_, values_.dump(2), Links::refused); !written)
        log("UserDefaults:: could not write " + file_.string() + ": " + written.error());
}

}  // namespace pellix::core
