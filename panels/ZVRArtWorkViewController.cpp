/*
 * Shows accessory packs as side-by-side pages of picture grids and passes the tapped picture to
 * the delegate. Fetched packs land in arrPacks, and loadArtWorks rebuilds first the pages and then
 * the tabs from it, so a pack has the same index in arrPacks, arrViews and the tabs.
 * iSelectedCategory is the pack whose grid may download; tab presses and drags both move it,
 * stopping the old grid before starting the new one. ignoreScrollviewDidScroll keeps scrolling
 * begun by a tab from being read as a drag. A shared_ptr must own the object before its views
 * load.
 */
#include "panels/ZVRArtWorkViewController.hpp"

#include <cmath>
#include <numbers>

#include "foundation/LoadingHud.hpp"
#include "foundation/SpaceChecker.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix::accessories {
namespace {

constexpr double topBarHeight = 64, statusBarHeight = 20, tabBarHeight = 44;

// The fallback weight counts only when the named font cannot be had; the size is kept either way.
ui::Font quicksand(const char* name, double size, ui::FontWeight fallback) {
    return ui::Font::named(name, size).value_or(ui::Font::systemFont(size, fallback));
}

// Tests the prefix alone, so http and https locations both count as remote. artworkSelected uses
// this to choose what a failed load does.
bool isRemote(const std::string& location) { return location.rfind("http", 0) == 0; }

}  // namespace

std::shared_ptr<ZVRArtWorkViewController> ZVRArtWorkViewController::artWorkController(ArtWorkSources sources) {
    // One layout serves phones and tablets; the grids count a tablet's columns themselves.
    return std::make_shared<ZVRArtWorkViewController>(std::move(sources));
}

ZVRArtWorkViewController::ZVRArtWorkViewController(ArtWorkSources sources) : sources_(std::move(sources)) {}

ZVRArtWorkViewController::~ZVRArtWorkViewController() {
    // A grid kept alive elsewhere asks this screen nothing more.
    for (const auto& grid : arrViews) {
        // The grid holds this screen as a raw pointer, so a grid that outlives it must have the
        // pointer cleared here.
        grid->customDelegate = nullptr;
        grid->cancelRunningDownloads();
    }
}

// A downloader given in the sources is borrowed, not owned. The grids keep a reference to it, so
// it has to outlive them as well as this screen.
net::ImageDownloader& ZVRArtWorkViewController::downloader() const {
    return sources_.downloader ? *sources_.downloader : net::ImageDownloader::shared();
}

net::ZVRInternetConnection& ZVRArtWorkViewController::connection() const {
    return sources_.connection ? *sources_.connection : net::ZVRInternetConnection::sharedInstance();
}

const AccessoryFirebaseDatamanager& ZVRArtWorkViewController::locations() const {
    return sources_.locations ? *sources_.locations : AccessoryFirebaseDatamanager::shared();
}

AccessoriesDataFetcher& ZVRArtWorkViewController::dataFetcher() {
    // Made on first use and then kept, so later calls reach the same fetcher and the default
    // database is looked up only if one is needed.
    if (!dataFetcher_) dataFetcher_ = std::make_unique<AccessoriesDataFetcher>(sources_.database.value_or(cloud::Database::database()));
    return *dataFetcher_;
}

void ZVRArtWorkViewController::loadView() {
    const core::Rect2D screen = ui::Screen::main().bounds();
    const double w = screen.width(), h = screen.height();
    auto root = std::make_shared<ui::View>(screen);
    root->setBackgroundColor(ui::Color::white());
    setView(root);

    viewTopBar = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {w, topBarHeight}});
    viewTopBar->setBackgroundColor(ui::Color::gray(0.97));
    root->addSubview(viewTopBar);
    // 64 - 20 leaves 44 points below the status bar. The close button is a 44-point square ending
    // at x = 52, clear of the title, which starts at 60 and keeps the same margin on the right.
    const double barContent = topBarHeight - statusBarHeight;
    lblTitle = std::make_shared<ui::Label>(core::Rect2D{{60, statusBarHeight}, {w - 120, barContent}}, "Accessories");
    lblTitle->setTextAlignment(ui::TextAlignment::center);
    lblTitle->setTextColor(ui::Color::gray(0.15));
    // The flexible top margin keeps the title at the bottom of the bar when viewDidLoad makes the
    // bar taller; the close button does the same.
    lblTitle->setAutoresizingMask(ui::autoresizingFlexibleTopMargin);
    viewTopBar->addSubview(lblTitle);
    btnClose = std::make_shared<ui::Button>(ui::ButtonType::custom, core::Rect2D{{8, statusBarHeight}, {barContent, barContent}});
    btnClose->setTitle("\u2715", ui::controlStateNormal);
    btnClose->setTitleColor(ui::Color::gray(0.2), ui::controlStateNormal);
    btnClose->titleLabel().setFont(ui::Font::systemFont(20));
    btnClose->setAutoresizingMask(ui::autoresizingFlexibleTopMargin);
    // The button belongs to this screen, so a strong pointer in its action would form a cycle and
    // keep both alive.
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    btnClose->addTarget(this, ui::controlTouchUpInside, [weak](ui::Control&, const ui::TouchEvent*) {
        if (auto self = std::static_pointer_cast<ZVRArtWorkViewController>(weak.lock())) self->btnClosePressed();
    });
    viewTopBar->addSubview(btnClose);

    scViewArtworksContainer =
        std::make_shared<ui::ScrollView>(core::Rect2D{{0, topBarHeight}, {w, h - topBarHeight - tabBarHeight}});
    root->addSubview(scViewArtworksContainer);
    viewArtCatagoryContainer = std::make_shared<ui::View>(core::Rect2D{{0, h - tabBarHeight}, {w, tabBarHeight}});
    viewArtCatagoryContainer->setBackgroundColor(ui::Color::gray(0.97));
    root->addSubview(viewArtCatagoryContainer);
}

void ZVRArtWorkViewController::viewDidLoad() {
    // The top bar grows by 44 and the tabs rise by 34, so the pages lose 78. On a screen 812 high
    // the pages go from 64..768 to 108..734, still meeting both bars. This comes before
    // loadArtWorks, which sizes the grids from the adjusted frames.
    if (SpaceChecker::hasNotch()) {
        const auto change = [](ui::View& view, double dy, double dh) {
            const core::Rect2D f = view.frame();
            view.setFrame({{f.minX(), f.minY() + dy}, {f.width(), f.height() + dh}});
        };
        change(*viewTopBar, 0, 44);
        change(*viewArtCatagoryContainer, -34, 0);
        change(*scViewArtworksContainer, 44, -78);
    }
    // arrPacks is normally still empty here, so this puts up the "No Internet." page until the
    // fetch below delivers packs.
    loadArtWorks();
    ignoreScrollviewDidScroll = false;
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Held weakly, so an answer that comes after the screen has gone is dropped. Each answer
    // replaces the whole list and rebuilds the pages from it.
    dataFetcher().fetchAccessoriesPack([weak](const std::vector<AccessoriesPack>& packs) {
        auto self = std::static_pointer_cast<ZVRArtWorkViewController>(weak.lock());
        if (!self) return;
        self->arrPacks = packs;
        self->loadArtWorks();
    });
    if (navigationController()) btnClose->setTransform(core::Affine::rotation(std::numbers::pi / 2));
}

void ZVRArtWorkViewController::viewWillAppear(bool) {
    lblTitle->setFont(quicksand("Quicksand-Bold", 18, ui::FontWeight::bold));
    for (const auto& grid : arrViews) grid->reloadData();
}

void ZVRArtWorkViewController::loadArtWorks() {
    ui::ScrollView& pages = *scViewArtworksContainer;
    const auto old = pages.subviews();
    for (const auto& view : old) view->removeFromSuperview();
    // The grids of an earlier list of packs go with their pages.
    arrViews.clear();
    // Only the pointer is dropped here; the page itself already left the scroll view with the
    // other subviews.
    noInternetPage_.reset();
    const double w = pages.frame().width(), h = pages.frame().height();
    double x = 0;
    for (std::size_t i = 0; i < arrPacks.size(); ++i) {
        auto grid = ZVRArtWorkCollectionView::initWithFrame({{x, 0}, {w, h}}, downloader(), connection());
        grid->customDelegate = this;
        grid->intCatagoryNo = static_cast<std::int64_t>(i);
        grid->intNumberOfCells = arrPacks[i].items;
        pages.addSubview(grid);
        // Every grid starts stopped. The one that gets selected is started by resumeDownloading,
        // so building many packs does not load all their pictures at once.
        grid->cancelRunningDownloads();
        arrViews.push_back(grid);
        // Pages lie edge to edge: three packs at width 375 start at 0, 375 and 750, and x ends at
        // 1125, the content width.
        x += grid->frame().width();
    }
    if (arrPacks.empty()) {
        addNoInternetPage();
        x = w;
    }
    const auto self = std::static_pointer_cast<ZVRArtWorkViewController>(shared_from_this());
    pages.setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    pages.setContentSize({x, h});
    pages.pagingEnabled = true;
    // Comes last because a tab selection that reaches tabToolPressed needs the grids in arrViews
    // and scrolls within the content size set above.
    setArtToolBar();
}

void ZVRArtWorkViewController::addNoInternetPage() {
    ui::ScrollView& pages = *scViewArtworksContainer;
    noInternetPage_ = std::make_shared<ui::View>(core::Rect2D{{0, 0}, pages.frame().size});
    // c is the top of the tab bar, and the two lines are placed around half of it. With c = 768
    // the title takes 344..364 and the detail 369..389, measured within the page.
    const double c = viewArtCatagoryContainer->frame().minY(), width = view().bounds().width();
    auto title = std::make_shared<ui::Label>(core::Rect2D{{0, c / 2 - 40}, {width, 20}}, "No Internet.");
    title->setFont(quicksand("Quicksand-Medium", 16, ui::FontWeight::medium));
    title->setTextColor(ui::Color::gray(1.0 / 3));
    auto detail = std::make_shared<ui::Label>(core::Rect2D{{0, c / 2 - 15}, {width, 20}}, "Please check your network connection.");
    detail->setFont(quicksand("Quicksand-Regular", 14, ui::FontWeight::regular));
    detail->setTextColor(ui::Color::gray(2.0 / 3));
    for (const auto& label : {title, detail}) {
        label->setTextAlignment(ui::TextAlignment::center);
        noInternetPage_->addSubview(label);
    }
    pages.addSubview(noInternetPage_);
}

// The search does not stop at a match, so for titles A, B, A and promotion A it gives 2. With no
// promotion, no match or no packs it gives 0.
int ZVRArtWorkViewController::promotedPack() const {
    int open = 0;
    for (std::size_t i = 0; i < arrPacks.size(); ++i)
        if (categoryPromo && arrPacks[i].title == *categoryPromo) open = static_cast<int>(i);
    return open;
}

void ZVRArtWorkViewController::showCategory(std::optional<std::string> category) {
    // Stored even when nothing is shown yet, and never cleared here, so later rebuilds of the tabs
    // open on this category too.
    categoryPromo = std::move(category);
    // Before its pages are built the browser opens on the category by itself.
    if (!isViewLoaded() || !tabToolBar) return;
    // While this is set, tabToolPressed jumps to the page instead of gliding through those
    // between.
    animateOff = true;
    tabToolBar->selectDefaultTool(promotedPack());
    animateOff = false;
}

void ZVRArtWorkViewController::setArtToolBar() {
    std::vector<std::string> titles;
    for (const auto& pack : arrPacks) titles.push_back(pack.title);
    // A rebuild replaces the whole toolbar, since its titles are given when it is made; the old
    // one must leave the container first.
    if (tabToolBar) {
        tabToolBar->removeAllSubViews();
        tabToolBar->removeFromSuperview();
    }
    tabToolBar = ZVRTabToolbar::initWithToolInfo<BriselTabToolbar>(std::move(titles));
    const core::Rect2D container = viewArtCatagoryContainer->bounds();
    tabToolBar->updateToolBarSize(container.width(), tabToolBar->frame().height());
    tabToolBar->setFrame(container);
    tabToolBar->setAutoresizingMask(ui::autoresizingFlexibleWidth);
    const auto self = std::static_pointer_cast<ZVRArtWorkViewController>(shared_from_this());
    tabToolBar->setCustomDelegate(std::static_pointer_cast<ZVRTabToolbarDelegate>(self));
    viewArtCatagoryContainer->addSubview(tabToolBar);
    animateOff = true;
    tabToolBar->selectDefaultTool(promotedPack());
    tabToolBar->setHidden(false);
    animateOff = false;
}

// Gives null for an index without a grid, as happens with no packs or when iSelectedCategory dates
// from a longer earlier list. Callers must check.
ZVRArtWorkCollectionView* ZVRArtWorkViewController::grid(std::int64_t pack) const {
    return pack >= 0 && static_cast<std::size_t>(pack) < arrViews.size() ? arrViews[pack].get() : nullptr;
}

void ZVRArtWorkViewController::tabToolPressed(int index) {
    // Stopping comes before starting because both may be the same grid: after a rebuild, index 0
    // can be pressed while iSelectedCategory is already 0, and the reverse order would leave that
    // grid stopped.
    if (auto* selected = grid(iSelectedCategory)) selected->cancelRunningDownloads();
    iSelectedCategory = index;
    if (auto* chosen = grid(index)) chosen->resumeDownloading();
    // An animated move from page 0 to page 3 passes pages 1 and 2; without this flag
    // scrollViewDidScroll would select each on the way. The next drag clears it.
    ignoreScrollviewDidScroll = true;
    scViewArtworksContainer->setContentOffset({scViewArtworksContainer->frame().width() * index, 0}, !animateOff);
}

void ZVRArtWorkViewController::scrollViewWillBeginDragging(ui::ScrollView&) { ignoreScrollviewDidScroll = false; }

void ZVRArtWorkViewController::scrollViewDidEndDragging(ui::ScrollView&) { ignoreScrollviewDidScroll = false; }

void ZVRArtWorkViewController::scrollViewDidScroll(ui::ScrollView&) {
    if (!ignoreScrollviewDidScroll) setProperTabBarItem();
}

void ZVRArtWorkViewController::setProperTabBarItem() {
    const double width = scViewArtworksContainer->frame().width();
    if (!(width > 0)) return;
    // Rounds to the nearest page: at width 375 an offset of 180 gives 0 and 200 gives 1. Pulling
    // past either end can give -1 or the pack count, which the next line rejects.
    const long page = std::lround(static_cast<float>(scViewArtworksContainer->contentOffset().x / width));
    if (page < 0 || static_cast<std::size_t>(page) >= arrPacks.size() || page == iSelectedCategory) return;
    // Does the work of tabToolPressed except for setting the offset, since the scroll view is
    // already moving there.
    tabToolBar->changeSelectionToDefaultTool(static_cast<int>(page));
    if (auto* selected = grid(iSelectedCategory)) selected->cancelRunningDownloads();
    iSelectedCategory = page;
    if (auto* chosen = grid(page)) chosen->resumeDownloading();
}

std::optional<std::string> ZVRArtWorkViewController::getArtworkImageURLofCategory(std::int64_t catagory, std::int64_t index) {
    // The range check comes first because the index is used directly on arrPacks below.
    if (catagory < 0 || static_cast<std::size_t>(catagory) >= arrPacks.size()) return std::nullopt;
    return arrPacks[catagory].resourcePathForAccessoriesIndex(index, locations());
}

core::Rect2D ZVRArtWorkViewController::getScrollViewContainerFrame() { return scViewArtworksContainer->frame(); }

void ZVRArtWorkViewController::artworkSelected(std::int64_t item, std::int64_t catagory) {
    const std::optional<std::string> location = getArtworkImageURLofCategory(catagory, item);
    if (!location) {
        core::log("ZVRArtWorkViewController:: picture " + std::to_string(item) + " of pack " + std::to_string(catagory) +
                  " has no allowed location");
        return;
    }
    net::ImageDownloader& loader = downloader();
    // The spinner appears only if the picture is in neither cache. The completion hides it in
    // every case, before checking that the screen still exists, so it cannot stay up after the
    // screen has gone.
    if (!loader.isInDiskCache(*location) && !loader.imageFromMemoryCache(*location, stickerLongestSide))
        LoadingHud::sharedEXT()->showEXTWithText("Downloading...", true, true);
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    loader.loadImage(*location, stickerLongestSide,
                     {.retryFailed = true, .continueInBackground = true, .highPriority = true}, nullptr,
                     [weak, remote = isRemote(*location)](const net::ImageDownloadResult& result) {
                         LoadingHud::sharedEXT()->hideEXTWithAnimated(true);
                         auto self = std::static_pointer_cast<ZVRArtWorkViewController>(weak.lock());
                         if (!self) return;
                         // A failed remote load shows an alert and leaves the browser open for
                         // another try; a failed local one closes it without a picture.
                         if (result.image)
                             self->dissmissViewWithArtworkImage(result.image);
                         else if (remote)
                             self->connection().showAlertMessage(net::ZVRInternetConnection::noInternetMessage, 0);
                         else
                             self->dissmissViewWithArtworkImage(nullptr);
                     });
}

void ZVRArtWorkViewController::dissmissViewWithArtworkImage(img::ImagePtr image, bool) {
    const auto delegate = customDelegate.lock();
    if (image && delegate) {
        // In a navigation stack the picture is handed over and this method returns without popping
        // the screen.
        if (navigationController()) {
            delegate->selectedArtworkWithImage(image);
            return;
        }
        // The delegate is captured weakly and locked again once the dismissal ends, as it may go
        // away meanwhile.
        dismiss(true, [weakDelegate = customDelegate, image] {
            if (auto d = weakDelegate.lock()) d->selectedArtworkWithImage(image);
        });
        return;
    }
    // Reached without a picture or without a living delegate: the screen just leaves, and nothing
    // is delivered.
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
    else
        dismiss(true);
}

bool ZVRArtWorkViewController::performKeyCommand(ui::KeyCommand command) {
    return ui::pressForEscape(command, btnClose.get());
}

void ZVRArtWorkViewController::btnClosePressed() {
    // Called before the dismissal starts, so the delegate can act while the browser is still up.
    if (auto delegate = customDelegate.lock()) delegate->actionBeforeDismiss();
    dissmissViewWithArtworkImage(nullptr);
}

}  // namespace pellix::accessories
