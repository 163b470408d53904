#pragma once
#include <filesystem>
#include <functional>
#include <memory>

#include "app/TutorialCard.hpp"
#include "platform/ui/CollectionViewCell.hpp"

namespace pellix {

// One card of the tutorial list. It owns its player view and plays the clip again when it ends or,
// when the card shows it, when the app comes back.
class VQTutorialColViewCell : public ui::CollectionViewCell, public TutorialCard, public ViewControllerProtocol {
public:
    static constexpr const char* reuseIdentifier = "VQTutorialColViewCellIdentifier";
    static constexpr int activityIndicatorTag = 10001;

    explicit VQTutorialColViewCell(core::Rect2D frame = {});

    void show(const std::shared_ptr<VQTutorialInfo>& info);
    // Starts the clip on the main queue, `started` hearing how it went; a file that cannot be
    // played is the card's failure, with `retry` for its tap.
    void createPlayerWithURL(const std::filesystem::path& url, std::function<void()> retry,
                             std::function<void(MovieStart)> started);
    void prepareForReuse() override;
    void layoutSubviews() override;

    void playerReachEnd() override { playerView->play(); }
    void appDidBecomeActive() override { resumeShownClip(); }
};

}  // namespace pellix
