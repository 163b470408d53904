#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/UIHighlightableCVCell.hpp"
#include "platform/ui/CollectionView.hpp"
#include "platform/ui/CollectionViewFlowLayout.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "projects/FeatureType.hpp"

namespace pellix {

// One tool tile: its picture with the tool's name beneath, and the pressed look.
class FeaturesCVCell : public UIHighlightableCVCell {
public:
    explicit FeaturesCVCell(core::Rect2D frame = {});
    ui::ImageView& thumbImageView() const { return *thumbImageView_; }
    ui::Label& titleLabel() const { return *titleLabel_; }

private:
    std::shared_ptr<ui::ImageView> thumbImageView_;
    std::shared_ptr<ui::Label> titleLabel_;
};

// The home screen's row of tool tiles followed by one native-ad cell. Tiles are sized from the
// view's width; a tap on a tile is handed to `featureCVDelegate`. Main thread only.
class FeaturesCV : public ui::CollectionView,
                   public ui::CollectionViewDataSource,
                   public ui::CollectionViewDelegate,
                   public ui::CollectionViewDelegateFlowLayout {
public:
    static std::shared_ptr<FeaturesCV> create(core::Rect2D frame = {});
    explicit FeaturesCV(core::Rect2D frame);

    void awakeFromNib() override;

    const std::vector<FeatureModel>& featureModels() const { return featureModels_; }
    std::weak_ptr<FeaturesNibDelegate> featureCVDelegate;
    bool nativeAdExists() const { return nativeAdExists_; }
    const std::string nativeAdCellID = "NativeAdCVCell";

    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    using ui::CollectionView::cellForItem;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    core::Size2D sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&, const ui::IndexPath&) override;
    void didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    void layoutSubviews() override;

private:
    ui::CollectionViewFlowLayout& flowLayout() const;
    std::vector<FeatureModel> featureModels_;
    bool nativeAdExists_ = false;
};

}  // namespace pellix
