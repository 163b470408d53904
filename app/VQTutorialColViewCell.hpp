#pragma once
#include <filesystem>
#include <memory>

#include "app/VQTutorialInfo.hpp"
#include "app/ZVRBasePlayerView.hpp"
#include "platform/ui/CollectionViewCell.hpp"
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

// A card with rounded, clipped content and a soft shadow, as the tutorial cards are.
void styleAsTutorialCard(ui::View& card, ui::View& content);

// One tutorial card: its thumbnail on a blurred copy of itself, the video over it once it plays,
// the header and description below, and a spinner while the video downloads. It owns its player
// view and plays the clip again when it ends or the app comes back.
class VQTutorialColViewCell : public ui::CollectionViewCell, public ViewControllerProtocol {
public:
    static constexpr const char* reuseIdentifier = "VQTutorialColViewCellIdentifier";
    static constexpr int activityIndicatorTag = 10001;

    explicit VQTutorialColViewCell(core::Rect2D frame = {});

    void show(const VQTutorialInfo& info);
    // Starts the clip on the main queue; a file that cannot be played leaves the thumbnail.
    void createPlayerWithURL(const std::filesystem::path& url);
    void showActivityIndicator();
    void hideActivityIndicator();
    bool isActivityIndicatorShown() const { return !indicator_->isHidden(); }
    void prepareForReuse() override;
    void layoutSubviews() override;

    void playerReachEnd() override { playerView->play(); }
    void appDidBecomeActive() override { playerView->play(); }

    std::shared_ptr<PlayerView> playerView;
    std::shared_ptr<ui::ImageView> imgThumbnail, imgViewBackground;
    std::shared_ptr<ui::VisualEffectView> blurBackground;
    std::shared_ptr<ui::Label> txtHeader, txtDesc;

private:
    std::shared_ptr<ui::ActivityIndicatorView> indicator_;
};

}  // namespace pellix
