/*
 * Holds the text side of Tool: one constant table row per case, found by the case's number. The
 * name getters read a row and put the raw value in place of an empty name, while fromRawValue
 * searches the rows the other way. Row order must match the enum, since nothing but position ties
 * a row to its case. The returned views point at string literals and stay valid for the whole run.
 */
#include "foundation/Tool.hpp"

#include <array>

namespace pellix {
namespace {

// An empty title, analytics or event name means "the same as the raw value".
struct ToolNames {
    // Must be unique, as fromRawValue stops at the first match. It can differ from the case's
    // name: "Adjust" is HSBC, while Tool::Adjust is "AdjustMain".
    std::string_view rawValue;
    std::string_view title = {};
    std::string_view analyticsName = {};
    std::string_view eventName = {};
};

// Indexed by the tool's number.
constexpr std::array<ToolNames, Tool::count> kToolNames{{
    {"None"},
    {"Face"},
    {"Glimora"},
    {"AdjustMain"},
    {"Accessories"},
    {"Filters"},
    {"Makeup"},
    {"Retouch"},
    {"Smooth"},
    {"Smoother"},
    {"Whiten"},
    {"Heal"},
    {"Reshape"},
    {"Accessories_size", "Size"},
    {"Accessories_reshape", "Reshape"},
    {"Accessories_add", "Add"},
    {"Accessories_delete", "Delete"},
    {"Accessories_erase", "Erase"},
    {"Accessories_restore", "Redraw"},
    {"Tavro_Eyes", "Eyes", "Glimora-Eyes"},
    {"Nose", {}, "Glimora-Nose"},
    {"Tavro_Face", "Face", "Glimora-Face"},
    {"Lips", {}, "Glimora-Lips"},
    {"Smile"},
    {"Jaw"},
    {"FACE_Width", "Width", "Width"},
    {"EYES_Size", "Size", "Size"},
    {"EYES_Width", "Width", "Width"},
    {"EYES_Height", "Height", "Height"},
    {"EYES_Distance", "Distance", "Distance"},
    {"NOSE_Size", "Size", "Size"},
    {"NOSE_Width", "Width", "Width"},
    {"Lift"},
    {"Tip"},
    {"LIPS_Size", "Size", "Size"},
    {"Height"},
    {"LIPS_Width", "Width", "Width"},
    {"Lens Blur", {}, "adjust-lens blur", "adjust-lens blur"},
    {"Adjust", {}, "adjust-adjust", "adjust-adjust"},
    {"Light FX", {}, "adjust-light fx", "adjust-light fx"},
    {"Eraser"},
    {"Reset"},
    {"Refine"},
    {"Blur"},
    {"Transition"},
    {"Vignette"},
    {"Brightness"},
    {"Saturation"},
    {"Contrast"},
    {"HUE"},
    {"Sharpen"},
    {"Warmify"},
    {"RGB"},
    {"Eye"},
    {"Lip"},
    {"Hair"},
}};

// Not bounds-checked: the number must be 0 to 55.
const ToolNames& namesOf(Tool tool) { return kToolNames[static_cast<std::size_t>(tool.number())]; }

// Tavro_Nose has no title of its own, so it shows "Nose", but its analytics name stays
// "Glimora-Nose".
std::string_view orRawValue(std::string_view name, std::string_view rawValue) {
    return name.empty() ? rawValue : name;
}

}  // namespace

std::optional<Tool> Tool::fromRawValue(std::string_view rawValue) {
    for (int number = 0; number < count; ++number) {
        // The index of the matching row is the case value itself, so a cast is enough.
        if (kToolNames[static_cast<std::size_t>(number)].rawValue == rawValue) return Tool(static_cast<Case>(number));
    }
    return std::nullopt;
}

std::string_view Tool::rawValue() const { return namesOf(*this).rawValue; }

std::string_view Tool::title() const { return orRawValue(namesOf(*this).title, rawValue()); }

std::string_view Tool::analyticsName() const { return orRawValue(namesOf(*this).analyticsName, rawValue()); }

std::string_view Tool::eventName() const { return orRawValue(namesOf(*this).eventName, rawValue()); }

}  // namespace pellix
