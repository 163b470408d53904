#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/NotificationCenter.hpp"
#include "platform/net/ImageDownloader.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "platform/ui/CollectionView.hpp"

namespace pellix::accessories {

class ArtWorkCollectionViewCell;

// What a pack's grid asks of the browser it shows in.
class ArtWorkCollectionViewDelagate {
public:
    virtual ~ArtWorkCollectionViewDelagate() = default;
    virtual void artworkSelected(std::int64_t item, std::int64_t catagory) = 0;
    // Where picture `index` of the pack lies; none when it has no allowed location.
    virtual std::optional<std::string> getArtworkImageURLofCategory(std::int64_t catagory, std::int64_t index) = 0;
    virtual core::Rect2D getScrollViewContainerFrame() = 0;
};

// The grid of one accessory pack's pictures: square cells in columns (four on a tablet, two
// elsewhere), each loading its picture while it is shown, but only while the grid may download
// (its pack is the one selected). A load that fails leaves the cell saying why; a tap on it then
// loads the picture again rather than choosing it, and when the network comes back the grid loads
// again. Main thread only.
class ZVRArtWorkCollectionView : public ui::CollectionView,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegate {
public:
    static constexpr const char* cellIdentifier = "ArtWorkCellIdentifier";

    static std::shared_ptr<ZVRArtWorkCollectionView> initWithFrame(core::Rect2D frame, net::ImageDownloader& downloader,
                                                                   net::ZVRInternetConnection& connection);
    ZVRArtWorkCollectionView(core::Rect2D frame, net::ImageDownloader& downloader, net::ZVRInternetConnection& connection);
    ~ZVRArtWorkCollectionView() override;

    double scSpaceBetween = 20;
    bool startDownloading = false;
    ArtWorkCollectionViewDelagate* customDelegate = nullptr;
    std::int64_t intCatagoryNo = 0;
    std::int64_t intNumberOfCells = 0;
    // This grid's own loads, by location.
    std::map<std::string, std::shared_ptr<net::ImageDownloadOperation>> dicOperations;
    net::ImageDownloader& sharedManager;

    // Stops this grid's loads and keeps it from starting new ones.
    void cancelRunningDownloads();
    // Lets the grid load again and reloads it.
    void resumeDownloading();
    void reachabilityChanged(const core::Notification& notification);

    using ui::CollectionView::cellForItem;
    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell, const ui::IndexPath& indexPath) override;
    void didEndDisplayingCell(ui::CollectionView&, ui::CollectionViewCell& cell, const ui::IndexPath&) override;
    void didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;

private:
    void setUp();
    // Loads the cell's picture (the spinner meanwhile), or says why it cannot be had.
    void loadPicture(ArtWorkCollectionViewCell& cell, const ui::IndexPath& indexPath);
    void dropOperations();

    net::ZVRInternetConnection& connection_;
    std::shared_ptr<core::ObserverToken> reachabilityObserver_;
};

}  // namespace pellix::accessories
