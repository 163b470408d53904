/*
 * Turns one item of the hair catalogue into a checked look and brings in its lookup pictures.
 * create() refuses an item that lacks what its method needs, so later steps can rely on the colour
 * codes and picture locations. downloadImages() fills slot 0 (white) and slot 1 (dark); each
 * arrival goes through notifyIfDownloaded(), which tells the weakly held delegate only once the
 * pictures counted by imageCount are there. finishDownload() ends the round with success or the
 * reason for failure.
 */
#include "content/HairRecolorModel.hpp"

#include <array>

#include "content/CatalogueValues.hpp"
#include "content/ColourCode.hpp"
#include "content/ContentLocation.hpp"
#include "content/MakeupDataManager.hpp"
#include "platform/filters/ColourLookup.hpp"

namespace pellix {
namespace {

struct MethodName {
    HairMetalMethod method;
    std::string_view text;
};
// The text must match exactly, so "LUT" finds nothing. `none` has no entry because it is the
// answer when the search fails. A new method needs an entry here, a larger array size and a higher
// bound in hairMetalMethodFromRawValue().
constexpr std::array<MethodName, 7> methodNames{{{HairMetalMethod::lut, "lut"},
                                                 {HairMetalMethod::ombre, "ombre"},
                                                 {HairMetalMethod::gradient, "gradient"},
                                                 {HairMetalMethod::hsv, "hsv"},
                                                 {HairMetalMethod::lutup, "lutup"},
                                                 {HairMetalMethod::hsvup, "hsvup"},
                                                 {HairMetalMethod::hsvupdown, "hsvupdown"}}};

// These three tests decide what create() demands: a lookup picture for lut and lutup, both colours
// for ombre, gradient and hsvupdown, only "color" for hsv and hsvup. For `none` all three are
// false, so an unknown method text alone does not refuse an item.
bool usesLookups(HairMetalMethod method) { return method == HairMetalMethod::lut || method == HairMetalMethod::lutup; }
bool usesColourUp(HairMetalMethod method) {
    return method == HairMetalMethod::ombre || method == HairMetalMethod::gradient || method == HairMetalMethod::hsvupdown;
}
bool usesColourDown(HairMetalMethod method) { return method != HairMetalMethod::none && !usesLookups(method); }

// An empty answer means the picture fits; a 512 x 256 one gives "a lookup picture is 512 x 256,
// not 512 x 512".
std::optional<std::string> lookupProblem(const img::Image& picture) {
    if (picture.pixelWidth() == HairRecolorModel::lookupSide && picture.pixelHeight() == HairRecolorModel::lookupSide)
        return std::nullopt;
    return "a lookup picture is " + std::to_string(picture.pixelWidth()) + " x " + std::to_string(picture.pixelHeight()) + ", not 512 x 512";
}

}  // namespace

HairMetalMethod hairMetalMethod(std::string_view text) {
    for (const auto& name : methodNames)
        if (name.text == text) return name.method;
    return HairMetalMethod::none;
}

std::optional<HairMetalMethod> hairMetalMethodFromRawValue(std::int64_t raw) {
    // The bounds are the lowest and highest enumerators: 6 gives hsvupdown, 7 gives nothing.
    // Unchecked, the cast would yield a value that no enumerator names.
    if (raw < -1 || raw > 6) return std::nullopt;
    return static_cast<HairMetalMethod>(raw);
}

HairRecolorModel::HairRecolorModel(std::string style, std::int64_t categoryNo, std::int64_t index)
    : categoryNo(categoryNo), style(std::move(style)), index(index) {}

std::shared_ptr<HairRecolorModel> HairRecolorModel::create(const cloud::DatabaseValue& dictionary,
                                                           const std::string& categoryName, std::int64_t categoryNo,
                                                           std::int64_t index, const AccessoryFirebaseDatamanager& locations) {
    const auto refuse = [&](const std::string& why) {
        logRefusedItem("HairRecolorModel", categoryName, why);
        return nullptr;
    };
    const auto id = catalogueInteger(dictionary, "id");
    const auto methodText = catalogueText(dictionary, "method");
    const auto imageCount = catalogueInteger(dictionary, "imagecount");
    const auto parentPath = catalogueText(dictionary, "parent_path");
    // Presence is tested, not value, so an id of 0 passes.
    if (!id || !methodText || !imageCount || !parentPath)
        return refuse("\"id\", \"method\", \"imagecount\" or \"parent_path\" is missing or of another type");
    const std::string item = "item " + std::to_string(*id);
    if (*imageCount < 0 || *imageCount > 2)
        return refuse(item + " has " + std::to_string(*imageCount) + " lookup pictures, not 0, 1 or 2");

    // The record must be owned by a shared_ptr, or weak_from_this() in downloadImages() would give
    // an empty owner.
    auto model = std::make_shared<HairRecolorModel>(categoryName, categoryNo, index);
    model->imageCount = *imageCount;
    model->id = *id;
    model->methodString = *methodText;
    model->method = hairMetalMethod(*methodText);
    model->colorCodeDown = catalogueText(dictionary, "color");
    model->colorCodeUp = catalogueText(dictionary, "colorUp");
    // Must come before the colour checks: an ombre item with only "color" then passes both.
    if (!model->colorCodeUp) model->colorCodeUp = model->colorCodeDown;

    // A colour the method paints with must read, or the hair would be painted clear black.
    const auto readable = [](const std::optional<std::string>& code) { return code && colourCodeDigits(*code); };
    if (usesColourDown(model->method) && !readable(model->colorCodeDown))
        return refuse(item + " (" + *methodText + ") lacks a colour code RRGGBB in \"color\"");
    if (usesColourUp(model->method) && !readable(model->colorCodeUp))
        return refuse(item + " (" + *methodText + ") lacks a colour code RRGGBB in \"colorUp\"");
    if (usesLookups(model->method) && *imageCount == 0) return refuse(item + " (" + *methodText + ") has no lookup picture");

    if (*imageCount > 0) {
        const std::string folder = locations.makeupDirURL(CosmeticsType::Hair);
        const auto& allowList = locations.contentServer().allowList;
        const std::string number = std::to_string(*id);
        model->image_path_white =
            contentLocation(folder, {*parentPath, number, "image_1.png"}, LocationEncoding::asWritten, allowList);
        if (*imageCount == 2)
            model->image_path_dark =
                contentLocation(folder, {*parentPath, number, "image_2.png"}, LocationEncoding::asWritten, allowList);
        if (!model->image_path_white || (*imageCount == 2 && !model->image_path_dark))
            return refuse(item + " has no usable picture location");
    }
    // Needs the method set above; a gradient look would otherwise start at intensity 0.5 instead
    // of 0.2.
    model->createTunes();
    return model;
}

img::ImagePtr HairRecolorModel::getDarkImage() const { return image_dark() ? image_dark() : image_white(); }

void HairRecolorModel::setDownloadDelegate(const std::shared_ptr<ImagesDownloadDelegate>& delegate) {
    downloadDelegate_ = delegate;
    if (delegate && isDownloaded()) delegate->imagesDidDownload();
}

bool HairRecolorModel::isFavorite() const { return MakeupDataManager::favouriteFlag(favoriteKey()); }
void HairRecolorModel::setIsFavorite(bool favourite) { MakeupDataManager::setFavouriteFlag(favoriteKey(), favourite); }

std::string HairRecolorModel::favoriteKey() const {
    // By the category's name, as for lip and eyelash looks: a position would hand the flag to
    // another look when the catalogue's categories are reordered.
    return "Makeup+Hair+" + style + "+" + std::to_string(id);
}

// What is expected follows from imageCount, not from the locations: a look without pictures is
// complete at once, and a count outside 0 to 2 never is.
bool HairRecolorModel::isDownloaded() const {
    switch (imageCount) {
    case 0: return true;
    case 1: return image_white() != nullptr;
    case 2: return image_white() && image_dark();
    default: return false;
    }
}

void HairRecolorModel::createTunes() {
    opacityTune = Tune::createTuneHair(0.7f, 0.0f, 1.0f);
    const float intensity = method == HairMetalMethod::ombre ? 0.7f : method == HairMetalMethod::gradient ? 0.2f : 0.5f;
    intensityTune = Tune::createTuneHair(intensity, 0.0f, 1.0f);
}

void HairRecolorModel::downloadImages() {
    if (isDownloaded()) {
        notifyIfDownloaded();
        return;
    }
    // The callbacks capture a bare `this`, so this weak reference to the record goes with them. A
    // shared_ptr captured instead would keep the record alive for as long as a callback is held.
    const std::weak_ptr<void> owner = weak_from_this();
    const auto arrived = [this] { notifyIfDownloaded(); };
    constexpr double side = filters::ColourLookup::downloadedSide;
    pictures_.fetch(0, image_path_white, side, "downloder error ", lookupProblem, owner, arrived);
    pictures_.fetch(1, image_path_dark, side, "downloder error ", lookupProblem, owner, arrived);
    // Asked for last, when both fetches have already been requested, so that the closing report
    // covers the two of them.
    pictures_.whenIdle(owner, [this] { finishDownload(); });
}

// On success the delegate may hear the same news again, since the last arrival has already told
// it; delegates must accept repeats.
void HairRecolorModel::finishDownload() {
    if (isDownloaded()) return notifyIfDownloaded();
    if (auto delegate = downloadDelegate())
        delegate->imagesDidFailToDownload(pictures_.whyMissing());
}

// Runs after each arrival: with imageCount 2, the first picture to come stops here and the second
// one gets through.
void HairRecolorModel::notifyIfDownloaded() {
    if (!isDownloaded()) return;
    if (auto delegate = downloadDelegate()) delegate->imagesDidDownload();
}

}  // namespace pellix
