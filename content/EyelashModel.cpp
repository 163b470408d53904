/*
 * Builds eyelash records from catalogue entries and loads their pictures on request. The factory
 * checks the entry, derives the picture's location and hands out a record only when both are
 * usable. A later download stores the picture in the record, and its presence alone decides
 * whether the delegate hears of success or failure. Favourite flags are kept outside the record
 * under a key that contains the id, so the id must be set before they are read.
 */
#include "content/EyelashModel.hpp"

#include <cmath>

#include "content/CatalogueValues.hpp"
#include "content/ContentLocation.hpp"
#include "content/MakeupDataManager.hpp"
#include "platform/core/Console.hpp"
#include "platform/image/PictureFitting.hpp"
#include "platform/net/ImageDownloader.hpp"

namespace pellix {

EyelashModel::EyelashModel(std::string categoryName, std::int64_t categoryNo, std::int64_t index)
    : strCategoryName(std::move(categoryName)), index(index), categoryNo(categoryNo) {}

std::shared_ptr<EyelashModel> EyelashModel::create(const cloud::DatabaseValue& dictionary, const std::string& categoryName,
                                                   std::int64_t categoryNo, std::int64_t index,
                                                   const AccessoryFirebaseDatamanager& locations) {
    // Returns a null pointer that converts to the empty result, so each check can log its reason
    // and leave in one statement.
    const auto refuse = [&](const std::string& why) {
        logRefusedItem("EyelashModel", categoryName, why);
        return nullptr;
    };
    const auto id = catalogueInteger(dictionary, "id");
    const auto apexHeight = catalogueNumber(dictionary, "apexHeight");
    const auto baseWidth = catalogueNumber(dictionary, "baseWidth");
    if (!id || !apexHeight || !baseWidth)
        return refuse("\"id\", \"apexHeight\" or \"baseWidth\" is missing or not a number");
    const std::string item = "item " + std::to_string(*id);
    // The placement divides by both measures.
    if (!(std::isfinite(*apexHeight) && *apexHeight > 0 && std::isfinite(*baseWidth) && *baseWidth > 0))
        return refuse(item + " has measures that are not positive numbers");

    auto model = std::make_shared<EyelashModel>(categoryName, categoryNo, index);
    model->id = *id;
    model->apexHeight = *apexHeight;
    model->baseWidth = *baseWidth;
    // An item with id 12 gets "image_12.png" as its last path part, below a folder named after the
    // category.
    model->eyeLashURL = contentLocation(locations.makeupDirURL(CosmeticsType::Eye),
                                        {categoryName, "image_" + std::to_string(*id) + ".png"},
                                        LocationEncoding::asWritten, locations.contentServer().allowList);
    if (!model->eyeLashURL) return refuse(item + " has no usable picture location");
    model->tune = Tune::createTuneHair(0.5f, 0.0f, 1.0f);
    return model;
}

bool EyelashModel::isFavorite() const { return MakeupDataManager::favouriteFlag(favoriteKey()); }
void EyelashModel::setIsFavorite(bool favourite) { MakeupDataManager::setFavouriteFlag(favoriteKey(), favourite); }

// The category is part of the key, so id 12 in two categories has two separate flags. Changing
// this text would lose sight of flags already stored.
std::string EyelashModel::favoriteKey() const {
    return "Makeup+Eye+" + strCategoryName + "+" + std::to_string(id);
}

void EyelashModel::setDownloadDelegate(const std::shared_ptr<ImagesDownloadDelegate>& delegate) {
    downloadDelegate_ = delegate;
    if (delegate && isDownloaded()) delegate->imagesDidDownload();
}

void EyelashModel::createTune() { tune = Tune::createTuneHair(0.5f, 0.0f, 1.0f); }

void EyelashModel::downloadImage() {
    if (isDownloaded()) notifyIfDownloaded();
    // One load at a time: a call made meanwhile adds no request, and the running load tells
    // whichever delegate is set when it ends.
    if (isDownloading) return;
    isDownloading = true;
    // The load must not keep the record alive; if the record is gone when the result comes, the
    // result is dropped.
    std::weak_ptr<EyelashModel> weak = weak_from_this();
    // Drawn over the eyes of the picture being edited: never more than the largest a project keeps.
    net::ImageDownloader::shared().loadImage(
        eyeLashURL, img::kPickedPictureLongestSide, {.retryFailed = true, .continueInBackground = true},
        [](std::int64_t received, std::int64_t expected) {
            core::log("downloader :: progress " + std::to_string(received) + " -> " + std::to_string(expected));
        },
        [weak](const net::ImageDownloadResult& result) {
            const auto model = weak.lock();
            if (!model) return;
            if (result.error)
                core::log("downloader :: error " + result.url.value_or("nil") + " :: " + *result.error);
            model->eyelashImage = result.image;
            // Cleared before the delegate is told, so a delegate that asks for the picture again
            // from its callback is not turned away by the check above.
            model->isDownloading = false;
            model->notifyIfDownloaded();
            if (!model->isDownloaded())
                if (auto delegate = model->downloadDelegate())
                    delegate->imagesDidFailToDownload(result.downloadFailure());
        });
}

void EyelashModel::notifyIfDownloaded() {
    if (!isDownloaded()) return;
    if (auto delegate = downloadDelegate()) delegate->imagesDidDownload();
}

}  // namespace pellix
