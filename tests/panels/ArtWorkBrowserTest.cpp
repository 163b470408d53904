// The artwork browser against a content server and a database served over HTTP by the test: pages
// and tabs per pack, which grid loads, swipes and tab presses, choosing a picture, no connection,
// pictures that fail and a click that loads them again, and pack folders that would lead elsewhere.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "content/AccessoryFirebaseDatamanager.hpp"
#include "foundation/LoadingHud.hpp"
#include "foundation/RetryShowing.hpp"
#include "panels/ArtWorkCollectionViewCell.hpp"
#include "panels/ZVRArtWorkViewController.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/host/PointerInput.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/NavigationController.hpp"
#include "tests/platform/cloud/JsonDocumentServer.hpp"
#include "tests/platform/net/PictureServer.hpp"
#include "tests/editor/EditorTestSupport.hpp"
#include "tests/support/OneColourPng.hpp"
#include "tests/support/PngChunk.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::test {
namespace {

using accessories::ArtWorkCollectionViewCell;
using accessories::ZVRArtWorkCollectionView;
using accessories::ZVRArtWorkViewController;
using cloud::DatabaseValue;

std::filesystem::path serverTree() {
    const auto file = core::Bundle::path("content/database.json");
    return file ? file->parent_path() / "server" : std::filesystem::path();
}

DatabaseValue pack(const char* folder, const char* title, int index, int items) {
    return {{"folder", folder}, {"title", title}, {"index", index}, {"items", items}};
}

struct Chosen : accessories::ZVRArtWorkViewControllerDelegate {
    std::vector<img::ImagePtr> pictures;
    int closes = 0;
    std::function<bool()> screenStillShown;
    std::vector<bool> shownWhenCalled;
    void selectedArtworkWithImage(img::ImagePtr image) override {
        pictures.push_back(image);
        if (screenStillShown) shownWhenCalled.push_back(screenStillShown());
    }
    void actionBeforeDismiss() override { ++closes; }
};

class ArtWorkBrowser : public ::testing::Test {
protected:
    core::ScopedManualClock clock;
    TempRoot root;
    core::ConsoleCapture console;
    PictureServer contentServer{serverTree()};
    JsonDocumentServer databaseServer{DatabaseValue{
        {"Accessories", DatabaseValue::array({pack("crowns", "Crowns", 1, 6), pack("hearts", "Hearts", 2, 8),
                                              pack("sunglasses", "Sunglasses", 0, 6), pack("party", "Party", 3, 6)})}}};
    cloud::Database database = cloud::Database::forURL(databaseServer.url()).value();
    AccessoryFirebaseDatamanager locations{
        database, ContentServer{contentServer.baseURL(), cloud::LocationAllowList({contentServer.baseURL()})}};
    net::ImageDownloader downloader{[this] {
        net::ImageDownloaderSettings settings;
        settings.diskFolder = [folder = root.path() / "images"] { return folder; };
        return settings;
    }()};
    bool online = true;
    net::ZVRInternetConnection connection{[this] { return online; }};
    std::vector<std::pair<std::string, int>> alerts;
    std::shared_ptr<ui::Window> window = ui::test::makeWindow(390, 844);
    std::shared_ptr<ui::ViewController> editor = std::make_shared<ui::ViewController>();
    std::shared_ptr<Chosen> chosen = std::make_shared<Chosen>();
    std::shared_ptr<ZVRArtWorkViewController> browser;
    host::PointerInput pointer{*window};

    void SetUp() override {
        ASSERT_FALSE(serverTree().empty()) << "the generated content tree is missing";
        database.setRefreshInterval(0);
        connection.setAlertPresenter([this](const std::string& text, int type) { alerts.emplace_back(text, type); });
        window->setRootViewController(editor);
        window->makeKeyAndVisible();
        // The locations' reads answer before the browser asks for any.
        bool answered = false;
        database.reference().child("accessoriesDirURL").getData([&](auto, auto) { answered = true; });
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return answered; }));
    }
    void TearDown() override { LoadingHud::sharedEXT()->hideEXTWithAnimated(false); }

    // Presents the browser over the editor, as the editing screen does.
    void open(std::optional<std::string> promo = std::nullopt) {
        browser = ZVRArtWorkViewController::artWorkController({database, &downloader, &connection, &locations});
        browser->customDelegate = chosen;
        browser->categoryPromo = std::move(promo);
        editor->present(browser, false);
        settleUntil([&] { return !browser->arrPacks.empty(); });
    }
    // Runs the main queue and the clock until the condition holds (worker threads answer in
    // their own time); false when it never does.
    bool settleUntil(const std::function<bool()>& done, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            core::RunLoop::runFor(0.05);
            window->layoutIfNeeded();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // A click at a point of the window, as the desktop host passes the mouse on.
    void click(core::Point2D at) {
        pointer.press(at, core::Clock::current().now());
        pointer.release(at, core::Clock::current().now());
    }

    ZVRArtWorkCollectionView& grid(std::size_t pack) { return *browser->arrViews.at(pack); }
    std::vector<std::shared_ptr<ArtWorkCollectionViewCell>> cells(std::size_t pack) {
        std::vector<std::shared_ptr<ArtWorkCollectionViewCell>> out;
        for (const auto& cell : grid(pack).visibleCells()) out.push_back(std::static_pointer_cast<ArtWorkCollectionViewCell>(cell));
        return out;
    }
    bool allLoaded(std::size_t pack) {
        const auto shown = cells(pack);
        return !shown.empty() && std::all_of(shown.begin(), shown.end(), [](const auto& c) { return c->imgView->image() != nullptr; });
    }
    std::vector<std::string> tabTitles() const {
        std::vector<std::string> out;
        for (const ui::Button* tab : browser->tabToolBar->tabs()) out.push_back(*tab->title(ui::controlStateNormal));
        return out;
    }
    int selectedTab() const { return browser->tabToolBar->currentToolIndex; }
    img::Bitmap serverPicture(const std::string& pack, int n) {
        return img::Image::load(serverTree() / "Accessories" / pack / (std::to_string(n) + ".png")).value()->uprightBitmap();
    }
    void writeScreen(const std::string& name) {
        window->layoutIfNeeded();
        if (auto frame = ui::Compositor::render(*window, 2))
            (void)img::Image::make(std::move(*frame), 2)->writePNG(outputPath(name));
    }
};

TEST_F(ArtWorkBrowser, PagesAndTabsFollowThePacksIndexAndOnlyTheSelectedPackLoads) {
    open();
    EXPECT_EQ(tabTitles(), (std::vector<std::string>{"Sunglasses", "Crowns", "Hearts", "Party"}));
    ASSERT_EQ(browser->arrViews.size(), 4u);
    EXPECT_EQ(selectedTab(), 0);
    EXPECT_TRUE(grid(0).startDownloading);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_FALSE(grid(i).startDownloading) << i;
    const double page = browser->scViewArtworksContainer->frame().width();
    EXPECT_EQ(grid(2).frame().minX(), 2 * page);
    EXPECT_EQ(browser->scViewArtworksContainer->contentSize().width, 4 * page);

    ASSERT_TRUE(settleUntil([&] { return allLoaded(0); })) << "the first pack's pictures";
    const auto first = cells(0).front();
    EXPECT_FALSE(first->indicator().isAnimating());
    EXPECT_EQ(contentServer.requests("Accessories/crowns/0.png"), 0) << "other packs wait for their turn";
    writeScreen("panels_artwork_browser.png");

    // A swipe to the next page moves the tab and lets that page's grid load.
    ui::test::Finger(*window).drag({300, 400}, {60, 410}, 6);
    ASSERT_TRUE(settleUntil([&] { return allLoaded(1); }));
    EXPECT_EQ(browser->scViewArtworksContainer->contentOffset().x, page);
    EXPECT_EQ(selectedTab(), 1);
    EXPECT_EQ(browser->iSelectedCategory, 1);
    EXPECT_FALSE(grid(0).startDownloading);
    EXPECT_TRUE(grid(1).startDownloading);

    // A tab press scrolls to its page without the scroll moving the selection on the way.
    ui::test::Finger(*window).tap(centreInWindow(*browser->tabToolBar->tab(3)));
    ASSERT_TRUE(settleUntil([&] { return allLoaded(3); }));
    EXPECT_EQ(browser->scViewArtworksContainer->contentOffset().x, 3 * page);
    EXPECT_EQ(selectedTab(), 3);
    EXPECT_EQ(browser->iSelectedCategory, 3);
    EXPECT_FALSE(grid(1).startDownloading);
}

TEST_F(ArtWorkBrowser, ChoosingAPictureHandsTheFullPictureOverOnceTheScreenHasGone) {
    open();
    ASSERT_TRUE(settleUntil([&] { return allLoaded(0); }));
    chosen->screenStillShown = [this] { return editor->presentedViewController() != nullptr; };
    ui::test::Finger(*window).tap(centreInWindow(*grid(0).cellForItem({0, 3})));
    ASSERT_TRUE(settleUntil([&] { return !chosen->pictures.empty(); }));
    EXPECT_EQ(chosen->shownWhenCalled, std::vector<bool>{false});
    const img::Bitmap expected = serverPicture("sunglasses", 3);
    EXPECT_EQ(cv::norm(chosen->pictures[0]->uprightBitmap().mat(), expected.mat(), cv::NORM_INF), 0);
    EXPECT_FALSE(LoadingHud::sharedEXT()->isShown()) << "already in the cache: no progress shown";
}

TEST_F(ArtWorkBrowser, InsideANavigationStackTheDelegateHearsAtOnceAndTheScreenStays) {
    browser = ZVRArtWorkViewController::artWorkController({database, &downloader, &connection, &locations});
    browser->customDelegate = chosen;
    auto navigation = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    window->setRootViewController(navigation);
    navigation->pushViewController(browser, false);
    ASSERT_TRUE(settleUntil([&] { return !browser->arrPacks.empty(); }));
    EXPECT_TRUE(browser->btnClose->transform().angle() > 1.5) << "the close button turned a quarter";
    // Picture 5 of the first pack, not in any cache yet: the progress shows until it arrives.
    browser->artworkSelected(5, 0);
    EXPECT_TRUE(LoadingHud::sharedEXT()->isShown());
    EXPECT_EQ(LoadingHud::sharedEXT()->label().text(), "Downloading...");
    ASSERT_TRUE(settleUntil([&] { return !chosen->pictures.empty(); }));
    EXPECT_EQ(navigation->topViewController(), browser.get());
    EXPECT_TRUE(settleUntil([] { return !LoadingHud::sharedEXT()->isShown(); })) << "the progress goes with the answer";
}

TEST_F(ArtWorkBrowser, ThePromotedPackOpensWithoutAnimationAndAnUnknownTitleOpensTheFirst) {
    open("Hearts");
    EXPECT_EQ(selectedTab(), 2);
    EXPECT_EQ(browser->scViewArtworksContainer->contentOffset().x, 2 * browser->scViewArtworksContainer->frame().width());
    EXPECT_TRUE(grid(2).startDownloading);
    editor->dismiss(false);
    ASSERT_TRUE(settleUntil([&] { return editor->presentedViewController() == nullptr; }));
    open("No such pack");
    EXPECT_EQ(selectedTab(), 0);
    EXPECT_EQ(browser->scViewArtworksContainer->contentOffset().x, 0);
}

TEST_F(ArtWorkBrowser, TheBrowserShownTurnsToTheCategoryOfALaterPromotion) {
    open("Crowns");
    ASSERT_EQ(selectedTab(), 1);
    const double page = browser->scViewArtworksContainer->frame().width();
    struct Case {
        std::optional<std::string> category;
        int pack;
    } cases[] = {{"Party", 3}, {"Sunglasses", 0}, {"Hearts", 2}, {"No such pack", 0}, {"Crowns", 1}, {std::nullopt, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category.value_or("(none)"));
        browser->showCategory(c.category);
        EXPECT_TRUE(settleUntil([&] { return browser->scViewArtworksContainer->contentOffset().x == c.pack * page; }));
        EXPECT_EQ(selectedTab(), c.pack);
        EXPECT_EQ(browser->iSelectedCategory, c.pack);
        EXPECT_EQ(browser->scViewArtworksContainer->contentOffset().x, c.pack * page);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(grid(std::size_t(i)).startDownloading, i == c.pack) << "only the shown pack loads";
    }
    EXPECT_EQ(editor->presentedViewController(), browser) << "the same screen all along";
}

TEST_F(ArtWorkBrowser, WithoutPacksItSaysNoInternetUntilTheyArrive) {
    // A database whose document is not there yet, read again every second.
    const auto document = root.path() / "database.json";
    cloud::Database later(std::make_shared<cloud::DocumentFileSource>(document));
    later.setRefreshInterval(1);
    browser = ZVRArtWorkViewController::artWorkController({later, &downloader, &connection, &locations});
    editor->present(browser, false);
    // A read asked after the browser's is answered after it: by then the browser has heard nothing.
    bool answered = false;
    later.reference().child("Accessories").getData([&](auto, auto) { answered = true; });
    ASSERT_TRUE(settleUntil([&] { return answered; }));
    ASSERT_TRUE(browser->arrViews.empty());
    std::vector<std::string> texts;
    for (const auto& page : browser->scViewArtworksContainer->subviews())
        for (const auto& view : page->subviews())
            if (auto* label = dynamic_cast<ui::Label*>(view.get())) texts.push_back(label->text());
    EXPECT_EQ(texts, (std::vector<std::string>{"No Internet.", "Please check your network connection."}));
    EXPECT_TRUE(tabTitles().empty());
    writeScreen("panels_artwork_browser_offline.png");

    std::ofstream(document) << DatabaseValue{{"Accessories", DatabaseValue::array({pack("hearts", "Hearts", 0, 8),
                                                                                  pack("empty", "Nothing yet", 1, 0)})}}
                                   .dump();
    ASSERT_TRUE(settleUntil([&] { return browser->arrViews.size() == 2; }));
    EXPECT_EQ(tabTitles(), (std::vector<std::string>{"Hearts", "Nothing yet"}));
    EXPECT_EQ(grid(1).numberOfItems(0), 0) << "an empty pack has an empty page and its tab";
    EXPECT_TRUE(settleUntil([&] { return allLoaded(0); }));
}

TEST_F(ArtWorkBrowser, AFailedPictureSaysSoAndLoadsWhenTheNetworkComesBack) {
    contentServer.setFault("Accessories/sunglasses/1.png", PictureServer::Fault::notFound);
    open();
    const auto failed = [&] { return grid(0).cellForItem({0, 1}); };
    ASSERT_TRUE(settleUntil([&] {
        auto cell = std::static_pointer_cast<ArtWorkCollectionViewCell>(failed());
        return cell && cell->isShowingLoadFailure();
    }));
    EXPECT_FALSE(std::static_pointer_cast<ArtWorkCollectionViewCell>(failed())->indicator().isAnimating()) << "no endless spinner";

    // Choosing it fails too: the browser says so and stays.
    browser->artworkSelected(1, 0);
    ASSERT_TRUE(settleUntil([&] { return !alerts.empty(); }));
    EXPECT_EQ(alerts.front(), (std::pair<std::string, int>{"No Internet Connection", 0}));
    EXPECT_EQ(editor->presentedViewController(), browser);
    EXPECT_TRUE(chosen->pictures.empty());

    // The connection goes and comes back: the first pack's grid loads again.
    contentServer.setFault("Accessories/sunglasses/1.png", PictureServer::Fault::none);
    online = false;
    connection.recheck();
    online = true;
    connection.recheck();
    ASSERT_TRUE(settleUntil([&] {
        auto cell = std::static_pointer_cast<ArtWorkCollectionViewCell>(failed());
        return cell && cell->imgView->image() != nullptr;
    }));
    // The content locations are read again with every change of the connection; let them finish.
    bool answered = false;
    database.reference().child("accessoriesDirURL").getData([&](auto, auto) { answered = true; });
    ASSERT_TRUE(settleUntil([&] { return answered; }));
}

// A picture that failed says why in a sentence, the details on the console. A click on it asks the
// server again and never chooses it: its spinner turns until the answer comes, and a moment at
// least, so that a failure coming straight back is seen to have been tried.
TEST_F(ArtWorkBrowser, AClickOnAFailedPictureLoadsItAgainAndNeverChoosesIt) {
    const std::string path = "Accessories/sunglasses/1.png";
    contentServer.setFault(path, PictureServer::Fault::notFound);
    open();
    const auto cell = [&] { return std::static_pointer_cast<ArtWorkCollectionViewCell>(grid(0).cellForItem({0, 1})); };
    ASSERT_TRUE(settleUntil([&] { return cell() && cell()->isShowingLoadFailure(); }));
    EXPECT_EQ(cell()->loadFailureText(), "It is not on the server.\nTap to retry");
    const auto failuresSaid = [&] { return console.count(path + " answered HTTP 404"); };
    const int said = failuresSaid();
    const int asked = contentServer.requests(path);
    EXPECT_GE(said, 1) << "the details go to the console";
    writeScreen("panels_artwork_failed_picture.png");

    click(centreInWindow(*cell()));
    EXPECT_TRUE(cell()->indicator().isAnimating()) << "the cell shows it is trying";
    EXPECT_FALSE(cell()->isShowingLoadFailure());
    EXPECT_FALSE(LoadingHud::sharedEXT()->isShown()) << "the click chose the picture";
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return failuresSaid() == said + 1; })) << "the server was not asked again";
    EXPECT_TRUE(cell()->indicator().isAnimating()) << "a failure straight back hides the try";
    core::RunLoop::runFor(RetryShowing::minimumSeconds);
    EXPECT_TRUE(cell()->isShowingLoadFailure());
    EXPECT_FALSE(cell()->indicator().isAnimating());
    EXPECT_EQ(contentServer.requests(path), asked + 1);

    // Held by the server, the try goes on past that moment, until the picture comes.
    contentServer.setFault(path, PictureServer::Fault::stall);
    click(centreInWindow(*cell()));
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return contentServer.requests(path) == asked + 2; }));
    core::RunLoop::runFor(2 * RetryShowing::minimumSeconds);
    EXPECT_TRUE(cell()->indicator().isAnimating());
    EXPECT_FALSE(cell()->isShowingLoadFailure());
    contentServer.releaseStalled();
    ASSERT_TRUE(settleUntil([&] { return cell()->imgView->image() != nullptr; }));
    EXPECT_FALSE(cell()->indicator().isAnimating());
    EXPECT_TRUE(chosen->pictures.empty()) << "a click on a failed picture placed it";
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(LoadingHud::sharedEXT()->isShown());
    EXPECT_EQ(editor->presentedViewController(), browser);
}

// A pack's picture far larger than any use of it (a whole PNG of 6000 x 6000 pixels) shows read at
// its cell's size, and chosen comes at a sticker's largest; a picture whose header states more than
// any picture may have says in its cell that the file is too large, and one whose pixels are
// garbled that it is damaged, each with the offer to try again.
TEST_F(ArtWorkBrowser, APictureShowsAtItsCellsSizeOrSaysInItsCellWhyItCannot) {
    const auto bytes = [](const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); };
    contentServer.setBody("Accessories/sunglasses/1.png", bytes(oneColourPng(6000, 6000)));
    contentServer.setBody("Accessories/sunglasses/2.png", bytes(pngClaiming(30000, 30000)));
    std::string garbled = bytes(img::Image::load(serverTree() / "Accessories/sunglasses/3.png").value()->encodePNG().value());
    const auto pixels = garbled.find("IDAT") + 16;
    for (std::size_t at = pixels; at < pixels + 8; ++at) garbled[at] = static_cast<char>(~garbled[at]);
    contentServer.setBody("Accessories/sunglasses/3.png", garbled);
    open();
    const auto cell = [&](int item) { return std::static_pointer_cast<ArtWorkCollectionViewCell>(grid(0).cellForItem({0, item})); };
    ASSERT_TRUE(settleUntil([&] {
        return cell(1) && cell(1)->imgView->image() && cell(2) && cell(2)->isShowingLoadFailure() && cell(3) &&
               cell(3)->isShowingLoadFailure();
    }));
    const double side = cell(1)->bounds().width() * ui::Screen::main().scale();
    EXPECT_EQ(cell(1)->imgView->image()->size(), (core::Size2D{side, side}));
    EXPECT_EQ(cell(2)->loadFailureText(), "The file on the server is too large.\nTap to retry");
    EXPECT_EQ(cell(3)->loadFailureText(), "The server sent a damaged file.\nTap to retry");
    EXPECT_TRUE(console.contains("sunglasses/2.png: the picture is 30,000 x 30,000 pixels")) << "the details go to the console";
    writeScreen("panels_artwork_pictures_too_large_or_damaged.png");

    click(centreInWindow(*cell(1)));
    ASSERT_TRUE(settleUntil([&] { return !chosen->pictures.empty(); }));
    EXPECT_EQ(chosen->pictures[0]->size(), (core::Size2D{2048, 2048}));
}

TEST_F(ArtWorkBrowser, SwitchingPacksStopsOnlyTheBrowsersOwnLoads) {
    // A load of the editor's own, held back by the server, while the user switches packs.
    contentServer.setFault("Accessories/party/5.png", PictureServer::Fault::stall);
    img::ImagePtr editorsPicture;
    auto operation = downloader.loadImage(contentServer.baseURL() + "Accessories/party/5.png",
                                          ZVRArtWorkViewController::stickerLongestSide, {}, nullptr,
                                          [&](const net::ImageDownloadResult& r) { editorsPicture = r.image; });
    open();
    browser->tabToolBar->selectDefaultTool(1);
    browser->tabToolBar->selectDefaultTool(2);
    contentServer.setFault("Accessories/party/5.png", PictureServer::Fault::none);
    contentServer.releaseStalled();
    ASSERT_TRUE(settleUntil([&] { return editorsPicture != nullptr; }));
    EXPECT_FALSE(operation->isCancelled());
}

// Their cells say the picture is not on the server and offer nothing a click could try: a click
// on one does nothing.
TEST_F(ArtWorkBrowser, PackFoldersThatWouldLeadElsewhereLoadNothing) {
    databaseServer.setDocument(DatabaseValue{{"Accessories", DatabaseValue::array({pack("../../etc", "Escape", 0, 4),
                                                                                   pack("/etc", "Absolute", 1, 2)})}});
    open();
    ASSERT_TRUE(settleUntil([&] {
        const auto shown = cells(0);
        return !shown.empty() && std::all_of(shown.begin(), shown.end(), [](const auto& c) { return c->isShowingLoadFailure(); });
    }));
    const auto blocked = std::static_pointer_cast<ArtWorkCollectionViewCell>(grid(0).cellForItem({0, 0}));
    EXPECT_EQ(blocked->loadFailureText(), "It is not on the server.");
    EXPECT_TRUE(console.contains("picture 0 of pack 0 has no allowed location"));
    click(centreInWindow(*blocked));
    EXPECT_TRUE(blocked->isShowingLoadFailure());
    EXPECT_FALSE(blocked->indicator().isAnimating());
    // Answered as they are asked, with no load begun that could answer later.
    browser->artworkSelected(0, 0);
    browser->artworkSelected(0, 1);
    EXPECT_TRUE(chosen->pictures.empty());
    EXPECT_FALSE(LoadingHud::sharedEXT()->isShown());
    EXPECT_EQ(downloader.runningTransfers(), 0) << "nothing was asked of any server";
}

TEST_F(ArtWorkBrowser, TheCloseButtonTellsTheDelegateAndEndsWithoutAPicture) {
    open();
    ui::test::Finger(*window).tap(centreInWindow(*browser->btnClose));
    ASSERT_TRUE(settleUntil([&] { return editor->presentedViewController() == nullptr; }));
    EXPECT_EQ(chosen->closes, 1);
    EXPECT_TRUE(chosen->pictures.empty());
    EXPECT_EQ(editor->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace pellix::test
