#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Result.hpp"
#include "platform/support/ObjectContext.hpp"
#include "platform/ui/Color.hpp"
#include "projects/UserPreferenceDTO.hpp"

namespace pellix {

// The user's preferences kept in one preference row: preferred colours and the fonts, filter
// groups and layouts downloaded, each an ordered list of small records in the row ("order" and
// "color"/"colorImageName", "fontName"/"fontShowName", "filterGroupName"/"filterCategoryName",
// "layoutFolder"). Setters change the row; `save` stores it. No password is ever kept.
class UserPreference {
public:
    using Info = nlohmann::json;
    static constexpr const char* defaultPreferenceKey = "kDefaultPreferenceKey";

    static core::Result<std::shared_ptr<support::ObjectContext>> getContext();
    // Over the row with that guid; a new row {guid, user_email: key} is inserted (not saved)
    // when there is none.
    static core::Result<std::shared_ptr<UserPreference>> findPreferenceByKey(const std::string& key);
    // The default record, made on first use under a key kept in the user defaults.
    static core::Result<std::shared_ptr<UserPreference>> defaultPreference();

    core::Result<bool> save();

    // Sorted by order; the bundle's default colours when none are stored.
    std::vector<ui::Color> preferredColors();
    void setPreferredColors(const std::vector<ui::Color>& colours);
    void updatePreferredColors(const std::vector<ui::Color>& colours);
    // A new colour goes second (the first is kept), replacing the second once the list is full.
    void updatePreferredColor(ui::Color colour);
    std::vector<ui::Color> loadDefaultColors();
    void loadDefaultColorCount();
    static std::optional<std::filesystem::path> defaultColorsPath();

    std::vector<Info> downloadedFonts() const;
    std::vector<Info> downloadedFilterGroups() const;
    std::vector<Info> downloadedLayouts() const;
    // Entries whose name is not stored yet are appended in order; a name already stored adds nothing.
    void updateDownloadedFontsWith(const std::vector<Info>& fonts);
    void updateFilterGroupsWith(const std::vector<Info>& groups);
    void updateDownloadedLayoutsWith(const std::vector<Info>& layouts);

    std::shared_ptr<UserPreferenceDTO> dto;
    long long totalDefaultColors = 0;

    // Colours as stored: "#RRGGBBAA".
    static std::string colourText(ui::Color colour);

private:
    void store(const char* attribute, nlohmann::json value);
    std::vector<Info> sortedEntries(const char* attribute) const;
    std::vector<Info> downloaded(const char* attribute, bool dropNulls) const;
    void appendNew(const char* attribute, const char* nameKey, const std::vector<Info>& entries);
    static std::vector<std::string> defaultColorTexts();
};

}  // namespace pellix
