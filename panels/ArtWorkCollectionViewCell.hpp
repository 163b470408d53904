#pragma once
#include <memory>
#include <string>

#include "foundation/RetryShowing.hpp"
#include "platform/ui/CollectionViewCell.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ProgressHud.hpp"

namespace pellix::accessories {

// One picture of an accessory pack in the artwork browser's grid: the picture fitted in a cell
// with rounded corners, a spinner while it loads, and why it could not be had when it could not.
class ArtWorkCollectionViewCell : public ui::CollectionViewCell {
public:
    // The cell as its interface description lays it out.
    static std::shared_ptr<ArtWorkCollectionViewCell> loadFromNib();
    explicit ArtWorkCollectionViewCell(core::Rect2D frame = {});

    std::shared_ptr<ui::ImageView> imgView;
    // The location whose picture the cell waits for.
    std::string presentingImageUrl;

    // The spinner, in place of why the picture could not be had (also one held back after a tap).
    void showActivityIndicator();
    void hideActivityIndicator();
    // A tap tries the picture again: the spinner shows, and stays in sight a moment however soon
    // it fails again.
    void showTryingAgain();
    // The picture could not be had: the spinner stops and the cell says why, in a sentence, and,
    // when `retryable`, that a tap tries again.
    void showLoadFailure(const std::string& why, bool retryable);
    bool isShowingLoadFailure() const { return !failureLabel_->isHidden(); }
    bool offersRetry() const { return isShowingLoadFailure() && offersRetry_; }
    const std::string& loadFailureText() const { return failureLabel_->text(); }
    ui::ActivityIndicatorView& indicator() const { return *indicator_; }

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void awakeFromNib() override;

    std::shared_ptr<ui::ActivityIndicatorView> indicator_;
    std::shared_ptr<ui::Label> failureLabel_;
    bool offersRetry_ = false;
    RetryShowing retryShowing_;
};

}  // namespace pellix::accessories
