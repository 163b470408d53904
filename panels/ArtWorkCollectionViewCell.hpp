#pragma once
#include <memory>
#include <string>

#include "platform/ui/CollectionViewCell.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ProgressHud.hpp"

namespace pellix::accessories {

// One picture of an accessory pack in the artwork browser's grid: the picture fitted in a cell
// with rounded corners, a spinner while it loads, and a note when it could not be had.
class ArtWorkCollectionViewCell : public ui::CollectionViewCell {
public:
    // The cell as its interface description lays it out.
    static std::shared_ptr<ArtWorkCollectionViewCell> loadFromNib();
    explicit ArtWorkCollectionViewCell(core::Rect2D frame = {});

    std::shared_ptr<ui::ImageView> imgView;
    // The location whose picture the cell waits for.
    std::string presentingImageUrl;

    void showActivityIndicator();
    void hideActivityIndicator();
    // The picture could not be had: the spinner stops and the cell says so; a tap tries again.
    void showLoadFailure();
    bool isShowingLoadFailure() const { return !failureLabel_->isHidden(); }
    ui::ActivityIndicatorView& indicator() const { return *indicator_; }

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void awakeFromNib() override;

    std::shared_ptr<ui::ActivityIndicatorView> indicator_;
    std::shared_ptr<ui::Label> failureLabel_;
};

}  // namespace pellix::accessories
