#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace pellix {

// The six feature tabs of the editor's menu bar, numbered 0 to 5 in tab order.
class FeatureIndex {
public:
    enum Case : int {
        Face,
        Glimora,
        Makeup,
        Filters,
        Adjust,
        Accessories,
    };
    static constexpr int count = Accessories + 1;

    constexpr FeatureIndex(Case value) : value_(value) {}

    // The tab numbered `rawValue`; no feature outside 0 to 5.
    static std::optional<FeatureIndex> fromRawValue(std::int64_t rawValue);

    constexpr operator Case() const { return value_; }
    constexpr int rawValue() const { return value_; }
    // The tab's name in analytics events.
    std::string_view name() const;

private:
    Case value_;
};

}  // namespace pellix
