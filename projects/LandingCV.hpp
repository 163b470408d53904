#pragma once
#include <memory>
#include <vector>

#include "platform/ui/CollectionView.hpp"
#include "platform/ui/CollectionViewFlowLayout.hpp"
#include "projects/FeatureType.hpp"
#include "projects/LandingPanels.hpp"

namespace pellix {

class LoopVideoCellNib;
class MyProjectsNib;
class ProjectCollectionView;

// The home screen's side of the landing list: one call per home entry.
class LandingCVDelegate {
public:
    virtual ~LandingCVDelegate() = default;
    virtual void openEditPhoto() = 0;
    virtual void openSmoothenSkin() = 0;
    virtual void openWhitenTeeth() = 0;
    virtual void applyAccessories() = 0;
    virtual void openAestheticFilters() = 0;
    virtual void openReshapeFace() = 0;
    virtual void openFaceMakeup() = 0;
};

// A cell of the landing list, hosting one row.
class LandingCVCell : public ui::CollectionViewCell {
public:
    using ui::CollectionViewCell::CollectionViewCell;
    void setPanel(const std::shared_ptr<LandingPanels>& panel);
    void prepareForReuse() override;
    // The row follows the cell's size; its transform (the video row's stretch) stays.
    void layoutSubviews() override;

private:
    std::weak_ptr<LandingPanels> panel_;
};

// The scrolling body of the home screen: the looping video, the tool tiles and, while projects
// exist, "My Projects", as whole-width rows sized from the width. Pulling down past the top
// stretches the video row. The home screen makes it, hands the project grid its models and
// delegate, and becomes `landingCVDelegate`. Main thread only.
class LandingCV : public ui::CollectionView,
                  public ui::CollectionViewDataSource,
                  public ui::CollectionViewDelegate,
                  public ui::CollectionViewDelegateFlowLayout,
                  public FeaturesNibDelegate {
public:
    static constexpr const char* cellIdentifier = "LandingCVCell";
    static constexpr double rowSpacing = 18;

    static std::shared_ptr<LandingCV> create(core::Rect2D frame = {});
    explicit LandingCV(core::Rect2D frame);
    void awakeFromNib() override;

    std::weak_ptr<LandingCVDelegate> landingCVDelegate;
    const std::vector<std::shared_ptr<LandingPanels>>& panelsToBeLoaded() const { return panelsToBeLoaded_; }
    const std::shared_ptr<MyProjectsNib>& myProjectsPanel() const { return myProjectsPanel_; }

    // The project grid of the My Projects row (made on first use).
    ProjectCollectionView& getProjectsCV();
    // Inserts the row (or bounces the list when it is there). A list that opens with the row, not
    // yet laid out, brings the row's heading and first line of projects into sight at its first
    // layout: stored projects show at once, without the user scrolling to find them.
    void showMyProjectsPanel();
    // Fades the row out, scrolls to the top, then removes it.
    void hideMyProjectsPanel();
    // Scrolls so the grid's first row is in view before the transition to the editor, no further
    // than the list's end: the grid then shows with as much of the page above it as fits.
    void makeProjectCVVisible();
    void playVideo();
    // Stops and rewinds.
    void stopVideo();

    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    using ui::CollectionView::cellForItem;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    core::Size2D sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    void layoutSubviews() override;
    void featureSelected(const FeatureModel& model) override;

private:
    MyProjectsNib& myProjectsRow();
    LoopVideoCellNib* videoRow() const;
    // Scrolls no further than needed for the row's heading and first line to be in sight.
    void bringMyProjectsIntoSight();
    // Scrolls to the offset, or as near as the list's ends allow, as a scroll of the user's would.
    void scrollWithinEnds(core::Point2D offset);

    std::vector<std::shared_ptr<LandingPanels>> panelsToBeLoaded_;
    std::shared_ptr<MyProjectsNib> myProjectsPanel_;
    bool bringsMyProjectsIntoSight_ = false;  // at the first layout with a size
};

}  // namespace pellix
