#pragma once
#include <memory>

#include "platform/ui/Label.hpp"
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

// The "My Projects" row: its heading over the project grid; as high as the heading and the grid's
// rows of three need.
class MyProjectsNib : public LandingPanels {
public:
    static constexpr const char* heading = "My Projects";
    // The heading's share of the row's width, as its height.
    static constexpr double headingRatio = 0.056;

    static std::shared_ptr<MyProjectsNib> create(core::Rect2D frame = {});
    explicit MyProjectsNib(core::Rect2D frame);

    const std::shared_ptr<ProjectCollectionView>& projectCV() const { return projectCV_; }
    ui::Label& headingLabel() const { return *headingLabel_; }
    // ⌈n ÷ 3⌉ × 0.32 + 0.056 for the n projects the grid shows.
    double aspectRatioOfThisView() const override;
    // Only the part of the grid's area that its list shows holds the grid's view, scrolled to that
    // part, so the grid makes cells for what the user sees however many projects there are. The
    // list scrolls; the grid does not scroll by itself. Outside a list the whole grid shows.
    void showPartInSight();
    void layoutSubviews() override;
    // The heading and the grid's first line of projects, in the row's coordinates.
    core::Rect2D headingAndFirstLine() const;

private:
    double headingHeight() const { return bounds().width() * headingRatio; }

    std::shared_ptr<ui::Label> headingLabel_;
    std::shared_ptr<ProjectCollectionView> projectCV_;
};

}  // namespace pellix
