#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/AccessoryFirebaseDatamanager.hpp"
#include "content/ImagesDownloadDelegate.hpp"
#include "foundation/Tune.hpp"
#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// One eyelash look of the eyelash catalogue: a picture of a lash strip on the content server,
// with the two measures (in the picture's pixels) that seat it on the eye, and an opacity.
class EyelashModel : public std::enable_shared_from_this<EyelashModel> {
public:
    // From a catalogue item: none when "id" (integer), "apexHeight" or "baseWidth" (numbers) is
    // missing or of another type, when a measure is not a positive finite number, or when the
    // picture gets no location (a category name with a blank or one that could lead elsewhere);
    // each refusal prints a line saying why.
    static std::shared_ptr<EyelashModel> create(const cloud::DatabaseValue& dictionary, const std::string& categoryName,
                                                std::int64_t categoryNo, std::int64_t index,
                                                const AccessoryFirebaseDatamanager& locations =
                                                    AccessoryFirebaseDatamanager::shared());

    const std::string strCategoryName;
    img::ImagePtr eyelashImage;
    double apexHeight = 0;  // the lid apex's height above the corner line, picture pixels
    double baseWidth = 0;   // the distance of the eye corners, picture pixels
    std::optional<std::string> eyeLashURL;
    std::int64_t id = 0;
    const std::int64_t index;
    const std::int64_t categoryNo;
    // Texture coordinates of the strip's six vertices: (0, 0), (0, 1), (0.5, 0), (0.5, 1), (1, 0), (1, 1).
    const std::vector<float> eyeTextureData{0, 0, 0, 1, 0.5f, 0, 0.5f, 1, 1, 0, 1, 1};
    std::optional<bool> isSelected;
    TunePtr tune;
    bool isDownloading = false;

    bool isFavorite() const;
    void setIsFavorite(bool favourite);
    std::string favoriteKey() const;  // "Makeup+Eye+<category>+<id>"
    bool isDownloaded() const { return eyelashImage != nullptr; }

    // Held without ownership, as for the lip records; a complete record tells a new delegate at once.
    std::shared_ptr<ImagesDownloadDelegate> downloadDelegate() const { return downloadDelegate_.lock(); }
    void setDownloadDelegate(const std::shared_ptr<ImagesDownloadDelegate>& delegate);

    // A fresh opacity of 0.5 on 0 to 1.
    void createTune();
    // Tells the delegate when the picture is present, then asks for it unless a load runs.
    void downloadImage();
    void notifyIfDownloaded();

    EyelashModel(std::string categoryName, std::int64_t categoryNo, std::int64_t index);

private:
    std::weak_ptr<ImagesDownloadDelegate> downloadDelegate_;
};

using EyelashModelPtr = std::shared_ptr<EyelashModel>;

}  // namespace pellix
