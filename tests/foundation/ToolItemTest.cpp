/*
 * Compares the menus built by ToolItem with tables of expected tools, icons and tunes, then moves
 * and resets single tunes. An entry keeps a list of tunes and a separate default, which is derived
 * from the first tune and the tool when the entry is built. resetTune replaces the first tune with
 * a new object holding the starting values. Entries can share a tune through its pointer, so the
 * tests compare object identity as well as field values. A null first tune stands for an entry
 * without a slider.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/GPUTuneCreator.hpp"
#include "foundation/ToolItem.hpp"
#include "tests/foundation/TuneFields.hpp"

namespace pellix {

namespace {

using test::TuneFields;

// The field order is default, minimum, maximum, value, slider value, slider minimum, slider
// maximum, identifier. Here the value 0 sits in the middle of -1 to 1 and the slider in the middle
// of -100 to 100.
constexpr TuneFields kCentred{0, -1, 1, 0, 0, -100, 100, 0};
constexpr TuneFields kSmile{0, 0, 1, 0, 0, 0, 100, 0};
constexpr TuneFields kAccessory{1, 0, 1, 1, 100, 0, 100, 0};
// Slider and value need not agree at the start: the value is 0.5 in a range of 0 to 1 while the
// slider stands at 100, its far end.
constexpr TuneFields kHalf{0.5f, 0, 1, 0.5f, 100, 0, 100, 0};
constexpr TuneFields kLensBlur{0, 0, 1, 0, 100, 0, 100, 0};

// A null tune ends this helper before the dereference, but not the calling test, which goes on.
void expectFields(const TunePtr& tune, const TuneFields& expected) {
    ASSERT_NE(tune, nullptr);
    test::expectFields(*tune, expected);
}

// Looks the tune up by identifier in a newly created list, so the expected fields follow the
// creator instead of being repeated here. An identifier past the end makes at() throw. The local
// pointer keeps the tune alive once the temporary list is gone.
TuneFields adjustmentFields(HSBCTuneID id) {
    const TunePtr tune = GPUTuneCreator::CreateTunes().at(static_cast<std::size_t>(id));
    const Tune& t = *tune;
    return {t.defaultValue, t.minValue, t.maxValue, t.value, t.sliderValue, t.sliderMinValue, t.sliderMaxValue, t.tuneID};
}

struct IconRow {
    Tool tool;
    const char* icon;
    const char* selectedIcon;
};

// Entries are matched by index, so order matters. A length mismatch ends the helper before an
// index can overrun, though the calling test continues.
void expectIcons(const ToolItem::List& items, const std::vector<IconRow>& rows) {
    ASSERT_EQ(items.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->type, rows[i].tool);
        EXPECT_EQ(items[i]->iconName, rows[i].icon);
        EXPECT_EQ(items[i]->selectedIcon, rows[i].selectedIcon);
    }
}

TEST(ToolItem, ParameterlessEntryHoldsNothing) {
    ToolItem item;
    EXPECT_EQ(item.iconName, std::nullopt);
    EXPECT_EQ(item.selectedIcon, std::nullopt);
    EXPECT_EQ(item.type, std::nullopt);
    EXPECT_TRUE(item.tunes.empty());
    EXPECT_EQ(item.defaultTune, nullptr);
}

TEST(ToolItem, OneTuneFormStoresAOneElementListAndASeparateDefault) {
    TunePtr tune = Tune::createTuneHair(0.3f, 0, 1);
    ToolItem item("a", "b", Tool::Eye, tune);
    ASSERT_EQ(item.tunes.size(), 1u);
    // The entry keeps the very object it was given, while its default is another one that slider
    // moves cannot alter.
    EXPECT_EQ(item.tunes[0], tune);
    ASSERT_NE(item.defaultTune, nullptr);
    EXPECT_NE(item.defaultTune, tune);
}

struct MenuListCase {
    const char* name;
    std::function<ToolItem::List()> make;
    std::vector<IconRow> rows;
};

TEST(ToolItem, MenuListsInOrderWithIconsAndNoSlider) {
    const MenuListCase cases[] = {
        {"features",
         ToolItem::features,
         {{Tool::Face, "beautify_notSelected", "beautify_selected"},
          {Tool::Glimora, "faceLift_notSelected", "faceLift_selected"},
          {Tool::Makeup, "makeup_notSelected", "makeup_selected"},
          {Tool::Filters, "filter_notSelected", "filter_selected"},
          {Tool::Adjust, "adjust_notSelected", "adjust_selected"},
          {Tool::Accessories, "accessory_notSelected", "accessory_selected"}}},
        {"faceTools",
         ToolItem::faceTools,
         {{Tool::Retouch, "retouch_icon", "retouch_active_icon"},
          {Tool::Smooth, "smooth_icon", "smooth_active_icon"},
          {Tool::Smoother, "smoother_icon", "smoother_active_icon"},
          {Tool::Heal, "heal_icon", "heal_active_icon"},
          {Tool::Reshape, "reshape_icon", "reshape_active_icon"}}},
        {"glimoraTools",
         ToolItem::glimoraTools,
         {{Tool::Tavro_Face, "face", "face_s"},
          {Tool::Tavro_Eye, "eye", "eye_s"},
          {Tool::Tavro_Nose, "nose", "nose_s"},
          {Tool::Tavro_Lip, "lips", "lips_s"},
          {Tool::Whiten, "Whiten_icon", "Whiten_active_icon"}}},
        {"adjustTools",
         ToolItem::adjustTools,
         {{Tool::LensBlur, "lens_blur_icon", "lens_blur_icon"},
          {Tool::HSBC, "adjust_sub_icon", "adjust_sub_icon"},
          {Tool::LightFX, "light_fx_icon", "light_fx_icon"}}},
        {"makeupTools",
         ToolItem::makeupTools,
         {{Tool::Lip, "lip_recolor", "lip_recolor"},
          {Tool::Hair, "hair_recolor", "hair_recolor"},
          {Tool::Eye, "eyeLash", "eyeLash"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolItem::List items = c.make();
        expectIcons(items, c.rows);
        for (const auto& item : items) {
            // The list holds one null element and is not empty, so its first tune can be read and
            // is null.
            EXPECT_EQ(item->tunes, TuneList{nullptr});
            EXPECT_EQ(item->defaultTune, nullptr);
        }
    }
}

// rows and tunes run in parallel: element i of both describes entry i of the sub menu.
struct SubToolCase {
    Tool tool;
    std::vector<IconRow> rows;
    std::vector<std::optional<TuneFields>> tunes;  // initial tune per entry, none for no slider
};

TEST(ToolItem, SubToolsInOrderWithIconsAndTunes) {
    // The eraser closes four of the sub menus in the same form and has no slider, so one row
    // serves them all.
    const IconRow eraser{Tool::Eraser, "Eraser_icon", "Eraser_active_icon"};
    const SubToolCase cases[] = {
        {Tool::Accessories,
         {{Tool::Accessories_add, "add", "add_s"},
          {Tool::Accessories_size, "size", "size_s"},
          {Tool::Accessories_reshape, "reshape", "reshape_s"},
          {Tool::Accessories_erase, "erase", "erase_s"},
          {Tool::Accessories_restore, "restore", "restore_s"},
          {Tool::Accessories_delete, "delete", "delete_s"}},
         {kAccessory, kAccessory, kAccessory, kAccessory, kAccessory, kAccessory}},
        {Tool::Smooth, {{Tool::Smooth, "smooth_icon", "smooth_active_icon"}, eraser}, {kHalf, std::nullopt}},
        {Tool::Smoother, {{Tool::Smoother, "smoother_icon", "smoother_active_icon"}, eraser}, {kHalf, std::nullopt}},
        {Tool::Whiten, {{Tool::Whiten, "Whiten_icon", "Whiten_active_icon"}, eraser}, {kHalf, std::nullopt}},
        {Tool::Heal, {{Tool::Heal, "heal_icon", "heal_active_icon"}, eraser}, {std::nullopt, std::nullopt}},
        {Tool::Reshape,
         {{Tool::Reshape, "reshape_icon", "reshape_active_icon"},
          {Tool::Refine, "refine_icon", "refine_active_icon"},
          {Tool::Restore, "restore_icon", "restore_active_icon"}},
         {std::nullopt, std::nullopt, std::nullopt}},
        {Tool::Tavro_Eye,
         {{Tool::EYES_Size, "eye_size", "eye_size_s"},
          {Tool::EYES_Width, "eye_width", "eye_width_s"},
          {Tool::EYES_Height, "eye_height", "eye_height_s"},
          {Tool::EYES_Distance, "eye_distance", "eye_distance_s"}},
         {kCentred, kCentred, kCentred, kCentred}},
        {Tool::Tavro_Nose,
         {{Tool::NOSE_Size, "nose_size", "nose_size_s"},
          {Tool::NOSE_Width, "nose_width", "nose_width_s"},
          {Tool::NOSE_Lift, "lift", "lift_s"},
          {Tool::NOSE_Tip, "tip", "tip_s"}},
         {kCentred, kCentred, kCentred, kCentred}},
        {Tool::Tavro_Face,
         {{Tool::FACE_Smile, "smile", "smile_s"},
          {Tool::FACE_Width, "face_width", "face_width_s"},
          {Tool::FACE_Jaw, "jaw", "jaw_s"}},
         {kSmile, kCentred, kCentred}},
        {Tool::Tavro_Lip,
         {{Tool::LIPS_Size, "lips_size", "lips_size_s"},
          {Tool::LIPS_Height, "lips_height", "lips_height_s"},
          {Tool::LIPS_Width, "lips_width", "lips_width_s"}},
         {kCentred, kCentred, kCentred}},
        {Tool::LensBlur,
         {{Tool::Blur, "blur_sub_icon", "blur_active_sub_icon"},
          {Tool::Tranx, "Transition_sub_icon", "Transition_active_sub_icon"},
          {Tool::Vignette, "vignette_sub_icon", "vignette_active_sub_icon"}},
         {kLensBlur, kLensBlur, kLensBlur}},
        {Tool::HSBC,
         {{Tool::Brightness, "brightness_icon", "brightness_active_icon"},
          {Tool::Saturation, "saturation_icon", "saturation_active_icon"},
          {Tool::Contrast, "contrast_icon", "contrast_active_icon"},
          {Tool::HUE, "hue_icon", "hue_active_icon"},
          {Tool::Sharpen, "sharpen_icon", "sharpen_active_icon"},
          {Tool::Warmify, "warmify_icon", "warmify_active_icon"},
          {Tool::RGB, "RGB_icon", "RGB_active_icon"}},
         {adjustmentFields(HSBCTuneID::Brightness), adjustmentFields(HSBCTuneID::Saturation),
          adjustmentFields(HSBCTuneID::Contrast), adjustmentFields(HSBCTuneID::Hue),
          adjustmentFields(HSBCTuneID::Sharpen), adjustmentFields(HSBCTuneID::Warmth),
          adjustmentFields(HSBCTuneID::RGB)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool.rawValue());
        const ToolItem::List items = ToolItem::subTools(c.tool);
        expectIcons(items, c.rows);
        // expectIcons cannot stop this test on a length mismatch, so the lengths are checked again
        // before the two lists are walked together.
        ASSERT_EQ(items.size(), c.tunes.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(items[i]->tunes.size(), 1u);
            if (!c.tunes[i]) {
                EXPECT_EQ(items[i]->tunes[0], nullptr);
                EXPECT_EQ(items[i]->defaultTune, nullptr);
                continue;
            }
            expectFields(items[i]->tunes[0], *c.tunes[i]);
            // Every default starts out equal to the entry's own tune, as a separate object.
            expectFields(items[i]->defaultTune, *c.tunes[i]);
            EXPECT_NE(items[i]->defaultTune, items[i]->tunes[0]);
        }
    }
}

TEST(ToolItem, ToolsWithoutToolViewHaveNoSubTools) {
    // Some of these are entries of other menus, such as Eye in the makeup tools and EYES_Size in
    // the eye tools, and still open no sub menu themselves.
    for (Tool tool : {Tool::Retouch, Tool::Eye, Tool::Lip, Tool::Hair, Tool::Filters, Tool::LightFX, Tool::None,
                      Tool::Eraser, Tool::EYES_Size}) {
        SCOPED_TRACE(tool.rawValue());
        EXPECT_TRUE(ToolItem::subTools(tool).empty());
    }
}

// One run of the default rule: expected holds the fields of both the default and the first tune
// after a reset. initial is a function, so the starting tune is made inside the loop.
struct DefaultRuleCase {
    const char* name;
    std::optional<Tool> tool;
    std::function<TunePtr()> initial;
    TuneFields expected;
};

TEST(ToolItem, DefaultTuneFollowsTheToolsRule) {
    // Takes the tune away from its starting state. convertValue derives the value from the slider,
    // so it must come after the slider assignment. The same object is returned, now with the
    // identifier that the adjustment rule reads.
    const auto moved = [](TunePtr tune, float slider, std::int64_t id) {
        tune->sliderValue = slider;
        tune->convertValue();
        tune->setID(id);
        return tune;
    };
    // For adjustment tools the identifier picks the element, not the tool: Contrast with
    // identifier 4 gets the fields of Sharpen. Identifier 7 has no element, so HUE keeps its
    // default 2 and range 1 to 3. The smile replaces the range, 0 to 5 becoming 0 to 1, and puts
    // the slider at 0. The generic rule keeps default and range and puts the slider at 100. The
    // moved slider and value are dropped throughout; after the first case the identifier carries
    // over.
    const DefaultRuleCase cases[] = {
        {"adjustment: element at the identifier of a fresh list", Tool::Contrast,
         [&] { return moved(GPUTuneCreator::createTune(0, 0, 9), 70, 4); }, adjustmentFields(HSBCTuneID::Sharpen)},
        {"adjustment with an identifier outside the list keeps its range", Tool::HUE,
         [&] { return moved(GPUTuneCreator::createTune(2, 1, 3), 50, 7); }, {2, 1, 3, 2, 100, 0, 100, 7}},
        {"smile", Tool::FACE_Smile, [&] { return moved(Tune::createTune(0.2f, 0, 5), 40, 2); },
         {0, 0, 1, 0, 0, 0, 100, 2}},
        {"lip height by its base name", Tool::LIPS_Height, [&] { return moved(Tune::createDefaultTune(), 10, 1); },
         {0, -1, 1, 0, 0, -100, 100, 1}},
        {"nose lift", Tool::NOSE_Lift, [&] { return moved(Tune::createDefaultTune(), 10, 0); }, kCentred},
        {"accessory restore", Tool::Accessories_restore, [&] { return moved(Tune::createTune(0.1f, 0, 1), 5, 3); },
         {1, 0, 1, 1, 100, 0, 100, 3}},
        {"accessory add falls to the generic rule", Tool::Accessories_add,
         [&] { return moved(Tune::createTune(0.1f, 0, 1), 5, 3); }, {0.1f, 0, 1, 0.1f, 100, 0, 100, 3}},
        {"generic rule copies default and range", Tool::LightFX,
         [&] { return moved(Tune::createTuneHair(0.6f, 0.2f, 1), 10, 0); }, {0.6f, 0.2f, 1, 0.6f, 100, 0, 100, 0}},
        {"no tool", std::nullopt, [&] { return moved(GPUTuneCreator::createTune(0, -2, 2), 0, 5); },
         {0, -2, 2, 0, 100, 0, 100, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TunePtr initial = c.initial();
        // The null second element shows that construction and reset cope with it and work on the
        // first tune.
        ToolItem item("icon", "icon_s", c.tool, TuneList{initial, nullptr});
        expectFields(item.defaultTune, c.expected);
        EXPECT_EQ(item.tunes[0], initial);

        item.resetTune();
        expectFields(item.tunes[0], c.expected);
        // A reset hands out a different object from the default; sharing it would let the next
        // slider move spoil the default.
        EXPECT_NE(item.tunes[0], item.defaultTune);
        EXPECT_EQ(item.tunes[1], nullptr);
    }
}

TEST(ToolItem, EntryWithoutFirstTuneHasNoDefaultAndResetLeavesIt) {
    // The first element alone decides: in the third list a real tune in second place yields no
    // default. The final comparison is by pointer, so the reset must leave that very tune in
    // place.
    for (TuneList tunes : {TuneList{}, TuneList{nullptr}, TuneList{nullptr, Tune::createDefaultTune()}}) {
        SCOPED_TRACE(tunes.size());
        ToolItem item("icon", "icon_s", Tool::Smooth, tunes);
        EXPECT_EQ(item.defaultTune, nullptr);
        item.resetTune();
        EXPECT_EQ(item.tunes, tunes);
    }
}

TEST(ToolItem, ResetReplacesTheMovedTuneAndLeavesTheOldObjectAlone) {
    ToolItem::List eyes = ToolItem::subTools(Tool::Tavro_Eye);
    const ToolItem::Ptr size = eyes[0];
    // Holding the old tune keeps it alive past the reset. Its slider of 60 on -100 to 100 converts
    // to 0.6 on -1 to 1, and both numbers must still be there at the end.
    const TunePtr moved = size->tunes[0];
    moved->sliderValue = 60;
    moved->convertValue();

    size->resetTune();
    expectFields(size->tunes[0], kCentred);
    EXPECT_NE(size->tunes[0], moved);
    EXPECT_FLOAT_EQ(moved->sliderValue, 60);
    EXPECT_FLOAT_EQ(moved->value, 0.6f);
}

TEST(ToolItem, ResetUsesTheCurrentTool) {
    ToolItem item("icon", "icon_s", Tool::FACE_Smile, Tune::createTune(0.4f, 0, 2));
    // Changing the tool after construction changes the rule. Blur gives the range 0 to 1, value 0
    // and slider 100; the smile rule would put the slider at 0, and the generic rule would keep
    // the default 0.4 and the maximum 2.
    item.type = Tool::Blur;
    item.resetTune();
    expectFields(item.tunes[0], {0, 0, 1, 0, 100, 0, 100, 0});
}

TEST(ToolItem, AccessoryActionsShareOneTuneUntilReset) {
    ToolItem::List actions = ToolItem::subTools(Tool::Accessories);
    // All the entries point at one tune at first, so a slider value of 30 set through the first
    // reads as 0.3 in each.
    const TunePtr shared = actions[0]->tunes[0];
    shared->sliderValue = 30;
    shared->convertValue();
    // A set of pointers holds each object once, so its size matches the number of entries only if
    // no two share a default.
    std::set<TunePtr> defaults;
    for (const auto& action : actions) {
        EXPECT_EQ(action->tunes[0], shared);
        EXPECT_FLOAT_EQ(action->tunes[0]->value, 0.3f);
        defaults.insert(action->defaultTune);
    }
    EXPECT_EQ(defaults.size(), actions.size());

    std::set<TunePtr> afterReset;
    for (const auto& action : actions) {
        action->resetTune();
        expectFields(action->tunes[0], kAccessory);
        // The set keeps the new tunes alive, so a later one cannot reuse an address and pass for
        // the same object.
        afterReset.insert(action->tunes[0]);
    }
    EXPECT_EQ(afterReset.size(), actions.size());
}

TEST(ToolItem, EveryCallBuildsNewEntriesAndTunes) {
    for (Tool tool : {Tool::Accessories, Tool::Smooth, Tool::Tavro_Face, Tool::LensBlur, Tool::HSBC}) {
        SCOPED_TRACE(tool.rawValue());
        const ToolItem::List first = ToolItem::subTools(tool);
        // Both lists are alive together, so differing pointers mean differing objects. The eraser
        // beside Smooth has a null tune in both lists, hence the check before tunes are compared.
        const ToolItem::List second = ToolItem::subTools(tool);
        ASSERT_EQ(first.size(), second.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_NE(first[i], second[i]);
            if (first[i]->tunes[0]) {
                EXPECT_NE(first[i]->tunes[0], second[i]->tunes[0]);
            }
        }
    }
    // Both temporary lists live until the end of the statement, so the two addresses cannot
    // coincide by reuse.
    EXPECT_NE(ToolItem::features()[0], ToolItem::features()[0]);
}

}  // namespace
}  // namespace pellix
