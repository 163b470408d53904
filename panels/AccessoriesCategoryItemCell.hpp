#pragma once
#include <memory>
#include <optional>
#include <string>

#include "content/AccessoryCategoryItemModel.hpp"
#include "content/AccessoryFirebaseDatamanager.hpp"
#include "content/ImagesDownloadDelegate.hpp"
#include "foundation/RetryShowing.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/net/DownloadFailure.hpp"
#include "platform/net/ImageDownloader.hpp"
#include "platform/ui/CollectionViewCell.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ProgressHud.hpp"

namespace pellix {

// What an item cell tells the strip that shows it about the content a choice needs.
class AccessoriesCategoryItemCellOwner {
public:
    virtual ~AccessoriesCategoryItemCellOwner() = default;
    virtual void itemContentDidArrive(const AccessoryCategoryItemModelPtr& item) = 0;
    virtual void itemContentDidFail(const AccessoryCategoryItemModelPtr& item, const net::DownloadFailure& failure) = 0;
};

// One cell of a panel's item strip. It shows the item's thumbnail (a filter's look over the photo,
// a light effect's thumbnail, a makeup look's picture) and a violet border while the item is
// selected, and fetches what choosing the item needs: a filter's lookup picture, a light effect's
// overlay, a makeup look's pictures. While that content is on its way the cell shows a placeholder
// under a spinner; when it cannot be had, the placeholder alone (why goes to the console). A tap
// on an item whose content is missing keeps the spinner turning until the content comes, or a
// moment at least before its failure is told. It starts again by itself when the network changes, and rebuilds its filter look when the
// application becomes active. Main thread.
class AccessoriesCategoryItemCell : public ui::CollectionViewCell, public ImagesDownloadDelegate {
public:
    static constexpr const char* reuseIdentifier = "AccessoriesCategoryItemCell";
    static constexpr const char* selectedBorderColour = "683FBB";

    // The cell as its interface description builds it, woken.
    static std::shared_ptr<AccessoriesCategoryItemCell> loadFromNib();
    explicit AccessoriesCategoryItemCell(core::Rect2D frame = {});
    ~AccessoriesCategoryItemCell() override;

    // The strip writes the row number here; it is not shown.
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return activityView_; }
    // The target of the loads of the item's content picture; never shown.
    net::ImageDownloadTarget& downloaderImageView() { return downloaderImageView_; }

    const AccessoryCategoryItemModelPtr& model() const { return model_; }
    // Lets go of the previous item's makeup look first.
    void setModel(AccessoryCategoryItemModelPtr model);

    // Where filter lookups and light effects live; the strip sets it before the first `configure`.
    const AccessoryFirebaseDatamanager* locations = nullptr;
    std::weak_ptr<AccessoriesCategoryItemCellOwner> owner;

    // Why the content of the item shown could not be had, until it is asked for again.
    const std::optional<net::DownloadFailure>& failure() const { return failure_; }

    void restartDownload();
    // The item was chosen while its content is missing: the spinner shows from now, and content
    // that could not be had is asked for again. A failure coming back within a moment of the tap
    // waits for it, so that the try is seen.
    void tryAgain();
    void refreshFilteredIcon();
    void detachDownloadDelegate();
    void attachDownloadDelegate();
    void showActivity();
    void hideActivity();
    // Brings the cell in line with its item and starts what is missing.
    void configure();

    void imagesDidDownload() override;
    void imagesDidFailToDownload(const net::DownloadFailure& failure) override;

    void awakeFromNib() override;
    void prepareForReuse() override;
    void layoutSubviews() override;

    // The picture shown while an item's content is missing.
    static img::ImagePtr placeholder();

private:
    void setUpFilter();
    void setUpLightFX();
    void setUpMakeup();
    void showMakeupPicture();
    void showPicture(const img::ImagePtr& picture, ui::ContentMode mode = ui::ContentMode::scaleAspectFill);
    void waitForContent(bool downloadedBefore);
    // The content of `item` is in, or could not be had; the cell updates only while it shows `item`.
    void contentArrived(const AccessoryCategoryItemModelPtr& item);
    void contentFailed(const AccessoryCategoryItemModelPtr& item, const net::DownloadFailure& failure);
    void makeFilteredIcon(const AccessoryCategoryItemModelPtr& item, const img::ImagePtr& lookup,
                          std::optional<std::string> downloadedFlag);
    void cancelLoads();
    std::shared_ptr<AccessoriesCategoryItemCell> self();

    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::ActivityIndicatorView> activityView_;
    net::ImageDownloadTarget downloaderImageView_;
    net::ImageDownloadTarget thumbnailDownloader_;  // a light effect's thumbnail, fetched beside its overlay
    AccessoryCategoryItemModelPtr model_;
    std::optional<net::DownloadFailure> failure_;
    RetryShowing retryShowing_;
    std::shared_ptr<core::ObserverToken> reachabilityObserver_, activeObserver_;
};

}  // namespace pellix
