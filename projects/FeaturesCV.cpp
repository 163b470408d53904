/*
 * Shows the tool tiles and a closing ad cell in a collection view that is its own data source and
 * delegate. awakeFromNib must run first: it connects those roles, fills featureModels_ and
 * registers both cell kinds. Item indexes map straight onto featureModels_, and the index equal to
 * its size is the ad cell. Taps on tiles leave through featureCVDelegate.
 */
#include "projects/FeaturesCV.hpp"

#include "platform/core/Fatal.hpp"
#include "services/NativeAdCVCell.hpp"

namespace pellix {

namespace features_cv {
// Both layout rules use this, so picture and title meet without overlapping: in a cell 100 high
// the picture takes 0 to 84 and the title 84 to 100.
constexpr double titleHeight = 16;
}

FeaturesCVCell::FeaturesCVCell(core::Rect2D frame)
    : UIHighlightableCVCell(frame),
      thumbImageView_(std::make_shared<ui::ImageView>(nullptr)),
      titleLabel_(std::make_shared<ui::Label>()) {
    thumbImageView_->setContentMode(ui::ContentMode::scaleAspectFit);
    thumbImageView_->setClipsToBounds(true);
    thumbImageView_->setLayoutRule([](const ui::View& content) {
        const core::Rect2D b = content.bounds();
        // A cell lower than the title, such as one with the default empty frame, gets a picture of
        // height 0, not a negative one.
        return core::Rect2D{b.origin, {b.width(), std::max(0.0, b.height() - features_cv::titleHeight)}};
    });
    contentView().addSubview(thumbImageView_);
    titleLabel_->setLayoutRule([](const ui::View& content) {
        const core::Rect2D b = content.bounds();
        return core::Rect2D{{b.minX(), b.maxY() - features_cv::titleHeight}, {b.width(), features_cv::titleHeight}};
    });
    titleLabel_->setFont(ui::Font::systemFont(11, ui::FontWeight::medium));
    titleLabel_->setTextColor(ui::Color{0x38 / 255.0, 0x38 / 255.0, 0x38 / 255.0, 1});
    titleLabel_->setTextAlignment(ui::TextAlignment::center);
    contentView().addSubview(titleLabel_);
    setExclusiveTouch(true);
}


// Two steps, because awakeFromNib calls shared_from_this, which needs a shared pointer to own the
// view already.
std::shared_ptr<FeaturesCV> FeaturesCV::create(core::Rect2D frame) {
    auto view = std::make_shared<FeaturesCV>(frame);
    view->awakeFromNib();
    return view;
}

FeaturesCV::FeaturesCV(core::Rect2D frame)
    : ui::CollectionView(frame, std::make_shared<ui::CollectionViewFlowLayout>()) {}

void FeaturesCV::awakeFromNib() {
    const auto self = std::static_pointer_cast<FeaturesCV>(shared_from_this());
    setDataSource(self);
    setDelegate(self);
    // This order is the order on screen. Each picture named here must be in the bundle, or the
    // program ends.
    featureModels_ = {
        FeatureModel::make(FeatureType::makeup, "face_makeup"),
        FeatureModel::make(FeatureType::smoothenSkin, "smoothen_skin"),
        FeatureModel::make(FeatureType::whitenTeeth, "whiten_teeth"),
        FeatureModel::make(FeatureType::applyAccessories, "apply_accessories"),
        FeatureModel::make(FeatureType::aestheticFilters, "aesthetic_filters"),
    };
    registerCell("FeaturesCVCell", [] { return std::make_shared<FeaturesCVCell>(); });
    registerCell(nativeAdCellID, [] { return std::make_shared<NativeAdCVCell>(); });
}

ui::CollectionViewFlowLayout& FeaturesCV::flowLayout() const {
    // The cast is unchecked and relies on the constructor having installed a flow layout.
    return static_cast<ui::CollectionViewFlowLayout&>(*collectionViewLayout());
}

int FeaturesCV::numberOfItemsInSection(ui::CollectionView&, int) {
    // Set while counting, so the flag is true before cells for the counted items are made. Five
    // tiles give 6 items, with the ad at index 5.
    nativeAdExists_ = true;
    return static_cast<int>(featureModels_.size()) + 1;
}

std::shared_ptr<ui::CollectionViewCell> FeaturesCV::cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    if (nativeAdExists_ && indexPath.item == static_cast<int>(featureModels_.size()))
        return dequeueReusableCell(nativeAdCellID, indexPath);
    auto cell = std::dynamic_pointer_cast<FeaturesCVCell>(dequeueReusableCell("FeaturesCVCell", indexPath));
    if (!cell) core::fatal("FeaturesCVCell: Error: cell is not type of QuickToolsCVCell");
    const FeatureModel& tile = featureModels_.at(static_cast<std::size_t>(indexPath.item));
    cell->thumbImageView().setImage(tile.icon);
    cell->titleLabel().setText(featureTitle(tile.type));
    return cell;
}

core::Size2D FeaturesCV::sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&, const ui::IndexPath&) {
    // A view 375 wide gives tiles 94 wide and 94 * 52 / 47 = 104 high. The index is ignored, so
    // the ad cell has the same size.
    const double width = bounds().size.width * 94 / 375;
    return {width, width * 52 / 47};
}

void FeaturesCV::didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    // The ad cell has no model, so selecting it is not reported to the delegate.
    if (nativeAdExists_ && indexPath.item == static_cast<int>(featureModels_.size())) return;
    if (indexPath.item < 0 || indexPath.item >= static_cast<int>(featureModels_.size())) return;
    if (auto delegate = featureCVDelegate.lock()) delegate->featureSelected(featureModels_[static_cast<std::size_t>(indexPath.item)]);
}

void FeaturesCV::layoutSubviews() {
    // Spacing follows the current width and is set before the base class lays out the cells. At
    // 375 wide, items are 25 apart, and lines and side insets take 20.
    const double w = bounds().size.width;
    auto& layout = flowLayout();
    layout.setMinimumInteritemSpacing(w / 15);
    layout.setMinimumLineSpacing(w * 4 / 75);
    layout.setSectionInset({0, w * 4 / 75, 0, w * 4 / 75});
    ui::CollectionView::layoutSubviews();
}

}  // namespace pellix
