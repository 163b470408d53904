#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/VQTutorialColViewCell.hpp"
#include "app/VQTutorialInfo.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/CollectionView.hpp"
#include "platform/ui/CollectionViewFlowLayout.hpp"
#include "platform/ui/EdgeInsets.hpp"

namespace pellix {

// The "Tutorials" title above the first card.
class SectionHeader : public ui::View {
public:
    SectionHeader();
    void layoutSubviews() override;
    std::shared_ptr<ui::Label> labelHeader;
    static constexpr double height = 64;
};

// The vertical list of tutorial cards. The card nearest the middle of the list plays its video,
// downloading it first when it is missing; one card plays at a time. Main thread only.
class VQTutorialColView : public ui::CollectionView,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegate {
public:
    static std::shared_ptr<VQTutorialColView> make(core::Rect2D frame);
    explicit VQTutorialColView(core::Rect2D frame);

    // Shows the list, and from then on each list that replaces it in the catalogue.
    void setTutorials(std::shared_ptr<const TutorialInfoList> list, ui::EdgeInsets insets);
    // Plays (or downloads, then plays) the card nearest the middle of the list. A card whose
    // download failed downloads again only when it comes to the middle anew.
    void activeNearestCellToCenter();
    void hideAllActivityIndicator(int row);
    // The centred card downloads when its movie is missing and no download of it goes on, a card
    // whose download failed too.
    void startDownloadIfNot();
    void setPlayerFor(const ui::IndexPath& indexPath);
    std::shared_ptr<VQTutorialInfo> getTutorialInfoForIndex(std::size_t index) const;
    void setHeaderForCurrentPosition();
    // Scrolls, without animation, to the first tutorial whose header occurs in the text (the first
    // tutorial when none does), and plays it a tenth of a second later.
    void scrollToItem(const std::string& type);
    // The row nearest the middle of what shows.
    std::optional<int> centredRow() const;

    const std::optional<ui::IndexPath>& indexPathPrevious() const { return indexPathPrevious_; }
    const SectionHeader& sectionHeader() const { return *sectionHeader_; }
    std::shared_ptr<ui::Label> lblTopBarHeader;

    using ui::CollectionView::cellForItem;
    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell, const ui::IndexPath&) override;
    // A press sinks the card a little; once it has, the card plays, whether centred or not.
    bool shouldHighlightItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    void didUnhighlightItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    void didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewDidEndDragging(ui::ScrollView&) override { activeNearestCellToCenter(); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { activeNearestCellToCenter(); }

private:
    void initialization();
    void addSectionHeader();
    // The card's spinner while its movie downloads; then it plays, or says why it could not.
    void downloadThenPlay(const ui::IndexPath& indexPath, Downloader& downloader);
    // What a tap on a card's failure does: its movie is downloaded (again) and played.
    std::function<void()> retryFor(const ui::IndexPath& indexPath);
    std::shared_ptr<VQTutorialColViewCell> card(int row) const;
    std::weak_ptr<VQTutorialColView> weakSelf();

    std::shared_ptr<ui::CollectionViewFlowLayout> flow_;
    std::shared_ptr<SectionHeader> sectionHeader_;
    std::shared_ptr<const TutorialInfoList> arrTutorialInfo_;
    std::optional<ui::IndexPath> indexPathPrevious_;
    std::optional<int> lastCentredRow_;  // the card in the middle when the list last came to rest
    ui::EdgeInsets edgeInsets_;
    std::vector<std::shared_ptr<core::ObserverToken>> observers_;
};

}  // namespace pellix
