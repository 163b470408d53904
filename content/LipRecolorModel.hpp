#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "content/AccessoryFirebaseDatamanager.hpp"
#include "content/ImagesDownloadDelegate.hpp"
#include "content/TwoPictureDownload.hpp"
#include "foundation/Tune.hpp"
#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// One lip colour look of the lip catalogue: four colour codes (a colour pair per lip), or one or
// two lip pictures on the content server laid over the lips, plus opacity and spotlight.
class LipRecolorModel : public std::enable_shared_from_this<LipRecolorModel> {
public:
    // From a catalogue item: none when "id" or "imageCount" is missing or no integer, when the
    // count is not 0, 1 or 2, when a look of colour codes lacks one of its four codes or has a
    // malformed one, or when a look of pictures gets no location (a category name that could lead
    // elsewhere); each refusal prints a line saying why.
    static std::shared_ptr<LipRecolorModel> create(const cloud::DatabaseValue& dictionary, const std::string& categoryName,
                                                   std::int64_t categoryNo, std::int64_t index,
                                                   const AccessoryFirebaseDatamanager& locations =
                                                       AccessoryFirebaseDatamanager::shared());

    const std::string strCategoryName;
    const std::int64_t categoryNo;
    std::optional<std::string> color_code_upper_lip;      // "color_up"
    std::optional<std::string> color_code_lower_lip;      // "color_low"
    std::optional<std::string> color_code_lower_mid_lip;  // "color_low_mid"
    std::optional<std::string> color_code_upper_mid_lip;  // "color_up_mid"
    std::optional<std::string> upper_lip_url;
    std::optional<std::string> lower_lip_url;
    std::int64_t imageCount = 0;
    std::int64_t id = 0;
    const std::int64_t index;
    std::optional<bool> isSelected;
    TunePtr opacityTune;
    TunePtr spotlightTune;
    // The thumbnail the lip colour pass renders for this look, once.
    img::ImagePtr _thumbImage;

    img::ImagePtr upper_lip_image() const { return pictures_.pictures[0]; }
    img::ImagePtr lower_lip_image() const { return pictures_.pictures[1]; }
    void setUpperLipImage(img::ImagePtr image) { pictures_.pictures[0] = std::move(image); }
    void setLowerLipImage(img::ImagePtr image) { pictures_.pictures[1] = std::move(image); }
    // The lower picture, else the upper one.
    img::ImagePtr getLowerLipImage() const;
    img::ImagePtr getUpperLipImage() const { return upper_lip_image(); }

    // Held without ownership: a cell that shows the record is not kept alive by it. Setting a
    // delegate on a complete record tells it at once.
    std::shared_ptr<ImagesDownloadDelegate> downloadDelegate() const { return downloadDelegate_.lock(); }
    void setDownloadDelegate(const std::shared_ptr<ImagesDownloadDelegate>& delegate);

    bool isFavorite() const;
    void setIsFavorite(bool favourite);
    std::string favoriteKey() const;  // "Makeup+Lip+<category>+<id>"
    bool isColorOnly() const { return imageCount == 0; }
    bool isDownloaded() const;
    const std::array<std::int64_t, 2>& dowloaderLeave() const { return pictures_.dowloaderLeave; }

    // Fresh opacity (1.0) and spotlight (0.7, or 1.0 in the category "Matte") on 0 to 1.
    void createTunes();
    // Fetches the pictures that are not being fetched; tells the delegate when all are present.
    void downloadLipImages();
    void notifyIfDownloaded();
    // Once no picture download runs: tells the delegate of the pictures, or why one is missing.
    void finishDownload();

    LipRecolorModel(std::string categoryName, std::int64_t categoryNo, std::int64_t index);

private:
    std::weak_ptr<ImagesDownloadDelegate> downloadDelegate_;
    TwoPictureDownload pictures_;
};

using LipRecolorModelPtr = std::shared_ptr<LipRecolorModel>;

}  // namespace pellix
