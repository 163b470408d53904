#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/AccessoryFirebaseDatamanager.hpp"
#include "content/ImagesDownloadDelegate.hpp"
#include "content/TwoPictureDownload.hpp"
#include "foundation/Tune.hpp"
#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// How the hair pass recolours: its raw value is what the pass receives.
enum class HairMetalMethod : std::int64_t {
    none = -1,
    lut = 0,        // through the two lookup pictures
    ombre = 1,      // the roots' colour ("colorUp") fading into the lengths' colour ("color")
    gradient = 2,   // one colour across the hair into the other
    hsv = 3,        // hue and saturation of "color", the hair's own shading
    lutup = 4,      // the lookups on the hair's lighter tones only
    hsvup = 5,      // "color" on the lighter tones only
    hsvupdown = 6,  // "colorUp" on the lighter tones, "color" on the darker
};

// The method named exactly by a catalogue text; `none` for any other text.
HairMetalMethod hairMetalMethod(std::string_view text);
// Only the raw values −1 to 6 make a method.
std::optional<HairMetalMethod> hairMetalMethodFromRawValue(std::int64_t raw);

// One hair colour look of the hair catalogue: a colouring method, colour codes and up to two
// lookup pictures (512 × 512) on the content server, plus intensity and opacity.
class HairRecolorModel : public std::enable_shared_from_this<HairRecolorModel> {
public:
    static constexpr int lookupSide = 512;

    // From a catalogue item: none when "id", "method", "imagecount" or "parent_path" is missing
    // or of another type, when the count is not 0, 1 or 2, when the method needs a colour code
    // that is missing or malformed, when a lookup method has no lookup picture, or when the
    // pictures get no location; each refusal prints a line saying why.
    static std::shared_ptr<HairRecolorModel> create(const cloud::DatabaseValue& dictionary,
                                                    const std::string& categoryName, std::int64_t categoryNo,
                                                    std::int64_t index,
                                                    const AccessoryFirebaseDatamanager& locations =
                                                        AccessoryFirebaseDatamanager::shared());

    const std::int64_t categoryNo;
    std::int64_t imageCount = 0;
    std::optional<std::string> image_path_dark;
    std::optional<std::string> image_path_white;
    const std::string style;  // the home category's name
    std::string methodString;
    HairMetalMethod method = HairMetalMethod::none;
    std::int64_t id = 0;
    const std::int64_t index;
    std::optional<std::string> colorCodeUp;    // "colorUp", else "color"
    std::optional<std::string> colorCodeDown;  // "color"
    std::optional<bool> isSelected;
    TunePtr intensityTune;
    TunePtr opacityTune;
    // The thumbnail the hair thumbnail pass renders for this look, once.
    img::ImagePtr _thumbImage;

    img::ImagePtr image_white() const { return pictures_.pictures[0]; }
    img::ImagePtr image_dark() const { return pictures_.pictures[1]; }
    void setWhiteImage(img::ImagePtr image) { pictures_.pictures[0] = std::move(image); }
    void setDarkImage(img::ImagePtr image) { pictures_.pictures[1] = std::move(image); }
    // The dark picture, else the white one.
    img::ImagePtr getDarkImage() const;
    img::ImagePtr getWhiteImage() const { return image_white(); }

    // Held without ownership, as for the lip records; a complete record tells a new delegate at once.
    std::shared_ptr<ImagesDownloadDelegate> downloadDelegate() const { return downloadDelegate_.lock(); }
    void setDownloadDelegate(const std::shared_ptr<ImagesDownloadDelegate>& delegate);

    bool isFavorite() const;
    void setIsFavorite(bool favourite);
    std::string favoriteKey() const;  // "Makeup+Hair+<category>+<id>"
    bool isDownloaded() const;
    const std::array<std::int64_t, 2>& dowloaderLeave() const { return pictures_.dowloaderLeave; }

    // Fresh opacity (0.7) and intensity (0.5; 0.7 for ombre, 0.2 for gradient) on 0 to 1.
    void createTunes();
    // Nothing to fetch: tells the delegate. Otherwise fetches the pictures not being fetched; a
    // picture that is not a 512 × 512 lookup is refused with the error line.
    void downloadImages();
    void notifyIfDownloaded();
    // Once no picture download runs: tells the delegate of the pictures, or why one is missing.
    void finishDownload();

    HairRecolorModel(std::string style, std::int64_t categoryNo, std::int64_t index);

private:
    std::weak_ptr<ImagesDownloadDelegate> downloadDelegate_;
    TwoPictureDownload pictures_;
};

using HairRecolorModelPtr = std::shared_ptr<HairRecolorModel>;

}  // namespace pellix
