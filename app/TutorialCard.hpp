#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/VQTutorialInfo.hpp"
#include "app/ZVRBasePlayerView.hpp"
#include "foundation/RetryShowing.hpp"
#include "platform/net/DownloadFailure.hpp"
#include "platform/net/ImageDownloader.hpp"
#include "platform/ui/Control.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ProgressHud.hpp"
#include "platform/ui/VisualEffectView.hpp"

namespace pellix {

// Texts of the tutorial cards by device: header colour and sizes of the header and the description.
struct TutorialCardFonts {
    const char* headerColour;
    double header;
    double description;
    static TutorialCardFonts forDevice();
};

// What a tutorial card shows, in the list and on the single tutorial screen: the thumbnail on a
// blurred copy of itself, the video over it once it plays, the header and the description below,
// and a spinner over the thumbnail while the video is not there yet, or what kept it from coming.
class TutorialCard {
public:
    // How a movie's start went: it plays; there is no file to play (the thumbnail stays); or the
    // file there cannot be played, which the card says.
    enum class MovieStart { plays, missing, unplayable };

    std::shared_ptr<PlayerView> playerView;
    std::shared_ptr<ui::ImageView> imgThumbnail, imgViewBackground;
    std::shared_ptr<ui::VisualEffectView> blurBackground;
    std::shared_ptr<ui::Label> txtHeader, txtDesc;
    std::shared_ptr<ui::ActivityIndicatorView> activityProgress;
    // Over the picture once a download failed: that the video could not be downloaded, why in a
    // short sentence, and that a tap tries again.
    std::shared_ptr<ui::Control> downloadFailure;
    std::shared_ptr<ui::Label> lblDownloadFailure;

    bool isActivityIndicatorShown() const { return !activityProgress->isHidden(); }
    void showActivityIndicator();
    void hideActivityIndicator();
    // The sentence for the failure's kind, in place of the spinner; a tap on it hides it and runs
    // `retry`, and the spinner `retry` shows stays in sight a moment however soon it fails again.
    void showDownloadFailure(const net::DownloadFailure& failure, std::function<void()> retry);
    // Also a failure still held back for the spinner after a tap is not shown.
    void hideDownloadFailure();
    bool isDownloadFailureShown() const { return !downloadFailure->isHidden(); }

protected:
    // The card's views made and added to its content; rounded, clipped content and a soft shadow
    // from the card.
    void buildCard(ui::View& card, ui::View& content);
    // Places the views over the content's size and gives the card its shadow's outline.
    void layoutCard(ui::View& card, core::Size2D size);
    // The record's pictures and texts; the video hidden until it plays. A record with a picture
    // location and no picture yet has it loaded, and keeps it.
    void showTutorial(const std::shared_ptr<VQTutorialInfo>& info);
    // The clip of a card that shows it goes on as the app comes back; a hidden one stays paused.
    void resumeShownClip();
    // Starts the movie on the main queue, `owner` (the object this card is part of) hearing from
    // the player, and `started` how it went. A file that cannot be played is the card's failure,
    // said over the thumbnail as a damaged download, whose tap runs `retry`.
    void playMovie(const std::weak_ptr<ViewControllerProtocol>& owner, const std::filesystem::path& url,
                   std::function<void()> retry, std::function<void(MovieStart)> started = {});

private:
    void loadThumbnail(const std::shared_ptr<VQTutorialInfo>& info);

    net::ImageDownloadTarget thumbnailLoad_;
    std::function<void()> retry_;
    RetryShowing retryShowing_;
};

}  // namespace pellix
