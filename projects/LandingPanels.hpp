#pragma once
#include <memory>

#include "platform/ui/View.hpp"
#include "projects/FeatureType.hpp"

namespace pellix {

class FeaturesCV;
class ProjectCollectionView;

// A whole-width row of the home screen's landing list: as high as its aspect ratio times the
// list's width, configured each time it is placed in a cell.
class LandingPanels : public ui::View {
public:
    using ui::View::View;
    virtual double aspectRatioOfThisView() const = 0;
    virtual void configurePanel() {}
};

// An empty row of no height: the list's spacing around it makes a gap.
class PlaceHolderViews : public LandingPanels {
public:
    using LandingPanels::LandingPanels;
    double aspectRatioOfThisView() const override { return 0.0; }
};

// The row of tool tiles; hands a chosen tile on to its delegate.
class FeaturesNib : public LandingPanels, public FeaturesNibDelegate {
public:
    static std::shared_ptr<FeaturesNib> create(core::Rect2D frame = {});
    explicit FeaturesNib(core::Rect2D frame);

    FeaturesCV& featuresCV() const { return *featuresCV_; }
    std::weak_ptr<FeaturesNibDelegate> delegate;
    double aspectRatioOfThisView() const override { return 230.0 / 375.0; }
    // Becomes the tiles' delegate.
    void configurePanel() override;
    void featureSelected(const FeatureModel& model) override;

private:
    std::shared_ptr<FeaturesCV> featuresCV_;
};

// The "My Projects" row holding the project grid; as high as the grid's rows of three need.
class MyProjectsNib : public LandingPanels {
public:
    static std::shared_ptr<MyProjectsNib> create(core::Rect2D frame = {});
    explicit MyProjectsNib(core::Rect2D frame);

    const std::shared_ptr<ProjectCollectionView>& projectCV() const { return projectCV_; }
    // ⌈n ÷ 3⌉ × 0.32 + 0.056 for the n projects the grid shows.
    double aspectRatioOfThisView() const override;
    // Only the part of the row that its list shows holds the grid's view, scrolled to that part, so
    // the grid makes cells for what the user sees however many projects there are. The list
    // scrolls; the grid does not scroll by itself. Outside a list the whole row shows.
    void showPartInSight();
    void layoutSubviews() override;

private:
    std::shared_ptr<ProjectCollectionView> projectCV_;
};

}  // namespace pellix
