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
    : LandingPanels(frame), projectCV_(ProjectCollectionView::create(frame)) {
    landing_panels::fill(*this, projectCV_);
    projectCV_->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    projectCV_->panGestureRecognizer()->setEnabled(false);
}

void MyProjectsNib::layoutSubviews() {
    LandingPanels::layoutSubviews();
    showPartInSight();
}

void MyProjectsNib::showPartInSight() {
    const ui::View* list = superview();
    while (list && !dynamic_cast<const ui::ScrollView*>(list)) list = list->superview();
    core::Rect2D part = bounds();
    if (list) {
        const core::Rect2D seen = list->convertRectTo(list->bounds(), this).intersection(bounds());
        part = seen.isEmpty() ? core::Rect2D{} : seen;
    }
    projectCV_->setFrame({{0, part.origin.y}, {bounds().width(), part.size.height}});
    projectCV_->setContentOffset({0, part.origin.y});
}

double MyProjectsNib::aspectRatioOfThisView() const {
    const auto n = static_cast<double>(projectCV_->arrDataSource().size());
    return std::ceil(n / 3) * 0.32 + 0.056;
}

}  // namespace pellix
