/*
 * Pins the fixed tables behind Tool and FeatureIndex: their numbers, their strings, lookup from
 * text or number, and comparison. One table holds a row for each tool; the first test walks it by
 * index, and the hashing test reuses it to fill a set. The other tests keep short tables or
 * literals of their own. A lookup that misses must give an empty optional rather than a default
 * such as None. The two printing functions make a failed comparison readable.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>

#include "foundation/FeatureIndex.hpp"
#include "foundation/Tool.hpp"

namespace pellix {

// gtest finds this by argument-dependent lookup, so it stands in pellix beside the type and not in
// the unnamed namespace below, where that lookup would miss it.
void PrintTo(Tool tool, std::ostream* out) { *out << tool.rawValue(); }
void PrintTo(FeatureIndex feature, std::ostream* out) { *out << feature.name(); }

namespace {

// The strings are listed separately because they diverge: Tavro_Eye is "Tavro_Eyes" as raw value
// and event name, "Eyes" as title and "Glimora-Eyes" for analytics.
struct ToolRow {
    Tool tool;
    // The only string that leads back to a tool, so no two rows may share it. "Adjust" belongs to
    // HSBC, which is why Tool::Adjust has "AdjustMain".
    const char* rawValue;
    // May repeat and so cannot identify a tool: "Size" is the title of Accessories_size,
    // EYES_Size, NOSE_Size and LIPS_Size.
    const char* title;
    // May repeat as well: FACE_Width, EYES_Width, NOSE_Width and LIPS_Width all give "Width".
    const char* analyticsName;
    // Equal to the raw value except for LensBlur, HSBC and LightFX, whose event names start with
    // "adjust-".
    const char* eventName;
};

// The catalogue in declaration order: row i is tool number i.
const ToolRow kToolRows[] = {
    {Tool::None, "None", "None", "None", "None"},
    {Tool::Face, "Face", "Face", "Face", "Face"},
    {Tool::Glimora, "Glimora", "Glimora", "Glimora", "Glimora"},
    {Tool::Adjust, "AdjustMain", "AdjustMain", "AdjustMain", "AdjustMain"},
    {Tool::Accessories, "Accessories", "Accessories", "Accessories", "Accessories"},
    {Tool::Filters, "Filters", "Filters", "Filters", "Filters"},
    {Tool::Makeup, "Makeup", "Makeup", "Makeup", "Makeup"},
    {Tool::Retouch, "Retouch", "Retouch", "Retouch", "Retouch"},
    {Tool::Smooth, "Smooth", "Smooth", "Smooth", "Smooth"},
    {Tool::Smoother, "Smoother", "Smoother", "Smoother", "Smoother"},
    {Tool::Whiten, "Whiten", "Whiten", "Whiten", "Whiten"},
    {Tool::Heal, "Heal", "Heal", "Heal", "Heal"},
    {Tool::Reshape, "Reshape", "Reshape", "Reshape", "Reshape"},
    {Tool::Accessories_size, "Accessories_size", "Size", "Accessories_size", "Accessories_size"},
    {Tool::Accessories_reshape, "Accessories_reshape", "Reshape", "Accessories_reshape", "Accessories_reshape"},
    {Tool::Accessories_add, "Accessories_add", "Add", "Accessories_add", "Accessories_add"},
    {Tool::Accessories_delete, "Accessories_delete", "Delete", "Accessories_delete", "Accessories_delete"},
    {Tool::Accessories_erase, "Accessories_erase", "Erase", "Accessories_erase", "Accessories_erase"},
    {Tool::Accessories_restore, "Accessories_restore", "Redraw", "Accessories_restore", "Accessories_restore"},
    {Tool::Tavro_Eye, "Tavro_Eyes", "Eyes", "Glimora-Eyes", "Tavro_Eyes"},
    {Tool::Tavro_Nose, "Nose", "Nose", "Glimora-Nose", "Nose"},
    {Tool::Tavro_Face, "Tavro_Face", "Face", "Glimora-Face", "Tavro_Face"},
    {Tool::Tavro_Lip, "Lips", "Lips", "Glimora-Lips", "Lips"},
    {Tool::FACE_Smile, "Smile", "Smile", "Smile", "Smile"},
    {Tool::FACE_Jaw, "Jaw", "Jaw", "Jaw", "Jaw"},
    {Tool::FACE_Width, "FACE_Width", "Width", "Width", "FACE_Width"},
    {Tool::EYES_Size, "EYES_Size", "Size", "Size", "EYES_Size"},
    {Tool::EYES_Width, "EYES_Width", "Width", "Width", "EYES_Width"},
    {Tool::EYES_Height, "EYES_Height", "Height", "Height", "EYES_Height"},
    {Tool::EYES_Distance, "EYES_Distance", "Distance", "Distance", "EYES_Distance"},
    {Tool::NOSE_Size, "NOSE_Size", "Size", "Size", "NOSE_Size"},
    {Tool::NOSE_Width, "NOSE_Width", "Width", "Width", "NOSE_Width"},
    {Tool::NOSE_Lift, "Lift", "Lift", "Lift", "Lift"},
    {Tool::NOSE_Tip, "Tip", "Tip", "Tip", "Tip"},
    {Tool::LIPS_Size, "LIPS_Size", "Size", "Size", "LIPS_Size"},
    {Tool::LIPS_Height, "Height", "Height", "Height", "Height"},
    {Tool::LIPS_Width, "LIPS_Width", "Width", "Width", "LIPS_Width"},
    {Tool::LensBlur, "Lens Blur", "Lens Blur", "adjust-lens blur", "adjust-lens blur"},
    {Tool::HSBC, "Adjust", "Adjust", "adjust-adjust", "adjust-adjust"},
    {Tool::LightFX, "Light FX", "Light FX", "adjust-light fx", "adjust-light fx"},
    {Tool::Eraser, "Eraser", "Eraser", "Eraser", "Eraser"},
    {Tool::Restore, "Reset", "Reset", "Reset", "Reset"},
    {Tool::Refine, "Refine", "Refine", "Refine", "Refine"},
    {Tool::Blur, "Blur", "Blur", "Blur", "Blur"},
    {Tool::Tranx, "Transition", "Transition", "Transition", "Transition"},
    {Tool::Vignette, "Vignette", "Vignette", "Vignette", "Vignette"},
    {Tool::Brightness, "Brightness", "Brightness", "Brightness", "Brightness"},
    {Tool::Saturation, "Saturation", "Saturation", "Saturation", "Saturation"},
    {Tool::Contrast, "Contrast", "Contrast", "Contrast", "Contrast"},
    {Tool::HUE, "HUE", "HUE", "HUE", "HUE"},
    {Tool::Sharpen, "Sharpen", "Sharpen", "Sharpen", "Sharpen"},
    {Tool::Warmify, "Warmify", "Warmify", "Warmify", "Warmify"},
    {Tool::RGB, "RGB", "RGB", "RGB", "RGB"},
    {Tool::Eye, "Eye", "Eye", "Eye", "Eye"},
    {Tool::Lip, "Lip", "Lip", "Lip", "Lip"},
    {Tool::Hair, "Hair", "Hair", "Hair", "Hair"},
};

// A new tool needs a row at its own position and a higher literal count; otherwise one of the two
// size checks stops the test before the loop.
TEST(Tool, EveryCaseHasItsNumberAndNames) {
    ASSERT_EQ(std::size(kToolRows), static_cast<std::size_t>(Tool::count));
    ASSERT_EQ(Tool::count, 56);
    // The index doubles as the expected number, so a row in the wrong place fails:
    // Accessories_size stands in row 13 and must report 13.
    for (std::size_t number = 0; number < std::size(kToolRows); ++number) {
        const ToolRow& row = kToolRows[number];
        SCOPED_TRACE(row.rawValue);
        EXPECT_EQ(row.tool.number(), static_cast<int>(number));
        EXPECT_EQ(row.tool.rawValue(), row.rawValue);
        EXPECT_EQ(row.tool.title(), row.title);
        EXPECT_EQ(row.tool.analyticsName(), row.analyticsName);
        EXPECT_EQ(row.tool.eventName(), row.eventName);
        // Base names are unique, so each one leads back to its own case.
        EXPECT_EQ(Tool::fromRawValue(row.rawValue), row.tool);
    }
}

// Repeats some numbers as literals. If the enumerators and the table rows were reordered together,
// the table test would still pass, but this one would fail.
TEST(Tool, NumbersUsedByThePanelsAndTheEditor) {
    EXPECT_EQ(Tool(Tool::Filters).number(), 5);
    EXPECT_EQ(Tool(Tool::Accessories_size).number(), 13);
    EXPECT_EQ(Tool(Tool::Accessories_restore).number(), 18);
    EXPECT_EQ(Tool(Tool::LightFX).number(), 39);
    EXPECT_EQ(Tool(Tool::Eye).number(), 53);
    EXPECT_EQ(Tool(Tool::Lip).number(), 54);
    EXPECT_EQ(Tool(Tool::Hair).number(), 55);
}

// Matching is case-sensitive, trims nothing and ignores enumerator names. "Restore" misses because
// Tool::Restore has the raw value "Reset", and "Hair " misses because of its trailing space.
TEST(Tool, FromRawValueMatchesBaseNamesExactly) {
    // The optional lets hits and misses share one table; two empty optionals compare equal.
    const std::pair<const char*, std::optional<Tool>> cases[] = {
        {"Adjust", Tool::HSBC},       {"AdjustMain", Tool::Adjust}, {"Reset", Tool::Restore},
        {"Height", Tool::LIPS_Height}, {"Lens Blur", Tool::LensBlur}, {"Restore", std::nullopt},
        {"adjust", std::nullopt},     {"LensBlur", std::nullopt},   {"Lens_Blur", std::nullopt},
        {"Tavro_Eye", std::nullopt},  {"Hair ", std::nullopt},      {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Tool::fromRawValue(text), expected);
    }
}

// The set keeps its full size only if no two tools compare equal. Colliding hashes alone would not
// lower the count, so this does not measure hash quality.
TEST(Tool, ComparesAndHashesByCase) {
    std::unordered_set<Tool> tools;
    for (const ToolRow& row : kToolRows) tools.insert(row.tool);
    EXPECT_EQ(tools.size(), 56u);

    // Dereferencing relies on a hit; "Adjust" is one of the names the lookup test expects to find.
    const Tool hsbc = *Tool::fromRawValue("Adjust");
    EXPECT_TRUE(hsbc == Tool::HSBC);
    EXPECT_FALSE(hsbc == Tool::Adjust);
    // An optional tool can be compared with a bare enumerator, without unwrapping it first.
    const std::optional<Tool> chosen = Tool::Lip;
    EXPECT_TRUE(chosen == Tool::Lip);
}

// These numbers are separate from the tool numbers: Makeup is 2 here but 6 as a Tool. The name
// "glimora" is lower case here, unlike the tool's.
TEST(FeatureIndex, NumbersAndNames) {
    const std::pair<FeatureIndex, const char*> rows[] = {
        {FeatureIndex::Face, "Face"},       {FeatureIndex::Glimora, "glimora"}, {FeatureIndex::Makeup, "Makeup"},
        {FeatureIndex::Filters, "Filters"}, {FeatureIndex::Adjust, "Adjust"},   {FeatureIndex::Accessories, "Accessories"},
    };
    for (std::size_t number = 0; number < std::size(rows); ++number) {
        const auto& [feature, name] = rows[number];
        SCOPED_TRACE(name);
        EXPECT_EQ(feature.rawValue(), static_cast<int>(number));
        EXPECT_EQ(feature.name(), name);
        // The way back from the number must give the same feature, so the row order fixes both
        // directions.
        EXPECT_EQ(FeatureIndex::fromRawValue(static_cast<std::int64_t>(number)), feature);
    }
}

// Six features take 0 to 5, so -1 and 6 are the nearest misses. The low 32 bits of 2^40 are all
// zero, so narrowing before the range check would turn it into 0 and wrongly return Face.
TEST(FeatureIndex, OutOfRangeNumbersAreNoFeature) {
    for (std::int64_t number : {std::int64_t{-1}, std::int64_t{6}, std::int64_t{1} << 40, -(std::int64_t{1} << 40)}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(FeatureIndex::fromRawValue(number), std::nullopt);
    }
}

}  // namespace
}  // namespace pellix
