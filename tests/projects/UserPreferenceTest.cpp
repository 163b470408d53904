/*
 * Exercises the user's preference record: its default key and row, the list of preferred colours,
 * and the lists of downloaded fonts, layouts and filter groups. Tests get a record by key, change
 * it through its update methods and read it back through its getters, or from the row beneath when
 * the stored form matters. The number of default colours has to be loaded or set first, because it
 * decides when the colour list is full.
 */
#include "projects/UserPreference.hpp"

#include <gtest/gtest.h>

#include "platform/core/UserDefaults.hpp"
#include "projects/ProjectManager.hpp"
#include "tests/projects/ProjectTestSupport.hpp"

namespace pellix {
namespace {

using Info = UserPreference::Info;

class UserPreferenceTest : public test::ProjectStoreFixture {
protected:
    // Looks the record up by key, so a second call with the same key after a save must show what
    // was saved. The default colour count is loaded here by hand, as the lookup by key is not
    // relied on for it.
    std::shared_ptr<UserPreference> fresh(const std::string& key = "5E0F3A42-0000-4000-8000-00000000AA01") {
        auto found = UserPreference::findPreferenceByKey(key);
        EXPECT_TRUE(found.ok()) << found.error();
        found.value()->loadDefaultColorCount();
        return found.value();
    }
    // Colours are compared as text, which makes a failed comparison readable.
    static std::vector<std::string> texts(const std::vector<ui::Color>& colours) {
        std::vector<std::string> out;
        for (const auto& c : colours) out.push_back(UserPreference::colourText(c));
        return out;
    }
    static std::vector<std::string> names(const std::vector<Info>& entries, const char* key) {
        std::vector<std::string> out;
        // An entry without the key gives "?", so a missing name shows up in the comparison.
        for (const auto& e : entries) out.push_back(e.value(key, "?"));
        return out;
    }
    const ui::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
};

TEST_F(UserPreferenceTest, AFreshInstallMakesItsKeyAndRowAndShowsTheBundlesColours) {
    // With the key gone from the defaults, the call has to make a new one and store it. The row
    // carries that key both as its guid and as its user_email.
    core::UserDefaults::standard().removeObject(UserPreference::defaultPreferenceKey);
    auto made = UserPreference::defaultPreference();
    ASSERT_TRUE(made.ok()) << made.error();
    const auto key = core::UserDefaults::standard().stringForKey(UserPreference::defaultPreferenceKey);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(made.value()->dto->guid(), *key);
    EXPECT_EQ(made.value()->dto->value("user_email"), *key);
    EXPECT_EQ(made.value()->totalDefaultColors, 8);
    const auto colours = made.value()->preferredColors();
    ASSERT_EQ(colours.size(), 8u);
    EXPECT_EQ(UserPreference::colourText(colours[2]), "#E8407AFF");
    EXPECT_EQ(UserPreference::defaultPreference().value(), made.value()) << "one default record";
}

TEST_F(UserPreferenceTest, ColoursComeBackAsSetAndSurviveASave) {
    auto preference = fresh();
    preference->setPreferredColors({red, green, blue});
    ASSERT_TRUE(preference->save().ok());
    EXPECT_EQ(texts(fresh()->preferredColors()), texts({red, green, blue}));
    // A shorter list overwrites from the front and leaves the rest: red, green, blue updated with
    // blue alone gives blue, green, blue.
    preference->updatePreferredColors({blue});
    EXPECT_EQ(texts(preference->preferredColors()), texts({blue, green, blue})) << "only the first is replaced";
    EXPECT_TRUE(preference->dto->value("password").is_null()) << "no password is ever stored";
}

TEST_F(UserPreferenceTest, ANewColourGoesSecondUntilTheListIsFull) {
    auto preference = fresh();
    preference->totalDefaultColors = 0;  // full at five colours
    struct Case {
        std::vector<ui::Color> before;
        ui::Color added;
        std::vector<ui::Color> after;
    };
    const ui::Color grey{0.5, 0.5, 0.5, 1}, black{0, 0, 0, 1};
    // With room left, a new colour is inserted at the second place and the others move back, so
    // the first stays first. Green, already second, changes nothing. A list of five is full, so
    // its second colour is replaced instead, here by blue although blue already stands third.
    // After a single colour the new one is simply appended.
    const Case cases[] = {
        {{red, green, blue}, grey, {red, grey, green, blue}},
        {{red, green, blue}, green, {red, green, blue}},
        {{red, green, blue, grey, black}, blue, {red, blue, blue, grey, black}},
        {{red}, blue, {red, blue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(texts(c.before).size());
        preference->setPreferredColors(c.before);
        preference->updatePreferredColor(c.added);
        EXPECT_EQ(texts(preference->preferredColors()), texts(c.after));
    }
}

TEST_F(UserPreferenceTest, DownloadsAreAppendedOnceByTheirWholeName) {
    auto preference = fresh();
    // A null show name is put in on purpose, to see that it is dropped on the way to the list.
    preference->updateDownloadedFontsWith({Info{{"fontName", "Arial Bold"}, {"fontShowName", nullptr}},
                                           Info{{"fontName", "Lobster"}}, Info{{"fontName", "Quicksand"}}});
    // Lobster is already there and is skipped. Arial is added although "Arial Bold" is present,
    // because names must match as a whole and not by their beginning.
    preference->updateDownloadedFontsWith({Info{{"fontName", "Lobster"}}, Info{{"fontName", "Arial"}},
                                           Info{{"fontName", "Pacifico"}}});
    const auto fonts = preference->downloadedFonts();
    EXPECT_EQ(names(fonts, "fontName"), (std::vector<std::string>{"Arial Bold", "Lobster", "Quicksand", "Arial", "Pacifico"}));
    EXPECT_FALSE(fonts[0].contains("order"));
    EXPECT_FALSE(fonts[0].contains("fontShowName")) << "fonts drop empty values";
    // The stored entries carry an order that the getter leaves out. It counts from 1 without gaps:
    // the skipped Lobster uses up no number, so Arial at index 3 has 4 and Pacifico 5.
    const auto stored = preference->dto->value("downloadedFonts");
    EXPECT_EQ(stored[3]["order"], 4);
    EXPECT_EQ(stored[4]["order"], 5);

    preference->updateDownloadedLayoutsWith({Info{{"layoutFolder", "Grid"}, {"note", nullptr}}});
    EXPECT_TRUE(preference->downloadedLayouts()[0].contains("note")) << "layouts keep them";
    preference->updateFilterGroupsWith({Info{{"filterGroupName", "Warm"}, {"filterCategoryName", "Basic"}}});
    // Matched by group name alone: the second entry lacks the category and still counts as the
    // same group.
    preference->updateFilterGroupsWith({Info{{"filterGroupName", "Warm"}}});
    EXPECT_EQ(names(preference->downloadedFilterGroups(), "filterGroupName"), std::vector<std::string>{"Warm"});
}

}  // namespace
}  // namespace pellix
