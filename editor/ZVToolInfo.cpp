/*
 * Turns the JSON that configures a tool bar into checked values, with each failure returned as an
 * error instead of a half-filled result. Both file readers get their JSON through readToolBarFile,
 * which refuses a bad name, an absent or oversized file and unparsable text before any field is
 * looked at. A tool list is then converted element by element, while a layout goes through
 * fromJson with the device kind already decided. No state is kept between calls, so each call
 * reads the file again.
 */
#include "editor/ZVToolInfo.hpp"

#include <cmath>
#include <limits>

#include "foundation/Folder.hpp"
#include "foundation/SpaceChecker.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/JsonNesting.hpp"

namespace pellix {
namespace {

// In bytes: 1 << 20 is 1,048,576, and a file of exactly that size is still accepted.
constexpr std::uintmax_t largestFile = 1 << 20;
// A tool list needs two levels, an array of objects, and a layout needs one, so this leaves ample
// room.
constexpr int deepestNesting = 16;

core::Error fileError(const std::string& file, const std::string& why) { return core::Error{"tool bar file " + file + ": " + why}; }

}  // namespace

core::Result<nlohmann::json> readToolBarFile(const std::string& name, const std::filesystem::path& bundle) {
    const std::string file = name + ".json";
    std::optional<std::filesystem::path> path;
    if (bundle.empty()) {
        path = core::Bundle::path(file);
    } else if (name.find('/') == std::string::npos && name.find("..") == std::string::npos) {
        // With a folder given, a name holding a slash or ".." leaves the path unset, so it cannot
        // lead out of that folder and is reported as missing below.
        path = bundle / file;
    }
    std::error_code ec;
    // The error_code overload keeps a file system failure from throwing; it counts as a missing
    // file.
    if (!path || !std::filesystem::is_regular_file(*path, ec)) return fileError(file, "missing");
    const auto size = std::filesystem::file_size(*path, ec);
    if (ec || size > largestFile) return fileError(file, "larger than " + std::to_string(largestFile) + " bytes");
    const auto text = File(*path).read();
    if (!text) return fileError(file, "cannot be read");
    auto json = core::parseJsonText(*text, deepestNesting);
    if (!json) return fileError(file, json.error());
    return json;
}

core::Result<ZVToolInfo> ZVToolInfo::initWithInfo(const nlohmann::json& info) {
    if (!info.is_object()) return core::Error{"a tool is not an object"};
    ZVToolInfo tool;
    // Title comes first because the errors about the order quote it. An empty text is accepted; an
    // absent or non-text one ends the conversion.
    for (auto [key, field] : {std::pair{"title", &tool.title}, std::pair{"image_default", &tool.image_default},
                              std::pair{"image_selected", &tool.image_selected}}) {
        const auto it = info.find(key);
        if (it == info.end() || !it->is_string()) return core::Error{std::string("a tool has no text \"") + key + "\""};
        *field = it->get<std::string>();
    }
    const auto order = info.find("order");
    if (order == info.end() || !order->is_number()) return core::Error{"tool \"" + tool.title + "\" has no number \"order\""};
    const double value = order->get<double>();
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // It must precede the cast, since converting an out-of-range double to int is undefined.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
        return core::Error{"tool \"" + tool.title + "\" has an order outside 32 bits"};
    // The cast drops any fraction towards zero: 2.7 becomes 2 and -2.7 becomes -2.
    tool.order = static_cast<int>(value);
    return tool;
}

core::Result<std::vector<ZVToolInfo>> ZVToolInfo::getAllToolsInfoFromJsonFile(const std::string& name,
                                                                               const std::filesystem::path& bundle) {
    const auto json = readToolBarFile(name, bundle);
    // The message already names the file, so it is passed on without a second prefix.
    if (!json) return core::Error{json.error()};
    const std::string file = name + ".json";
    if (!json->is_array()) return fileError(file, "not a list of tools");
    std::vector<ZVToolInfo> tools;
    for (const auto& element : *json) {
        auto tool = initWithInfo(element);
        // One faulty tool fails the whole list; the tools converted before it are discarded.
        if (!tool) return fileError(file, tool.error());
        tools.push_back(std::move(tool).value());
    }
    return tools;
}

core::Result<ZVToolBarSettingInfo> ZVToolBarSettingInfo::getToolBarSettingInfoFromJsonFile(const std::string& name,
                                                                                         const std::filesystem::path& bundle) {
    const auto json = readToolBarFile(name, bundle);
    if (!json) return core::Error{json.error()};
    return fromJson(*json, SpaceChecker::isIPad(), name + ".json");
}

core::Result<ZVToolBarSettingInfo> ZVToolBarSettingInfo::fromJson(const nlohmann::json& layout, bool tablet,
                                                                  const std::string& where) {
    if (!layout.is_object()) return fileError(where, "not an object of layout values");
    ZVToolBarSettingInfo info;
    const std::pair<const char*, double*> fields[] = {
        {"toolBarWidth", &info.toolBarWidth},     {"toolBarHeight", &info.toolBarHeight},
        {"toolBarRows", &info.toolBarRows},       {"maxVisibleTools", &info.maxVisibleTools},
        {"freeSpace", &info.freeSpace},           {"minleftInset", &info.minleftInset},
        {"mintopInset", &info.mintopInset},       {"spaceBetweenTools", &info.spaceBetweenTools},
        {"toolWidth", &info.toolWidth},           {"toolHeight", &info.toolHeight}};
    for (const auto& [name, field] : fields) {
        // On a tablet just the suffixed key is looked up, with no fallback to the plain one:
        // "toolWidth" is read as "toolWidth_iPad".
        const std::string key = tablet ? std::string(name) + "_iPad" : std::string(name);
        const auto it = layout.find(key);
        if (it == layout.end() || !it->is_number()) return fileError(where, "\"" + key + "\" is missing or not a number");
        *field = it->get<double>();
        if (!std::isfinite(*field)) return fileError(where, "\"" + key + "\" is not a finite number");
    }
    const std::string suffix = tablet ? "_iPad" : "";
    if (info.toolBarHeight == 0) return fileError(where, "\"toolBarHeight" + suffix + "\" is 0, and the top inset is scaled by it");
    if (info.freeSpace == 0) return fileError(where, "\"freeSpace" + suffix + "\" is 0, and the gaps are scaled by it");
    // The count is truncated before the test, so 0.9 is refused and 1.5 passes as 1. With fewer
    // than two rows it is not checked.
    if (info.toolBarRows >= 2 && std::trunc(info.maxVisibleTools) < 1)
        return fileError(where, "\"maxVisibleTools" + suffix + "\" is below 1 with more than one row");
    return info;
}

}  // namespace pellix
