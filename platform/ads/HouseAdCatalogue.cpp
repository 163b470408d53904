/*
 * Turns the JSON description of the house ads into a checked catalogue. Reading a file passes its
 * text to the parser, which checks the two load settings, then the units, then the ads in their
 * listed order. The helpers that read a value hand back either that value or an error, and the
 * first error goes straight up, so a caller gets a whole catalogue or one reason. Picture files
 * are read here only to compare their headers with the declared sizes; the catalogue keeps paths
 * and sizes, not bytes.
 */
#include "platform/ads/HouseAdCatalogue.hpp"

#include <fstream>
#include <sstream>

#include "platform/core/JsonNesting.hpp"
#include "platform/image/ImageCodec.hpp"

namespace pellix::ads {

namespace house_catalogue {

using Json = nlohmann::json;

// The place goes first, so a nested failure reads like: ad 2 hero.png: "width" is not a whole
// number.
core::Error problem(const std::string& where, const std::string& what) { return core::Error{where + ": " + what}; }

// A picture's file name must stay inside the catalogue's folder.
bool isPlainFileName(const std::string& name) {
    // These two names contain no separator, so the loop below would let them through although they
    // name folders.
    if (name.empty() || name == "." || name == "..") return false;
    // Where plain char is signed, the bytes of a non-ASCII UTF-8 letter are negative and would
    // count as below 0x20; unsigned char keeps such names allowed.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

// An absent key is no error and gives an empty optional. A key that is present must hold a string,
// so an explicit null is refused.
core::Result<std::optional<std::string>> optionalText(const Json& entry, const char* key, const std::string& where) {
    if (!entry.contains(key)) return std::optional<std::string>{};
    if (!entry[key].is_string()) return problem(where, std::string("\"") + key + "\" is not a text");
    return std::optional<std::string>{entry[key].get<std::string>()};
}

core::Result<int> side(const Json& picture, const char* key, const std::string& where) {
    // The test looks at how the number is written: 512 passes, while 512.0 is parsed as a
    // floating-point number and refused.
    if (!picture.contains(key) || !picture[key].is_number_integer())
        return problem(where, std::string("\"") + key + "\" is not a whole number");
    // The range is checked on the wide type before narrowing. Read as an int, 4294967297 could
    // wrap to 1 and pass.
    const auto value = picture[key].get<long long>();
    // The lower bound also keeps a zero height out of the width-to-height ratio that the provider
    // works out for native ads.
    if (value < 1 || value > kLargestHouseAdSide)
        return problem(where, "declares a side of " + std::to_string(value) + " pixels, outside 1…" +
                                  std::to_string(kLargestHouseAdSide));
    return static_cast<int>(value);
}

// The picture's declaration, checked against the file's own header before any pixel is decoded.
core::Result<HousePicture> picture(const Json& value, const std::filesystem::path& folder, const std::string& where) {
    if (!value.is_object() || !value.contains("file") || !value["file"].is_string())
        return problem(where, "a picture needs a \"file\", a \"width\" and a \"height\"");
    const auto name = value["file"].get<std::string>();
    // This has to come before the name is joined to the folder: the path operator / drops its left
    // side when the right side is an absolute path.
    if (!isPlainFileName(name)) return problem(where, "the picture name \"" + name + "\" is not a plain file name");
    const auto width = side(value, "width", where + " " + name);
    if (!width) return core::Error{width.error()};
    const auto height = side(value, "height", where + " " + name);
    if (!height) return core::Error{height.error()};
    HousePicture result{folder / name, *width, *height};
    const auto bytes = img::readPictureFile(result.file);
    if (!bytes) return problem(where, "the picture " + name + " cannot be read: " + bytes.error());
    const auto header = img::inspectPicture(*bytes);
    if (!header) return problem(where, "the picture " + name + " is refused: " + header.error());
    // Both declared sides are at least 1 by now, so the casts to unsigned keep their values. Order
    // matters: a 640 × 480 file declared as 480 × 640 is refused.
    if (header->dimensions.width != static_cast<std::uint64_t>(result.width) ||
        header->dimensions.height != static_cast<std::uint64_t>(result.height))
        return problem(where, "the picture " + name + " is " + std::to_string(header->dimensions.width) + " × " +
                                  std::to_string(header->dimensions.height) + ", not the size declared");
    return result;
}

// A missing key counts as 0, which means no delay for "loadDelay" and no scheduled failures for
// "failureRate".
core::Result<double> boundedNumber(const Json& root, const char* key, double highest) {
    if (!root.contains(key)) return 0.0;
    if (!root[key].is_number()) return problem(key, "is not a number");
    const double value = root[key].get<double>();
    // Negating the whole range test also refuses a NaN, since its comparisons are false; testing
    // value < 0 || value > highest would let it pass.
    if (!(value >= 0 && value <= highest)) return problem(key, "is outside 0…" + std::to_string(highest));
    return value;
}

core::Result<std::map<std::string, AdKind>> units(const Json& root) {
    if (!root.contains("units") || !root["units"].is_array()) return problem("units", "is not a list");
    std::map<std::string, AdKind> result;
    for (const auto& unit : root["units"]) {
        // The type checks run before each get, which throws on a value of another type. An empty
        // list of units passes here, and requests then fail as naming an invalid unit.
        if (!unit.is_object() || !unit.contains("id") || !unit["id"].is_string() || unit["id"].get<std::string>().empty() ||
            !unit.contains("kind") || !unit["kind"].is_string())
            return problem("units", "each unit needs an \"id\" and a \"kind\"");
        const auto kind = adKindNamed(unit["kind"].get<std::string>());
        if (!kind) return problem("units", "unknown kind \"" + unit["kind"].get<std::string>() + "\"");
        // When an id appears twice, the later entry replaces the kind of the earlier one.
        result[unit["id"].get<std::string>()] = *kind;
    }
    return result;
}

core::Result<HouseAd> ad(const Json& entry, const std::filesystem::path& folder, std::size_t index) {
    const std::string where = "ad " + std::to_string(index);
    if (!entry.is_object()) return problem(where, "is not an object");
    HouseAd result;
    // A kind that is missing, is not a string or is unknown ends up as the same empty optional, so
    // one check below covers the three cases.
    const auto kind = entry.contains("kind") && entry["kind"].is_string() ? adKindNamed(entry["kind"].get<std::string>())
                                                                         : std::nullopt;
    if (!kind) return problem(where, "has no known \"kind\"");
    result.kind = *kind;
    if (!entry.contains("headline") || !entry["headline"].is_string()) return problem(where, "has no \"headline\"");
    result.headline = entry["headline"].get<std::string>();
    if (!entry.contains("picture")) return problem(where, "has no \"picture\"");
    auto main = picture(entry["picture"], folder, where);
    if (!main) return core::Error{main.error()};
    result.picture = *main;
    // Leaving the key out is the way to have no icon. Once present it must be a complete picture:
    // a null, or an icon with a wrong size, refuses the ad and with it the catalogue.
    if (entry.contains("icon")) {
        auto icon = picture(entry["icon"], folder, where);
        if (!icon) return core::Error{icon.error()};
        result.icon = *icon;
    }
    if (entry.contains("starRating")) {
        const auto& rating = entry["starRating"];
        if (!rating.is_number() || rating.get<double>() < 0 || rating.get<double>() > 5)
            return problem(where, "\"starRating\" is not a number from 0 to 5");
        result.starRating = rating.get<double>();
    }
    // These two fields are plain strings, so an absent text and an empty one look the same
    // afterwards.
    for (auto [key, field] : {std::pair{"body", &result.body}, std::pair{"callToAction", &result.callToAction}}) {
        auto text = optionalText(entry, key, where);
        if (!text) return core::Error{text.error()};
        *field = text->value_or("");
    }
    // These stay optional, because users of the ad tell absent from empty: PartnerNativeAd, for
    // one, falls back to the headline only when there is no advertiser.
    for (auto [key, field] : {std::pair{"store", &result.store}, std::pair{"price", &result.price},
                              std::pair{"advertiser", &result.advertiser}, std::pair{"link", &result.link}}) {
        auto text = optionalText(entry, key, where);
        if (!text) return core::Error{text.error()};
        *field = *text;
    }
    return result;
}

}  // namespace house_catalogue

core::Result<HouseAdCatalogue> HouseAdCatalogue::parse(std::string_view text, const std::filesystem::path& folder) {
    namespace hc = house_catalogue;
    auto parsed = core::parseJsonText(text);
    if (!parsed) return core::Error{parsed.error()};
    const auto& root = *parsed;
    if (!root.is_object()) return core::Error{"the description is not an object"};
    HouseAdCatalogue catalogue;
    const auto delay = hc::boundedNumber(root, "loadDelay", kLongestHouseAdLoadDelay);
    if (!delay) return core::Error{delay.error()};
    const auto rate = hc::boundedNumber(root, "failureRate", 1);
    if (!rate) return core::Error{rate.error()};
    auto units = hc::units(root);
    if (!units) return core::Error{units.error()};
    catalogue.loadDelay = *delay;
    catalogue.failureRate = *rate;
    catalogue.units = std::move(units).value();
    if (!root.contains("ads") || !root["ads"].is_array()) return core::Error{"ads: is not a list"};
    // The order of the list is kept, and it is the order in which the provider takes turns. The
    // index in error messages counts from 0.
    for (std::size_t i = 0; i < root["ads"].size(); ++i) {
        auto ad = hc::ad(root["ads"][i], folder, i);
        if (!ad) return core::Error{ad.error()};
        catalogue.ads.push_back(std::move(ad).value());
    }
    return catalogue;
}

core::Result<HouseAdCatalogue> HouseAdCatalogue::read(const std::filesystem::path& file) {
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) return core::Error{file.string() + " cannot be read"};
    std::ostringstream text;
    text << in.rdbuf();
    auto catalogue = parse(text.str(), file.parent_path());
    // The file name is put before the inner reason, giving for example: house-ads.json: ad 0: has
    // no "picture".
    if (!catalogue) return core::Error{file.filename().string() + ": " + catalogue.error()};
    return catalogue;
}

}  // namespace pellix::ads
