#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "app/VQTutorialInfo.hpp"
#include "platform/cloud/RealtimeDatabase.hpp"

namespace pellix {

// Posted on the main queue when the database's list has replaced the catalogue's list: the
// screens that show it take the new one.
inline constexpr const char* tutorialInfoDidChangeNotification = "VQTutorialInfoDidChangeNotification";

// The one catalogue of tutorials: the eleven built-in ones, each with a downloader for its video
// archive, unless the database's "Tutorial" list replaced them. Main thread only.
class VQTutorialManager {
public:
    static VQTutorialManager& sharedInstance();

    // Empties the list and fills it with the built-ins, in the order the screens show them.
    void loadDemoData();
    // The current list. A replacement is a new list: one handed out earlier never changes under
    // its holder.
    std::shared_ptr<const TutorialInfoList> getTutorialInfo() const { return arrTutorialInfo_; }

    // Observes the database's "Tutorial" list for as long as the manager lives; each non-empty
    // value replaces the list and posts `tutorialInfoDidChangeNotification`.
    void fetchTutorialInfo(const cloud::Database& database);
    // The records of one value of "Tutorial", read by position ("tutorial00", "tutorial01", ...);
    // none when the value has no entries. A location outside the content server is dropped.
    static std::optional<TutorialInfoList> tutorialInfoFromValue(const cloud::DatabaseValue& value);

    // A frame of a movie file at a time (seconds), at most the screen's width wide; none when the
    // frame cannot be read. Frames are exact here whatever the tolerance.
    static img::ImagePtr getThumnailFrom(const std::filesystem::path& url, double time, bool usingTolerance);
    // The picture redrawn at the size, at the screen's scale.
    static img::ImagePtr imageResize(const img::Image& picture, core::Size2D size);

    VQTutorialManager();
    ~VQTutorialManager();

private:
    std::shared_ptr<const TutorialInfoList> arrTutorialInfo_;
    std::optional<cloud::DatabaseReference> observed_;
    cloud::ObserverHandle observer_ = 0;
};

}  // namespace pellix
