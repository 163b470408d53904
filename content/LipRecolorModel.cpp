/*
 * Turns one item of the lip catalogue into a look drawn either from four colour codes or from one
 * or two pictures. imageCount makes that choice and also says when the look is complete.
 * downloadLipImages() fills slot 0 (upper) and slot 1 (lower), and the delegate, held weakly, is
 * told through notifyIfDownloaded() on arrivals and through finishDownload() at the end.
 */
#include "content/LipRecolorModel.hpp"

#include "content/CatalogueValues.hpp"
#include "content/ColourCode.hpp"
#include "content/ContentLocation.hpp"
#include "content/MakeupDataManager.hpp"
#include "platform/image/PictureFitting.hpp"

namespace pellix {
LipRecolorModel::LipRecolorModel(std::string categoryName, std::int64_t categoryNo, std::int64_t index)
    : strCategoryName(std::move(categoryName)), categoryNo(categoryNo), index(index) {}

std::shared_ptr<LipRecolorModel> LipRecolorModel::create(const cloud::DatabaseValue& dictionary,
                                                         const std::string& categoryName, std::int64_t categoryNo,
                                                         std::int64_t index, const AccessoryFirebaseDatamanager& locations) {
    const auto refuse = [&](const std::string& why) {
        logRefusedItem("LipRecolorModel", categoryName, why);
        return nullptr;
    };
    const auto id = catalogueInteger(dictionary, "id");
    const auto imageCount = catalogueInteger(dictionary, "imageCount");
    if (!id || !imageCount) return refuse("\"id\" or \"imageCount\" is missing or not an integer");
    if (*imageCount < 0 || *imageCount > 2) return refuse("item " + std::to_string(*id) + " has " +
                                                          std::to_string(*imageCount) + " pictures, not 0, 1 or 2");

    auto model = std::make_shared<LipRecolorModel>(categoryName, categoryNo, index);
    model->id = *id;
    model->imageCount = *imageCount;
    model->color_code_upper_lip = catalogueText(dictionary, "color_up");
    model->color_code_lower_lip = catalogueText(dictionary, "color_low");
    model->color_code_upper_mid_lip = catalogueText(dictionary, "color_up_mid");
    model->color_code_lower_mid_lip = catalogueText(dictionary, "color_low_mid");
    // isColorOnly() reads imageCount, so the count has to be stored before this branch.
    if (model->isColorOnly()) {
        // A look of colour codes is drawn from all four; a missing one would paint the lip clear black.
        for (const auto* code : {&model->color_code_lower_lip, &model->color_code_lower_mid_lip,
                                 &model->color_code_upper_mid_lip, &model->color_code_upper_lip})
            if (!*code || !colourCodeDigits(**code))
                return refuse("item " + std::to_string(*id) + " lacks a colour code RRGGBB");
    } else {
        const std::string folder = locations.makeupDirURL(CosmeticsType::Lip);
        const auto& allowList = locations.contentServer().allowList;
        const std::string number = std::to_string(*id);
        // The category name is a folder of the location as well as part of favoriteKey(), so
        // renaming a category changes both.
        model->upper_lip_url =
            contentLocation(folder, {categoryName, number, "lip_up.png"}, LocationEncoding::queryAllowed, allowList);
        // With one picture the lower location stays empty, and getLowerLipImage() hands out the
        // upper picture for both lips.
        if (*imageCount == 2)
            model->lower_lip_url =
                contentLocation(folder, {categoryName, number, "lip_down.png"}, LocationEncoding::queryAllowed, allowList);
        if (!model->upper_lip_url || (*imageCount == 2 && !model->lower_lip_url))
            return refuse("item " + std::to_string(*id) + " has no usable picture location");
    }
    model->createTunes();
    return model;
}

img::ImagePtr LipRecolorModel::getLowerLipImage() const {
    return lower_lip_image() ? lower_lip_image() : upper_lip_image();
}

void LipRecolorModel::setDownloadDelegate(const std::shared_ptr<ImagesDownloadDelegate>& delegate) {
    downloadDelegate_ = delegate;
    if (delegate && isDownloaded()) delegate->imagesDidDownload();
}

bool LipRecolorModel::isFavorite() const { return MakeupDataManager::favouriteFlag(favoriteKey()); }
void LipRecolorModel::setIsFavorite(bool favourite) { MakeupDataManager::setFavouriteFlag(favoriteKey(), favourite); }

// Item 3 of "Matte" gives "Makeup+Lip+Matte+3". Neither the position nor the category number takes
// part, so reordering the catalogue keeps the flags.
std::string LipRecolorModel::favoriteKey() const {
    return "Makeup+Lip+" + strCategoryName + "+" + std::to_string(id);
}

// A look of colour codes has nothing to wait for and counts as complete from the start.
bool LipRecolorModel::isDownloaded() const {
    switch (imageCount) {
    case 0: return true;
    case 1: return upper_lip_image() != nullptr;
    case 2: return upper_lip_image() && lower_lip_image();
    default: return false;
    }
}

// Replaces both tunes, so values set on the earlier ones are not carried over.
void LipRecolorModel::createTunes() {
    opacityTune = Tune::createTuneHair(1.0f, 0.0f, 1.0f);
    // The comparison is exact: "matte" would start at 0.7.
    spotlightTune = Tune::createTuneHair(strCategoryName == "Matte" ? 1.0f : 0.7f, 0.0f, 1.0f);
}

void LipRecolorModel::downloadLipImages() {
    // Unlike the hair records, a complete look does not return here: it tells the delegate and
    // still goes on to the requests below, so the delegate can be told more than once for one
    // call.
    notifyIfDownloaded();
    const std::weak_ptr<void> owner = weak_from_this();
    const auto arrived = [this] { notifyIfDownloaded(); };
    // Drawn over the lips of the picture being edited: never more than the largest a project keeps.
    constexpr double side = img::kPickedPictureLongestSide;
    // The hair records pass a size check where nullptr stands here, since lip pictures have no
    // fixed size to meet.
    pictures_.fetch(0, upper_lip_url, side, "downloader :: error ", nullptr, owner, arrived);
    pictures_.fetch(1, lower_lip_url, side, "downloder error ", nullptr, owner, arrived);
    pictures_.whenIdle(owner, [this] { finishDownload(); });
}

// The look is tested again rather than assuming failure, because this step also follows a round in
// which the pictures arrived.
void LipRecolorModel::finishDownload() {
    if (isDownloaded()) return notifyIfDownloaded();
    if (auto delegate = downloadDelegate())
        delegate->imagesDidFailToDownload(pictures_.whyMissing());
}

// The delegate is locked for the length of the call; if it is already gone, the news is dropped,
// and a later delegate hears of it from setDownloadDelegate().
void LipRecolorModel::notifyIfDownloaded() {
    if (!isDownloaded()) return;
    if (auto delegate = downloadDelegate()) delegate->imagesDidDownload();
}

}  // namespace pellix
