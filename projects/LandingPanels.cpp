/*
 * Builds the tool tile row and the project row, and keeps the project grid's view down to what the
 * enclosing list shows. A chosen tile travels from the tile view through its row to the row's
 * delegate. A layout of the project row places the heading, then sets the grid's frame and content
 * offset as a pair.
 */
#include "projects/LandingPanels.hpp"

#include <cmath>

#include "platform/ui/PanGestureRecognizer.hpp"
#include "platform/ui/ScrollView.hpp"
#include "projects/FeaturesCV.hpp"
#include "projects/ProjectCollectionView.hpp"

namespace pellix {

namespace landing_panels {

void fill(ui::View& row, const std::shared_ptr<ui::View>& content) {
    content->setFrame(row.bounds());
    content->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    row.addSubview(content);
}

}  // namespace landing_panels

std::shared_ptr<FeaturesNib> FeaturesNib::create(core::Rect2D frame) {
    auto row = std::make_shared<FeaturesNib>(frame);
    // Has to follow make_shared: shared_from_this has no owner to share while the constructor
    // runs.
    row->configurePanel();
    return row;
}

FeaturesNib::FeaturesNib(core::Rect2D frame) : LandingPanels(frame), featuresCV_(FeaturesCV::create(frame)) {
    landing_panels::fill(*this, featuresCV_);
}

void FeaturesNib::configurePanel() {
    featuresCV_->featureCVDelegate = std::dynamic_pointer_cast<FeaturesNibDelegate>(shared_from_this());
}

void FeaturesNib::featureSelected(const FeatureModel& model) {
    if (auto target = delegate.lock()) target->featureSelected(model);
}

std::shared_ptr<MyProjectsNib> MyProjectsNib::create(core::Rect2D frame) { return std::make_shared<MyProjectsNib>(frame); }

MyProjectsNib::MyProjectsNib(core::Rect2D frame)
    : LandingPanels(frame), headingLabel_(std::make_shared<ui::Label>()), projectCV_(ProjectCollectionView::create(frame)) {
    headingLabel_->setText(heading);
    headingLabel_->setFont(ui::Font::systemFont(18, ui::FontWeight::bold));
    headingLabel_->setTextColor(ui::Color{0x38 / 255.0, 0x38 / 255.0, 0x38 / 255.0, 1});
    addSubview(headingLabel_);
    landing_panels::fill(*this, projectCV_);
    // Replaces the mask that fill set: showPartInSight decides the grid's height, so the grid must
    // not grow along with the row.
    projectCV_->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    projectCV_->panGestureRecognizer()->setEnabled(false);
}

void MyProjectsNib::layoutSubviews() {
    LandingPanels::layoutSubviews();
    // The heading lines up with the grid's first column.
    const double inset = ProjectCollectionView::sideInset(bounds().width());
    headingLabel_->setFrame({{inset, 0}, {std::max(0.0, bounds().width() - 2 * inset), headingHeight()}});
    showPartInSight();
}

void MyProjectsNib::showPartInSight() {
    // An empty grid has no line of its own: it lies under the heading, so that a tap on the row
    // still reaches it and asks for a new project.
    const double top = projectCV_->arrDataSource().empty() ? 0 : headingHeight();
    const core::Rect2D area{{0, top}, {bounds().width(), std::max(0.0, bounds().height() - top)}};
    const ui::View* list = superview();
    while (list && !dynamic_cast<const ui::ScrollView*>(list)) list = list->superview();
    core::Rect2D part = area;
    if (list) {
        // Frame and offset move together, so a project stays where a full-height grid would draw
        // it. At width 400 the heading takes 22.4; if the list shows the row from 500 to 1100, the
        // grid sits at 500, 600 high, with offset 477.6.
        const core::Rect2D seen = list->convertRectTo(list->bounds(), this).intersection(area);
        // With none of the area in sight, the grid gets no height and returns to offset 0.
        part = seen.isEmpty() ? core::Rect2D{{0, area.origin.y}, {area.width(), 0}} : seen;
    }
    projectCV_->setFrame({{0, part.origin.y}, {bounds().width(), part.size.height}});
    projectCV_->setContentOffset({0, part.origin.y - area.origin.y});
}

core::Rect2D MyProjectsNib::headingAndFirstLine() const {
    const double line = projectCV_->arrDataSource().empty() ? 0 : ProjectCollectionView::itemSize(bounds().width()).height;
    return {{0, 0}, {bounds().width(), std::min(bounds().height(), headingHeight() + line)}};
}

double MyProjectsNib::aspectRatioOfThisView() const {
    const auto n = static_cast<double>(projectCV_->arrDataSource().size());
    // Four projects need two lines: 2 × 0.32 + 0.056 = 0.696, or 261 high at width 375. The count
    // is a double, so the division keeps its fraction for ceil. The last term has to equal
    // headingRatio, or the lines no longer get 0.32 of the width each.
    return std::ceil(n / 3) * 0.32 + 0.056;
}

}  // namespace pellix
