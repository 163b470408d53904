/*
 * Keeps preferred colours and downloaded fonts, filter groups and layouts as JSON lists, each in
 * its own attribute of the store row held in dto. Reads pass through sortedEntries, which skips
 * entries that are not objects and sorts the rest by order. Changes build a complete list and hand
 * it to store, which sets the attribute; save then saves the row's context. The growth limit in
 * updatePreferredColor relies on loadDefaultColorCount having run, which defaultPreference sees to
 * and findPreferenceByKey does not.
 */
#include "projects/UserPreference.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/ZVRColor.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/core/Uuid.hpp"
#include "projects/ProjectManager.hpp"

namespace pellix {

namespace user_preference {

// These are the row's attribute names, used both to read and to set; a changed name would no
// longer reach the lists already stored.
constexpr const char* colours = "preferredColors";
constexpr const char* fonts = "downloadedFonts";
constexpr const char* filterGroups = "downloadedFilterGroups";
constexpr const char* layouts = "downloadedLayouts";

// Reads back what colourText writes: "#FF800040" gives red 1.0, green 128/255, blue 0 and alpha
// 64/255. A value that is not a string of nine characters gives nullopt, and so does the null
// passed for an entry without a colour.
std::optional<ui::Color> storedColour(const nlohmann::json& text) {
    if (!text.is_string()) return std::nullopt;
    const std::string s = text.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 0;
    if (s.size() != 9 || std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) != 4) return std::nullopt;
    return ui::Color{r / 255.0, g / 255.0, b / 255.0, a / 255.0};
}

}  // namespace user_preference

namespace up = user_preference;

core::Result<std::shared_ptr<support::ObjectContext>> UserPreference::getContext() { return ProjectManager::getContext(); }

core::Result<std::shared_ptr<UserPreference>> UserPreference::findPreferenceByKey(const std::string& key) {
    auto context = getContext();
    if (!context) return core::Error{context.error()};
    auto found = UserPreferenceDTO::findBy(key, *context.value());
    if (!found) return core::Error{found.error()};
    auto preference = std::make_shared<UserPreference>();
    preference->dto = found.value();
    // An absent row comes back as a success holding null, so a failed read has already returned
    // above and never leads to an insert.
    if (!preference->dto) {
        auto inserted = support::ZVCoreObject::insertIntoContext<UserPreferenceDTO>(*context.value(),
                                                                                    {{"guid", key}, {"user_email", key}});
        if (!inserted) return core::Error{inserted.error()};
        preference->dto = inserted.value();
    }
    return preference;
}

core::Result<std::shared_ptr<UserPreference>> UserPreference::defaultPreference() {
    static std::shared_ptr<UserPreference> made;
    if (made) return made;
    auto& defaults = core::UserDefaults::standard();
    std::string key = defaults.stringForKey(defaultPreferenceKey).value_or("");
    // The key is kept before the row is looked up, so a call after a failed lookup searches under
    // the same key. Since made is set only on success, a failure is tried again.
    if (key.empty()) {
        key = core::makeUuidString();
        defaults.setValue(defaultPreferenceKey, key);
    }
    auto found = findPreferenceByKey(key);
    if (!found) return found;
    found.value()->loadDefaultColorCount();
    made = found.value();
    return made;
}

core::Result<bool> UserPreference::save() {
    // Having no row counts as success, as there is nothing to write; a row whose context is gone
    // is an error.
    if (!dto) return true;
    const auto context = dto->context();
    if (!context) return core::Error{"the preference's store is closed"};
    return context->save();
}

// Uses dto unchecked, so callers test it first. A refused value is only logged: the setters return
// nothing, so their callers do not learn of it.
void UserPreference::store(const char* attribute, nlohmann::json value) {
    if (auto stored = dto->setValue(attribute, std::move(value)); !stored)
        core::log(std::string("UserPreference:: ") + attribute + " not kept: " + stored.error());
}

std::string UserPreference::colourText(ui::Color colour) {
    // Clamping first keeps each channel within two hex digits: 0.5 gives 127.5, rounded to 128 and
    // written 80, while 1.2 is written FF.
    const auto byte = [](double c) { return static_cast<unsigned>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
    // One hash sign, eight digits and the closing null fill the ten characters exactly.
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(colour.red), byte(colour.green), byte(colour.blue),
                  byte(colour.alpha));
    return text;
}

std::vector<UserPreference::Info> UserPreference::sortedEntries(const char* attribute) const {
    std::vector<Info> entries;
    if (!dto) return entries;
    const nlohmann::json& stored = dto->value(attribute);
    if (!stored.is_array()) return entries;
    for (const auto& entry : stored)
        if (entry.is_object()) entries.push_back(entry);
    // An entry without an order sorts as 0, and the stable sort leaves entries of equal order as
    // they were stored.
    std::stable_sort(entries.begin(), entries.end(), [](const Info& a, const Info& b) {
        return a.value("order", 0.0) < b.value("order", 0.0);
    });
    return entries;
}

std::vector<ui::Color> UserPreference::preferredColors() {
    std::vector<ui::Color> colours;
    for (const auto& entry : sortedEntries(up::colours))
        if (const auto colour = up::storedColour(entry.value("color", nlohmann::json()))) colours.push_back(*colour);
    // When no stored entry holds a readable colour, loadDefaultColors also writes the defaults
    // into the row, so this read can change it.
    return colours.empty() ? loadDefaultColors() : colours;
}

void UserPreference::setPreferredColors(const std::vector<ui::Color>& colours) {
    if (!dto) return;
    nlohmann::json list = nlohmann::json::array();
    // Orders are numbered afresh from 0 by position, whatever numbers the earlier list had.
    for (std::size_t i = 0; i < colours.size(); ++i) list.push_back({{"order", i}, {"color", colourText(colours[i])}});
    store(up::colours, std::move(list));
}

void UserPreference::updatePreferredColors(const std::vector<ui::Color>& colours) {
    if (!dto || colours.empty()) return;
    std::vector<Info> entries = sortedEntries(up::colours);
    // Recolours existing places only and keeps their orders: with three stored and five given, the
    // last two are ignored; with five stored and three given, the last two stay.
    for (std::size_t i = 0; i < std::min(entries.size(), colours.size()); ++i)
        entries[i] = {{"order", entries[i].value("order", 0.0)}, {"color", colourText(colours[i])}};
    store(up::colours, entries);
}

// Only the second place is compared, as stored text, so a colour standing elsewhere in the list is
// still inserted again.
void UserPreference::updatePreferredColor(ui::Color colour) {
    std::vector<ui::Color> colours = preferredColors();
    // A list of fewer than two colours has no second place yet: the colour joins at its end.
    if (colours.size() < 2) {
        colours.push_back(colour);
    } else if (colourText(colours[1]) != colourText(colour)) {
        // The list may hold five more than the defaults: with 20 defaults, a list of 24 grows to
        // 25, and from then on the second colour is overwritten.
        if (static_cast<long long>(colours.size()) < totalDefaultColors + 5)
            colours.insert(colours.begin() + 1, colour);
        else
            colours[1] = colour;
    }
    setPreferredColors(colours);
}

std::optional<std::filesystem::path> UserPreference::defaultColorsPath() { return core::Bundle::path("VQColorProperties.json"); }

// A missing file, unreadable JSON or a ColorCodes that is not an array gives an empty list, not an
// error.
std::vector<std::string> UserPreference::defaultColorTexts() {
    std::vector<std::string> texts;
    const auto path = defaultColorsPath();
    if (!path) return texts;
    const auto read = core::readJsonObject(*path);
    if (!read) return texts;
    const auto codes = read.value().find("ColorCodes");
    if (codes == read.value().end() || !codes->is_array()) return texts;
    for (const auto& code : *codes)
        if (code.is_string()) texts.push_back(code.get<std::string>());
    return texts;
}

// If no default can be read, an empty list is stored and the next preferredColors call tries
// again.
std::vector<ui::Color> UserPreference::loadDefaultColors() {
    std::vector<ui::Color> colours;
    for (const auto& text : defaultColorTexts()) colours.push_back(ZVRColor::colorWithHexaValue(text, 1.0));
    setPreferredColors(colours);
    return colours;
}

void UserPreference::loadDefaultColorCount() { totalDefaultColors = static_cast<long long>(defaultColorTexts().size()); }

std::vector<UserPreference::Info> UserPreference::downloaded(const char* attribute, bool dropNulls) const {
    std::vector<Info> entries = sortedEntries(attribute);
    for (auto& entry : entries) {
        // The order only arranges the stored list, so it is taken out of the copies handed back.
        entry.erase("order");
        if (!dropNulls) continue;
        // Erasing returns the iterator after the removed member, so the loop must not advance it
        // as well.
        for (auto it = entry.begin(); it != entry.end();) it = it->is_null() ? entry.erase(it) : std::next(it);
    }
    return entries;
}

std::vector<UserPreference::Info> UserPreference::downloadedFonts() const { return downloaded(up::fonts, true); }
std::vector<UserPreference::Info> UserPreference::downloadedFilterGroups() const { return downloaded(up::filterGroups, true); }
std::vector<UserPreference::Info> UserPreference::downloadedLayouts() const { return downloaded(up::layouts, false); }

// Names are sought in the growing list, so one repeated within entries is added once. An entry
// lacking the name field matches nothing and is appended every time.
void UserPreference::appendNew(const char* attribute, const char* nameKey, const std::vector<Info>& entries) {
    if (!dto) return;
    std::vector<Info> stored = sortedEntries(attribute);
    const std::size_t initial = stored.size();
    std::size_t added = 0;
    for (const auto& entry : entries) {
        if (!entry.is_object()) continue;
        const auto name = entry.find(nameKey);
        // A name is matched whole: "Arial" is not taken for a stored "Arial Bold".
        const bool known = name != entry.end() && std::any_of(stored.begin(), stored.end(), [&](const Info& s) {
                               const auto storedName = s.find(nameKey);
                               return storedName != s.end() && *storedName == *name;
                           });
        if (known) continue;
        Info record = entry;
        // Replaces any order the entry brought: with three stored, the first two additions get 4
        // and 5. Skipped entries use up no number.
        record["order"] = initial + ++added;
        stored.push_back(std::move(record));
    }
    store(attribute, stored);
}

void UserPreference::updateDownloadedFontsWith(const std::vector<Info>& fonts) { appendNew(up::fonts, "fontName", fonts); }
void UserPreference::updateFilterGroupsWith(const std::vector<Info>& groups) {
    appendNew(up::filterGroups, "filterGroupName", groups);
}
void UserPreference::updateDownloadedLayoutsWith(const std::vector<Info>& layouts) {
    appendNew(up::layouts, "layoutFolder", layouts);
}

}  // namespace pellix
