/*
 * Holds the current tutorial list: first the built-in table, then whatever valid list the database
 * delivers. Each database change is parsed into a fresh list that replaces the old one whole, and
 * a notification then tells the screens to ask for it. Built-in records carry a downloader and a
 * bundled picture, while database records carry only texts and locations that passed the allow
 * list. It also makes still pictures from video files, scaled to the screen's width.
 */
#include "app/VQTutorialManager.hpp"

#include <cstdio>

#include "content/ContentServer.hpp"
#include "content/UnZipper.hpp"
#include "foundation/ImageHelpers.hpp"
#include "platform/media/VideoAsset.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/NotificationCenter.hpp"

namespace pellix {
namespace tutorial_manager {

// The number forms the uuid that names the download, so it must stay with its tutorial when rows
// are reordered; the row's position alone sets the display order.
struct BuiltIn {
    int number;
    const char* header;
    const char* description;
    const char* thumbnail;
};

// In the order the screens show them, which is not their numbering.
constexpr BuiltIn builtIns[] = {
    {1, "Smooth", "Brush on edgy skins to make it smooth. Use Smoother for even better photos.", "smooth_thumb.jpg"},
    {2, "Whiten", "Drag finger on your teeth for a brighter smile.", "whiten_thumb.jpg"},
    {3, "Heal", "Swipe on your skin to remove acne or spots. Use Eraser to control it precisely.", "heal_thumb.jpg"},
    {4, "Reshape", "Tap and drag to reshape your facial structure. Use Refine for smaller changes.", "reshape_thumb.jpg"},
    {11, "Accessories", "Use your fingers to resize and rotate an accessory to put it where it fits the best.",
     "accessories_thumb.jpg"},
    {7, "Face", "Adjust the slider to put a smile, widen face & reshape the jaw of your face.", "face_thumb.jpg"},
    {8, "Eyes", "Change the slider to adjust the size, width, height & distance of your eyes.", "eyes_thumb.jpg"},
    {9, "Nose", "Change the slider value to adjust the size, width, lift & sharpen the tip of your nose.", "nose_thumb.jpg"},
    {10, "Lips", "Adjust the slider value to set the size, height & width of your lips.", "lips_thumb.jpg"},
    {5, "Lens Blur", "Use slider to blur out the edges of your photo. Use Vignette for finer results.", "lens_blur_thumb.jpg"},
    {6, "Adjust", "Change slider value to apply adjusting features to make your photo perfect.", "adjust_thumb.jpg"},
};

// A missing or unreadable picture is logged and gives null, so the tutorial is still listed, only
// without a thumbnail.
std::shared_ptr<img::Image> bundlePicture(const char* name) {
    const auto file = core::Bundle::path(name);
    if (!file) {
        core::log(core::LogLevel::warning, std::string("Tutorial thumbnail ") + name + " is missing from the bundle");
        return nullptr;
    }
    auto picture = img::Image::load(*file);
    if (!picture) {
        core::log(core::LogLevel::warning, picture.error());
        return nullptr;
    }
    return picture.value();
}

// A missing key and a value that is not a string both read as empty text, so a malformed entry
// cannot make the JSON getter throw.
std::string text(const cloud::DatabaseValue& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A location from the database, when it points into the content server.
std::optional<std::string> allowedLocation(const std::string& url) {
    // A refused location becomes none, so the record stays in the list with its texts but without
    // that video or picture.
    if (url.empty() || !ContentServer::configured().allowList.allows(url)) return std::nullopt;
    return url;
}

}  // namespace tutorial_manager

VQTutorialManager& VQTutorialManager::sharedInstance() {
    // Allocated once and never deleted, so it stays usable by code that runs while the program
    // shuts down.
    static VQTutorialManager* manager = new VQTutorialManager();
    return *manager;
}

VQTutorialManager::VQTutorialManager() { loadDemoData(); }

VQTutorialManager::~VQTutorialManager() {
    if (observed_ && observer_) observed_->removeObserver(observer_);
}

void VQTutorialManager::loadDemoData() {
    auto list = std::make_shared<TutorialInfoList>();
    for (const auto& row : tutorial_manager::builtIns) {
        char id[32];
        // Two digits at least: number 1 gives "TutorialVideo01" and number 11 gives
        // "TutorialVideo11".
        std::snprintf(id, sizeof id, "TutorialVideo%02d", row.number);
        auto info = std::make_shared<VQTutorialInfo>();
        info->uuidString = id;
        info->urlVideoPath = UnZipper::getUnzipDestinationWithUuid(id).string();
        info->videoDownloader = Downloader::initWithUuid(id);
        info->imgThumbnail = tutorial_manager::bundlePicture(row.thumbnail);
        // Both fields share one image object; it is not copied.
        info->imgBackgroundThumbnail = info->imgThumbnail;
        info->strHeader = row.header;
        info->strDesc = row.description;
        info->boolVideoContent = true;
        list->push_back(std::move(info));
    }
    arrTutorialInfo_ = std::move(list);
}

// Reads as many numbered entries as the object has children: three children mean the keys
// tutorial00, tutorial01 and tutorial02. Any other key adds to the count but is not read itself.
// None is returned for a value that is not an object or is empty.
std::optional<TutorialInfoList> VQTutorialManager::tutorialInfoFromValue(const cloud::DatabaseValue& value) {
    if (!value.is_object() || value.empty()) return std::nullopt;
    TutorialInfoList list;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "tutorial%02zu", i);
        const auto it = value.find(key);
        // A gap in the numbering yields an empty object, hence a blank record, so that later
        // entries keep their positions.
        const cloud::DatabaseValue entry = it != value.end() && it->is_object() ? *it : cloud::DatabaseValue::object();
        core::log("TutorialInfo #" + std::to_string(i) + ": " + entry.dump());
        auto info = std::make_shared<VQTutorialInfo>();
        info->urlVideoPath = tutorial_manager::allowedLocation(tutorial_manager::text(entry, "videoUrl"));
        info->urlThumbnailPath = tutorial_manager::allowedLocation(tutorial_manager::text(entry, "thumbnailUrl"));
        info->strHeader = tutorial_manager::text(entry, "header");
        info->strDesc = tutorial_manager::text(entry, "description");
        // Only the exact text "YES" counts; a JSON true is not a string and reads as no video.
        info->boolVideoContent = tutorial_manager::text(entry, "contentTypeVideo") == "YES";
        list.push_back(std::move(info));
    }
    return list;
}

img::ImagePtr VQTutorialManager::getThumnailFrom(const std::filesystem::path& url, double time, bool) {
    const auto asset = media::VideoAsset::open(url);
    if (!asset) {
        core::log(core::LogLevel::warning, "No tutorial thumbnail: " + asset.error());
        return nullptr;
    }
    media::VideoFrameReader frames(asset.value());
    const auto frame = frames.frameAt(time);
    if (!frame) return nullptr;
    auto picture = img::Image::make(frame);
    const double screenWidth = ui::Screen::main().bounds().width();
    const double width = picture->size().width;
    // Pictures are only ever shrunk: on a screen 320 wide, a 1280 by 720 frame gets a factor of
    // 0.25 and becomes 320 by 180, while a narrower frame keeps its size.
    const double factor = screenWidth < width ? screenWidth / width : 1;
    return imageResize(*picture, {width * factor, picture->size().height * factor});
}

img::ImagePtr VQTutorialManager::imageResize(const img::Image& picture, core::Size2D size) {
    return zvr_resizeImageWithSize(picture, size);
}

void VQTutorialManager::fetchTutorialInfo(const cloud::Database& database) {
    // Drops the earlier observer first, so that calling this again does not have each change
    // handled twice.
    if (observed_ && observer_) observed_->removeObserver(observer_);
    observed_ = database.reference().child("Tutorial");
    observer_ = observed_->observe([this](const cloud::DataSnapshot& snapshot) {
        auto list = tutorialInfoFromValue(snapshot.value());
        // An empty or malformed value leaves the list already held in place, which at first is the
        // built-in one.
        if (!list) return;
        // A new list is swapped in rather than the old one edited, so a view still holding the old
        // pointer keeps a consistent list. It must be in place before the post, since observers
        // fetch it from here.
        arrTutorialInfo_ = std::make_shared<const TutorialInfoList>(std::move(*list));
        core::NotificationCenter::defaultCenter().post(tutorialInfoDidChangeNotification, this);
    });
}

}  // namespace pellix
