#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace pellix {

// Every feature tab, tool and sub-tool of the editor. The declaration order is fixed: a tool's
// number (0 to 55) is its position, while its base name (`rawValue`) keys the stored per-tool flags,
// undo action titles, tutorials and analytics. Converts to and from its `Case`, so cases compare,
// switch and hash like a plain enumeration.
class Tool {
public:
    enum Case : int {
        None,
        Face,
        Glimora,
        Adjust,
        Accessories,
        Filters,
        Makeup,
        Retouch,
        Smooth,
        Smoother,
        Whiten,
        Heal,
        Reshape,
        Accessories_size,
        Accessories_reshape,
        Accessories_add,
        Accessories_delete,
        Accessories_erase,
        Accessories_restore,
        Tavro_Eye,
        Tavro_Nose,
        Tavro_Face,
        Tavro_Lip,
        FACE_Smile,
        FACE_Jaw,
        FACE_Width,
        EYES_Size,
        EYES_Width,
        EYES_Height,
        EYES_Distance,
        NOSE_Size,
        NOSE_Width,
        NOSE_Lift,
        NOSE_Tip,
        LIPS_Size,
        LIPS_Height,
        LIPS_Width,
        LensBlur,
        HSBC,
        LightFX,
        Eraser,
        Restore,
        Refine,
        Blur,
        Tranx,
        Vignette,
        Brightness,
        Saturation,
        Contrast,
        HUE,
        Sharpen,
        Warmify,
        RGB,
        Eye,
        Lip,
        Hair,
    };
    static constexpr int count = Hair + 1;

    constexpr Tool(Case value) : value_(value) {}

    // The tool whose base name is exactly `rawValue` (case-sensitive); no tool for any other text.
    static std::optional<Tool> fromRawValue(std::string_view rawValue);

    constexpr operator Case() const { return value_; }
    // Position in the declaration order, 0 to 55.
    constexpr int number() const { return value_; }

    std::string_view rawValue() const;
    // Shown in tool cells and bars.
    std::string_view title() const;
    // Names the editor's "Clicked" button events.
    std::string_view analyticsName() const;
    // Names the item panels' change events and the editor's help-button event.
    std::string_view eventName() const;

private:
    Case value_;
};

}  // namespace pellix

template <>
struct std::hash<pellix::Tool> {
    std::size_t operator()(pellix::Tool tool) const noexcept { return std::hash<int>{}(tool.number()); }
};
