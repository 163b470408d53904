#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/AccessoriesDataFetcher.hpp"
#include "editor/ZVRTabToolbar.hpp"
#include "panels/ZVRArtWorkCollectionView.hpp"
#include "platform/image/PictureFitting.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix::accessories {

// Receives the picture the user chose in the artwork browser.
class ZVRArtWorkViewControllerDelegate {
public:
    virtual ~ZVRArtWorkViewControllerDelegate() = default;
    virtual void selectedArtworkWithImage(img::ImagePtr image) = 0;
    // The close button was pressed; the browser ends right after.
    virtual void actionBeforeDismiss() {}
};

// Where the browser reads its packs and pictures: the process's own database, image downloader,
// reachability service and content locations unless given others.
struct ArtWorkSources {
    std::optional<cloud::Database> database;
    net::ImageDownloader* downloader = nullptr;
    net::ZVRInternetConnection* connection = nullptr;
    const AccessoryFirebaseDatamanager* locations = nullptr;
};

// The screen on which the user chooses an accessory picture: one page per accessory pack in a
// horizontally paging scroll view, a tab of pack titles under it, each pack's pictures in a grid
// that loads them while its pack is selected. A tap fetches the full picture (from the cache or
// the content server) and hands it to the delegate. Without packs it shows "No Internet."; its
// pages are built again whenever the database's list of packs changes. Main thread only.
class ZVRArtWorkViewController : public ui::ViewController,
                                 public ZVRTabToolbarDelegate,
                                 public ArtWorkCollectionViewDelagate,
                                 public ui::ScrollViewDelegate {
public:
    static constexpr double gridSpacing = 20;
    // The longest side, in pixels, a chosen picture is read at: a sticker is drawn at most over
    // the whole of the largest picture a project keeps.
    static constexpr double stickerLongestSide = img::kPickedPictureLongestSide;

    // The screen of the interface description (its tablet layout on a tablet). The caller sets
    // the delegate and, optionally, the pack to open on, then presents or pushes it.
    static std::shared_ptr<ZVRArtWorkViewController> artWorkController(ArtWorkSources sources = {});
    explicit ZVRArtWorkViewController(ArtWorkSources sources);
    ~ZVRArtWorkViewController() override;

    std::shared_ptr<BriselTabToolbar> tabToolBar;
    bool ignoreScrollviewDidScroll = false;
    std::int64_t iSelectedCategory = 0;
    bool animateOff = false;
    std::weak_ptr<ZVRArtWorkViewControllerDelegate> customDelegate;
    std::shared_ptr<ui::View> viewArtCatagoryContainer;
    std::shared_ptr<ui::ScrollView> scViewArtworksContainer;
    std::shared_ptr<ui::Label> lblTitle;
    std::shared_ptr<ui::View> viewTopBar;
    std::shared_ptr<ui::Button> btnClose;
    std::optional<std::string> categoryPromo;
    std::vector<std::shared_ptr<ZVRArtWorkCollectionView>> arrViews;
    std::vector<AccessoriesPack> arrPacks;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Builds one page per pack (or the "No Internet." page) and the tabs, opened on the promoted
    // pack or the first.
    void loadArtWorks();
    void setArtToolBar();
    // Turns to the category's pack (the first when no pack has that title), as a promotion for
    // another category asks of the browser already shown.
    void showCategory(std::optional<std::string> category);
    // Ends the screen; a picture goes to the delegate (at once inside a navigation stack, else
    // once the screen has gone).
    void dissmissViewWithArtworkImage(img::ImagePtr image, bool colorable = false);
    void btnClosePressed();
    // Escape closes the screen as its close button does.
    bool performKeyCommand(ui::KeyCommand command) override;
    void setProperTabBarItem();
    AccessoriesDataFetcher& dataFetcher();

    void tabToolPressed(int index) override;
    void artworkSelected(std::int64_t item, std::int64_t catagory) override;
    std::optional<std::string> getArtworkImageURLofCategory(std::int64_t catagory, std::int64_t index) override;
    core::Rect2D getScrollViewContainerFrame() override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewDidEndDragging(ui::ScrollView&) override;

private:
    net::ImageDownloader& downloader() const;
    net::ZVRInternetConnection& connection() const;
    const AccessoryFirebaseDatamanager& locations() const;
    ZVRArtWorkCollectionView* grid(std::int64_t pack) const;
    // The last pack titled as `categoryPromo`, else the first.
    int promotedPack() const;
    void addNoInternetPage();

    ArtWorkSources sources_;
    std::unique_ptr<AccessoriesDataFetcher> dataFetcher_;
    std::shared_ptr<ui::View> noInternetPage_;
};

}  // namespace pellix::accessories
