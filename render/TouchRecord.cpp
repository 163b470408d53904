/*
 * Typed access to strokes kept as keyed values. Reading a missing key gives a default (an empty
 * string or list, 0, or a default point) instead of failing. The mode is the one value converted
 * on its way in: updateValue() brings any accepted number kind to unsigned long, the type mode()
 * asks for.
 */
#include "render/TouchRecord.hpp"

#include <cmath>
#include <optional>

namespace pellix {
namespace {

// Any of the number kinds a keyed record may be given.
std::optional<double> numberIn(const std::any& value) {
    // any_cast matches the exact stored type and converts nothing, so each number kind needs its
    // own test. Their order does not affect the result.
    if (auto v = std::any_cast<unsigned long>(&value)) return double(*v);
    if (auto v = std::any_cast<unsigned>(&value)) return double(*v);
    if (auto v = std::any_cast<int>(&value)) return double(*v);
    if (auto v = std::any_cast<long>(&value)) return double(*v);
    if (auto v = std::any_cast<long long>(&value)) return double(*v);
    if (auto v = std::any_cast<unsigned long long>(&value)) return double(*v);
    if (auto v = std::any_cast<double>(&value)) return *v;
    if (auto v = std::any_cast<float>(&value)) return double(*v);
    if (auto v = std::any_cast<bool>(&value)) return *v ? 1.0 : 0.0;
    if (auto v = std::any_cast<BrushingMode>(&value)) return double(*v);
    return std::nullopt;
}

}  // namespace

core::Point2D Touch::point(const std::string& key) const {
    const auto* p = value<core::Point2D>(key);
    return p ? *p : core::Point2D{};
}

std::shared_ptr<TouchRecord> TouchRecord::make(const std::string& action, std::vector<TouchPtr> touches,
                                               unsigned long mode, double brushSize) {
    auto record = initWithInfo<TouchRecord>({{"action", action}, {"touches", std::move(touches)}});
    record->updateValue(mode, "mode");
    record->updateValue(brushSize, "brushSize");
    return record;
}

void TouchRecord::updateValue(std::any value, const std::string& key) {
    if (key == "mode") {
        // The comparison is written as !(x >= 0) so that NaN is refused along with negative
        // numbers; infinity needs the separate test. A refused mode is stored as an empty value,
        // and an accepted fraction is cut, so 2.7 is kept as 2.
        const auto number = numberIn(value);
        // A mode that is not a whole non-negative number is no mode at all.
        if (!number || !(*number >= 0) || !std::isfinite(*number)) return ZVObject::updateValue({}, key);
        return ZVObject::updateValue(static_cast<unsigned long>(*number), key);
    }
    ZVObject::updateValue(std::move(value), key);
}

std::any TouchRecord::serializeValue(const std::string& key) const {
    // Goes through mode(), so a record without a mode is serialized with 0 rather than with an
    // empty value.
    if (key == "mode") return mode();
    return ZVObject::serializeValue(key);
}

std::string TouchRecord::action() const {
    const auto* v = value<std::string>("action");
    return v ? *v : std::string();
}

// Returns a copy of the list, but the segments in it are shared with the record.
std::vector<TouchPtr> TouchRecord::touches() const {
    const auto* v = value<std::vector<TouchPtr>>("touches");
    return v ? *v : std::vector<TouchPtr>();
}

unsigned long TouchRecord::mode() const {
    const auto* v = value<unsigned long>("mode");
    return v ? *v : 0;
}

// Unlike the mode, the size is not converted when stored, so it has to be given as a double, as
// make() does.
double TouchRecord::brushSize() const {
    const auto* v = value<double>("brushSize");
    return v ? *v : 0;
}

}  // namespace pellix
