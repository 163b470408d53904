/*
 * Drives the project grid in a 375 by 667 window and checks its layout, the events it reports, the
 * pictures its cells read and the ads it may load. Models go in through a configurer; taps and
 * button presses come out through the delegate, recorded in events_. A project is reported by its
 * place in the store, which can differ from its place in the grid. Pictures are read off the main
 * thread, so that work has to settle before a cell's picture is looked at. Projects are listed
 * newest first, the reverse of the order of creation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/ImageHelpers.hpp"
#include "platform/net/ImageDownloader.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/Window.hpp"
#include "projects/ProjectAdCell.hpp"
#include "projects/ProjectViewCell.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "services/AdvertiseIDs.hpp"
#include "tests/projects/HomeTestSupport.hpp"
#include "tests/support/HeldQueue.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/ScopedScreenScale.hpp"
#include "tests/platform/net/PictureServer.hpp"
#include "tests/services/ScriptedAdProvider.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;

class ProjectGridTest : public test::HomeFixture {
protected:
    ProjectGridTest() : window_(ui::test::makeWindow(375, 667)) {}
    // The application is shared by all tests, so the window has to leave it before the fixture
    // lets go of its pointer.
    ~ProjectGridTest() override { ui::Application::shared().removeWindow(window_.get()); }

    // A grid filling the window, showing the models.
    std::shared_ptr<ProjectCollectionView> showGrid(std::vector<CellModelPtr> models, double cornerRadius = 10) {
        auto grid = ProjectCollectionView::create({{0, 0}, {375, 667}});
        // The delegate and the data are set before the grid joins the window, so the layout pass
        // at the end makes cells that are complete when the grid is returned, apart from pictures
        // still being read.
        grid->projectColViewDelegate = events_;
        ProjectCollectionViewConfigurer configurer;
        configurer.cellCornerRadius = cornerRadius;
        configurer.cellBorderWidth = 3;
        configurer.arrDataSource = std::move(models);
        grid->setConfigurer(configurer);
        window_->addSubview(grid);
        window_->layoutIfNeeded();
        return grid;
    }
    static std::shared_ptr<ProjectViewCell> cellAt(ProjectCollectionView& grid, int item) {
        return std::dynamic_pointer_cast<ProjectViewCell>(grid.cellForItem(ui::IndexPath{0, item}));
    }
    // Item frames are in the grid's own coordinates, while the finger touches the window, hence
    // the conversion with a null target. The touch goes through the window like a user's, so a
    // view lying over the grid would catch it unless its interaction is off. The run loop is then
    // drained for selections reported late.
    void tapItem(ProjectCollectionView& grid, int item) {
        const auto frame = grid.layoutAttributesForItem({0, item})->frame();
        ui::test::Finger(*window_).tap(grid.convertPointTo({frame.midX(), frame.midY()}, nullptr));
        core::RunLoop::runUntilIdle();
    }
    static std::vector<std::string> shownGuids(const ProjectCollectionView& grid) {
        std::vector<std::string> guids;
        for (const auto& model : grid.arrDataSource()) guids.push_back(model->projectGuid);
        return guids;
    }

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<test::GridEvents> events_ = std::make_shared<test::GridEvents>();
};

TEST_F(ProjectGridTest, CellsComeInThreeColumnsSizedFromTheWidth) {
    std::vector<CellModelPtr> models;
    for (int n = 0; n < 6; ++n) models.push_back(std::make_shared<CollectionViewCellModel>());
    for (double width : {375.0, 320.0}) {
        SCOPED_TRACE(width);
        auto grid = showGrid(models);
        // The grid starts at 375 wide and is then resized, so the pass at 320 also proves that the
        // layout follows a change of frame. There k is 0.853, which makes a cell 80.2 by 88.7 with
        // a left margin of 17.1.
        grid->setFrame({{0, 0}, {width, 667}});
        grid->layoutIfNeeded();
        const double k = width / 375;
        const auto first = grid->layoutAttributesForItem({0, 0})->frame();
        const auto second = grid->layoutAttributesForItem({0, 1})->frame();
        const auto fourth = grid->layoutAttributesForItem({0, 3})->frame();
        EXPECT_NEAR(first.size.width, 94 * k, 1e-9);
        EXPECT_NEAR(first.size.height, 104 * k, 1e-9);
        EXPECT_NEAR(first.origin.x, 20 * k, 1e-9);
        // Three cells of 94, two gaps of 25 and 20 at either side make 372 of the 375 points, so a
        // gap may come out wider than 25; hence a lower bound.
        EXPECT_GE(second.origin.x - first.maxX(), 25 * k) << "three across, at least the spacing apart";
        EXPECT_NEAR(fourth.origin.x, first.origin.x, 1e-9) << "the fourth starts a new row";
        EXPECT_NEAR(fourth.origin.y - first.maxY(), 16 * k, 1e-9);
        grid->removeFromSuperview();
    }
}

TEST_F(ProjectGridTest, SelectingAProjectReportsItsPlaceInTheStoreAndItsThumbnail) {
    for (int n = 0; n < 3; ++n) createProject({40.0 * n, 100, 200});
    const auto stored = ProjectManager::shared().projects();
    auto grid = showGrid(fetchedModels());
    // This view lies above the grid at y 30. With its interaction off, taps fall through to the
    // grid, and its only part is to be the coordinate system in which the selected rectangle is
    // reported.
    auto container = std::make_shared<ui::View>(core::Rect2D{{0, 30}, {375, 600}});
    container->setUserInteractionEnabled(false);
    window_->addSubview(container);
    events_->container = container.get();

    tapItem(*grid, 1);
    ASSERT_EQ(events_->selections.size(), 1u);
    const auto& chosen = events_->selections.front();
    EXPECT_EQ(chosen.projectNo, 1);
    EXPECT_EQ(chosen.model->projectGuid, guidOf(*stored[1]));
    // The cell may still be pressed (shrunk about its centre) when the tap is reported.
    const auto item = grid->layoutAttributesForItem({0, 1})->frame();
    EXPECT_NEAR(chosen.rect.midX(), item.midX(), 1e-9);
    EXPECT_NEAR(chosen.rect.midY(), item.midY() - 30, 1e-9) << "in the container's coordinates";
    // Shrinking about the centre leaves the middle exact, but the size may be off by up to 6 per
    // cent, which is 5.6 points of 94.
    EXPECT_NEAR(chosen.rect.size.width, item.size.width, item.size.width * 0.06);
}

TEST_F(ProjectGridTest, AStaleGridStillAddressesTheProjectItShows) {
    for (int n = 0; n < 3; ++n) createProject({40.0 * n, 100, 200});
    auto grid = showGrid(fetchedModels());
    const std::string secondShown = grid->arrDataSource()[1]->projectGuid;
    // A project the grid was never told of goes first in the store.
    createProject({1, 2, 3});

    tapItem(*grid, 1);
    ASSERT_EQ(events_->selections.size(), 1u);
    // The store now holds new, third, second, first and the grid still shows third, second, first.
    // Its item 1 is therefore place 2 in the store, and that place must be reported, not the
    // item's index.
    EXPECT_EQ(events_->selections[0].projectNo, 2);
    EXPECT_EQ(guidOf(*ProjectManager::shared().projects()[2]), secondShown);
    // The way back uses the same match: place 2 leads to item 1, while place 0 has no cell and
    // gives an empty result.
    EXPECT_EQ(grid->indexPathForProject(2), (ui::IndexPath{0, 1}));
    EXPECT_FALSE(grid->indexPathForProject(0)) << "the grid does not show the newest project";

    cellAt(*grid, 1)->deleteButton().sendActions(ui::controlTouchUpInside);
    EXPECT_EQ(events_->deletions, std::vector<long>{2});

    // A project gone from the store is neither opened nor deleted through its stale cell.
    ASSERT_TRUE(ProjectManager::shared().removeProjectAtIndex(2).value());
    // The cell is still on screen, but its guid is no longer in the store, so both counts stay at
    // 1. Place 2 now belongs to the oldest project, which a number remembered from before would
    // have hit.
    tapItem(*grid, 1);
    cellAt(*grid, 1)->deleteButton().sendActions(ui::controlTouchUpInside);
    EXPECT_EQ(events_->selections.size(), 1u);
    EXPECT_EQ(events_->deletions.size(), 1u);
}

// A project that kept only its original (the app ended before its edit was saved) shows the
// original; only a project whose pictures cannot be read at all shows the placeholder.
TEST_F(ProjectGridTest, AMissingOrCorruptThumbnailShowsTheOriginalOrElseThePlaceholder) {
    auto intact = createProject({0, 200, 0});
    auto missing = createProject({0, 0, 200});
    auto corrupt = createProject({200, 0, 0});
    auto bare = createProject({90, 90, 90});
    fs::remove(missing->thumbImagePath());
    // The file still exists and begins like a PNG, so this covers a failed decode, as opposed to
    // the absent file above.
    std::ofstream(corrupt->thumbImagePath(), std::ios::trunc) << "\x89PNG but nothing after";
    fs::remove(bare->thumbImagePath());
    fs::remove(bare->originalImagePath());
    auto grid = showGrid(fetchedModels());
    // The pictures are read off the main thread; the cells show them once they have come.
    test::settlePictureWrites();
    // Without a picture this gives black, which matches none of the expected colours, so a cell
    // left empty fails the comparison and does not crash the test.
    const auto colourOf = [&](int item) {
        const auto shown = cellAt(*grid, item)->imgViewThumbneil().image();
        if (!shown) return cv::Vec3b{};
        const auto pixel = shown->pixels()->mat().at<cv::Vec4b>(5, 5);
        return cv::Vec3b{pixel[0], pixel[1], pixel[2]};
    };
    // Newest first: bare, corrupt, missing, intact.
    EXPECT_TRUE(cellAt(*grid, 0)->showsPlaceholder());
    EXPECT_TRUE(cellAt(*grid, 0)->imgViewThumbneil().backgroundColor()) << "the placeholder is visible";
    const std::vector<std::pair<int, cv::Vec3b>> shown = {{1, {200, 0, 0}}, {2, {0, 0, 200}}, {3, {0, 200, 0}}};
    for (const auto& [item, colour] : shown) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(cellAt(*grid, item)->showsPlaceholder());
        EXPECT_EQ(colourOf(item), colour);
    }
    EXPECT_EQ(ProjectManager::shared().projects().size(), 4u);
    EXPECT_TRUE(intact->thumbImage());
}

// A cell reads its thumbnail at no more than the largest an edit's save makes, whatever the file
// holds (one another program or an earlier run left), so that memory follows that size.
TEST_F(ProjectGridTest, ACellReadsItsThumbnailAtNoMoreThanTheLargestAnEditsSaveMakes) {
    auto project = createProject({0, 200, 0});
    // Replaces the saved thumbnail by one 64 times as wide as high. Reduced to the largest side it
    // must keep that shape: with a largest side of 1536 the height is 24.
    ASSERT_TRUE(test::solidPicture(4096, 64, {0, 200, 0})->writePNG(project->thumbImagePath()));
    auto models = fetchedModels();
    ASSERT_EQ(models.size(), 1u);
    img::ImagePtr shown;
    models[0]->fetchPicture([&](img::ImagePtr picture) { shown = std::move(picture); });
    test::settleGridPictures();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelWidth(), static_cast<int>(ThumbnailMaker::largestSide()));
    EXPECT_EQ(shown->pixelHeight(), static_cast<int>(ThumbnailMaker::largestSide()) / 64);
}

// Memory refused while a cell's picture is read (a tight `ulimit -v`) leaves the cell as it is and
// is said on the console; the app goes on. The thumbnail's header states 3071 x 3071 pixels: read
// for the largest thumbnail at scale 3 (1536), its sums take 150 MB, far more than the limit leaves.
TEST_F(ProjectGridTest, MemoryRefusedWhileACellsPictureIsReadLeavesTheCellAsItIs) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers map their own memory, which a limit on the address space breaks";
#endif
    // This style runs the test anew in a fresh process for the child, so the lines from here to
    // EXPECT_EXIT are executed there too, and the limit on memory never touches the process that
    // runs the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::ScopedScreenScale scale(3);
    const auto model = std::make_shared<CollectionViewCellModel>();
    model->projectGuid = "0123ABCD-0000-4000-8000-000000000001";
    model->cellImagePath = (core::Paths::documents() / (model->projectGuid + "_thumb.png")).string();
    test::writeBytes(model->cellImagePath, test::pngClaiming(3071, 3071));
    // The child's exit code carries the verdict: 2 when the limit could not be set, 1 when a check
    // failed, 0 when the console line appeared, the callback was not called and the model kept no
    // picture. The 32 << 20 passed for the limit is 32 MiB, against the 150 MB the read would
    // need.
    EXPECT_EXIT(
        {
            core::ConsoleCapture console;
            test::settleGridPictures();  // the reading queue's thread is there before the limit
            if (!test::limitAddressSpaceTo(32 << 20)) std::_Exit(2);
            bool answered = false;
            model->fetchPicture([&](img::ImagePtr) { answered = true; });
            test::settleGridPictures();
            const bool said = console.contains("project " + model->projectGuid + " shows no picture: out of memory");
            std::fprintf(stderr, "%s\n", said ? "said" : "not said");
            std::_Exit(said && !answered && !model->cellThumbImage ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "said");
}

// Thumbnails are read off the main thread, and only for the cells in sight.
TEST_F(ProjectGridTest, ThumbnailsAreReadOnlyForTheCellsInSight) {
    for (int n = 0; n < 4; ++n) createProject({0, 60.0 * n, 0});
    auto models = fetchedModels();
    ASSERT_EQ(models.size(), 4u);
    for (const auto& model : models) EXPECT_FALSE(model->cellThumbImage) << "nothing read before a cell shows it";
    // Rows are 104 high and 16 apart at this width, so the second begins no higher than 120,
    // exactly where this grid ends. The fourth project is the one that falls there.
    auto grid = ProjectCollectionView::create({{0, 0}, {375, 120}});
    ProjectCollectionViewConfigurer configurer;
    configurer.arrDataSource = models;
    grid->setConfigurer(configurer);
    {
        // Work sent to the global queue waits while this object lives. Placeholders seen inside
        // the block prove that no cell read its file during layout; a read on the main thread
        // would already have filled them. Leaving the block lets the reads run.
        test::HeldQueue reads(core::DispatchQueue::global());
        window_->addSubview(grid);
        window_->layoutIfNeeded();
        for (int item = 0; item < 3; ++item) EXPECT_TRUE(cellAt(*grid, item)->showsPlaceholder()) << "read on the main thread";
    }
    test::settleGridPictures();
    for (int item = 0; item < 3; ++item) EXPECT_FALSE(cellAt(*grid, item)->showsPlaceholder()) << item;
    EXPECT_FALSE(models[3]->cellThumbImage) << "the second row is out of sight";
}

TEST_F(ProjectGridTest, InsertingAndDeletingAtTheFrontKeepTheOthersInOrder) {
    std::vector<CellModelPtr> models;
    for (const char* guid : {"a", "b", "c"}) {
        models.push_back(std::make_shared<CollectionViewCellModel>());
        models.back()->projectGuid = guid;
    }
    auto grid = showGrid(models);
    auto added = std::make_shared<CollectionViewCellModel>();
    added->projectGuid = "new";
    grid->insertItem(added, {0, 0});
    EXPECT_EQ(shownGuids(*grid), (std::vector<std::string>{"new", "a", "b", "c"}));
    EXPECT_EQ(grid->numberOfItems(0), 4);
    grid->deleteItemAtIndex({0, 0});
    // The removal is given a second of run loop time to finish before the order and the count are
    // read, whereas the insertion is checked at once.
    core::RunLoop::runFor(1);
    EXPECT_EQ(shownGuids(*grid), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(grid->numberOfItems(0), 3);
    grid->deleteItemAtIndex({0, 7});
    EXPECT_EQ(grid->numberOfItems(0), 3) << "an item that does not exist is left alone";
}

TEST_F(ProjectGridTest, ReloadingAnItemShowsItsProjectsCurrentThumbnail) {
    for (int n = 0; n < 3; ++n) createProject({50, 50, 50});
    auto grid = showGrid(fetchedModels());
    auto project = ProjectManager::shared().projects()[1];
    project->setThumbImage(test::solidPicture(120, 160, {0, 0, 255}));
    test::settlePictureWrites();

    grid->reloadAtIndex({0, 1});
    core::RunLoop::runUntilIdle();
    const auto shown = cellAt(*grid, 1)->imgViewThumbneil().image();
    ASSERT_TRUE(shown);
    // The picture is 120 wide and 160 high and the matrix takes row before column, so 80, 60 is
    // its middle. Channel 2 is red: the old grey would give 50 in both channels.
    const auto middle = shown->pixels()->mat().at<cv::Vec4b>(80, 60);
    EXPECT_EQ(middle[2], 255);
    EXPECT_EQ(middle[0], 0);
    EXPECT_EQ(grid->arrDataSource()[1]->cellThumbImage, shown);
}

TEST_F(ProjectGridTest, HidingACellIsAtOnceAndShowingFadesItsEffectViewIn) {
    createProject({10, 10, 10});
    auto grid = showGrid(fetchedModels());
    auto cell = cellAt(*grid, 0);
    grid->hideCell(true, {0, 0});
    EXPECT_TRUE(cell->isHidden());
    EXPECT_TRUE(cell->imgViewThumbneil().isHidden());
    EXPECT_EQ(cell->effectView().alpha(), 0);
    grid->hideCell(false, {0, 0});
    EXPECT_FALSE(cell->isHidden());
    EXPECT_EQ(cell->effectView().alpha(), 1) << "the model value is set at once";
    // The layer's value is already final while an animation runs on top of it, so alpha cannot
    // show the fade; only the presence of an animation key does.
    EXPECT_TRUE(cell->effectView().layer().animationKeys().size() > 0) << "and shown over 0.3 s";
}

// An inspiration cell shows its title and turns its spinner until the picture at its address
// comes; a cell reused for another picture meanwhile never shows the one it waited for before.
TEST_F(ProjectGridTest, AnInspirationCellWaitsForItsOwnPictureWithItsSpinnerTurning) {
    test::TempRoot pictures;
    const cv::Scalar first{200, 40, 40}, second{40, 200, 40};
    ASSERT_TRUE(test::solidPicture(60, 60, first)->writePNG(pictures.path() / "first.png"));
    ASSERT_TRUE(test::solidPicture(60, 60, second)->writePNG(pictures.path() / "second.png"));
    test::PictureServer server(pictures.path());
    // The fault is set before the grid asks, so the first picture hangs on the server until
    // releaseStalled, and the cell is sure to be reused while it waits.
    server.setFault("first.png", test::PictureServer::Fault::stall);
    const auto inspiration = [&](const std::string& file, const std::string& title) {
        auto model = std::make_shared<CollectionViewCellModel>();
        model->cellImagePath = server.baseURL() + file;
        model->strUserFullName = title;
        model->projectType = 1;
        return std::vector<CellModelPtr>{model};
    };
    auto grid = ProjectCollectionView::create({{0, 0}, {375, 667}});
    ProjectCollectionViewConfigurer configurer;
    configurer.type = 1;
    configurer.arrDataSource = inspiration("first.png", "Ada");
    grid->setConfigurer(configurer);
    window_->addSubview(grid);
    window_->layoutIfNeeded();
    const auto cell = cellAt(*grid, 0);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isActivityIndicatorShown()) << "the picture is on its way";
    EXPECT_EQ(cell->lblTitle().text(), "Ada");
    ASSERT_TRUE(cell->viewWithTag(10001));
    {
        // Seen over the thumbnail's opaque placeholder: the cell drawn with its spinner differs from
        // the cell drawn without.
        const auto turning = ui::Compositor::render(*cell, 1);
        cell->hideActivityIndicator();
        const auto still = ui::Compositor::render(*cell, 1);
        // Put back, since the wait for the second picture below ends when the spinner is gone and
        // could otherwise end too early.
        cell->showActivityIndicator();
        ASSERT_TRUE(turning && still);
        EXPECT_GT(cv::norm(turning->mat(), still->mat(), cv::NORM_INF), 20) << "the spinner shows over the placeholder";
    }
    // The request has to reach the server before the cell is reused; otherwise the first transfer
    // might never have started and there would be no late picture to reject.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return server.requests("first.png") > 0; }, 30));

    // The grid shows another picture in the same cell while the first is still coming.
    configurer.arrDataSource = inspiration("second.png", "Grace");
    grid->setConfigurer(configurer);
    window_->layoutIfNeeded();
    ASSERT_EQ(cellAt(*grid, 0), cell) << "the cell is reused";
    EXPECT_EQ(cell->lblTitle().text(), "Grace");
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return !cell->isActivityIndicatorShown(); }, 30));
    ASSERT_TRUE(cell->imgViewThumbneil().image());
    const auto shownColour = [&] { return cell->imgViewThumbneil().image()->pixels()->mat().at<cv::Vec4b>(30, 30); };
    EXPECT_EQ(shownColour()[1], 200) << "its own picture";

    // A second interest in the first picture shares its transfer and hears when it has come.
    bool firstCame = false;
    net::ImageDownloadOptions options;
    options.retryFailed = true;
    // The cell gives no sign when it drops a late picture, so the test needs its own. The request
    // for the same address joins the transfer already under way, and this callback marks the
    // moment when the first picture has arrived.
    const auto interest = net::ImageDownloader::shared().loadImage(
        server.baseURL() + "first.png", screenLongestSidePixels(), options, {}, [&](const net::ImageDownloadResult& result) { firstCame = result.image != nullptr; });
    server.releaseStalled();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return firstCame; }, 30));
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(shownColour()[1], 200) << "the picture it waited for before never shows";
    EXPECT_FALSE(cell->isActivityIndicatorShown());
    // The window outlives the server, which belongs to this test's body, so the grid leaves first.
    grid->removeFromSuperview();
}

TEST_F(ProjectGridTest, CellsTakeNoBorderAndTheirCornersAfterLayout) {
    createProject({10, 10, 10});
    // Asks for a radius of 5: the configurer keeps that number, while the cell's layer takes the
    // constant of its class.
    auto grid = showGrid(fetchedModels(), 5);
    auto cell = cellAt(*grid, 0);
    EXPECT_EQ(cell->imgViewThumbneil().layer().borderWidth(), 0) << "the configurer's border is not taken";
    EXPECT_EQ(cell->layer().cornerRadius(), ProjectViewCell::layoutCornerRadius);
    EXPECT_EQ(grid->configurer().cellCornerRadius, 5);
}

TEST_F(ProjectGridTest, ATapOnAnEmptyGridAsksForANewProject) {
    auto grid = showGrid({});
    ui::test::Finger(*window_).tap({100, 100});
    EXPECT_EQ(events_->createRequests, 1);
    EXPECT_TRUE(events_->selections.empty());
}

TEST_F(ProjectGridTest, TenThousandProjectsMakeCellsOnlyForWhatIsInSight) {
    std::vector<CellModelPtr> models;
    for (int n = 0; n < 10000; ++n) {
        models.push_back(std::make_shared<CollectionViewCellModel>());
        models.back()->projectGuid = std::to_string(n);
    }
    auto grid = showGrid(models);
    // A row and its gap take 120 points, so at most 7 rows, or 21 cells, can touch a height of
    // 667; 40 leaves room for spare ones but would catch cells made by the thousand.
    EXPECT_LT(grid->visibleCells().size(), 40u);
    // Jumps to the end in one step. Item 9999 is 3333 * 3, so it stands alone in the last row.
    grid->setContentOffset({0, grid->maximumContentOffset().y});
    window_->layoutIfNeeded();
    EXPECT_LT(grid->visibleCells().size(), 40u);
    EXPECT_TRUE(grid->cellForItem(ui::IndexPath{0, 9999})) << "the last project is reached";
}

// With the remote configuration's answers neither the ad cell nor the ad footer loads, whatever
// the connection does: the items stay the projects, one to one, and nothing is asked of the ad layer.
TEST_F(ProjectGridTest, TheConfigurationSwitchesNoNativeAdOnSoTheItemsStayTheProjects) {
    createProject({10, 10, 10});
    createProject({20, 20, 20});
    auto provider = std::make_shared<test::ScriptedAdProvider>();
    // A copy with only the provider and the connection replaced: the ad types still come from the
    // configuration's answers, and these are what the test is about.
    auto sources = ProjectGridAdSources::shared();
    sources.provider = provider;
    sources.isConnected = [] { return true; };
    auto grid = showGrid(fetchedModels());
    grid->nativeAdSources = sources;
    grid->registerRechabilityNotification();
    grid->loadNativeAd();
    core::NotificationCenter::defaultCenter().post(net::kReachabilityChangedNotification);
    core::RunLoop::runUntilIdle();
    window_->layoutIfNeeded();
    EXPECT_TRUE(provider->loads.empty());
    ASSERT_TRUE(grid->nativeAds());
    EXPECT_EQ(grid->nativeAds()->nativeAdTypeForCell(), NativeAdType::none);
    EXPECT_EQ(grid->nativeAds()->nativeAdTypeForFooter(), NativeAdType::none);
    EXPECT_FALSE(grid->nativeAds()->adCellLoaded());
    EXPECT_FALSE(grid->nativeAds()->adFooterLoaded());
    // An ad cell would take an item of its own, so the count must be that of the projects and each
    // cell must hold the very model at its index.
    ASSERT_EQ(grid->numberOfItemsInSection(*grid, 0), 2);
    for (int item = 0; item < 2; ++item) EXPECT_EQ(cellAt(*grid, item)->cellModel, grid->arrDataSource()[item]);
    EXPECT_EQ(grid->contentSize().height, grid->collectionViewLayout()->collectionViewContentSize().height)
        << "no footer beneath the projects";
}

TEST_F(ProjectGridTest, ASwitchedOnPlacementLoadsItsAdAndTriesAgainWhenTheConnectionComesBack) {
    auto provider = std::make_shared<test::ScriptedAdProvider>();
    bool connected = false;
    auto grid = showGrid({});
    // Only the cell placement is on. The connection is read through a reference, so a later change
    // of connected reaches the grid without setting the sources again.
    grid->nativeAdSources =
        ProjectGridAdSources{[] { return NativeAdType::primary; }, [] { return NativeAdType::none; },
                             [&] { return connected; }, provider};
    const auto reachabilityChanged = [&](bool up) {
        // The flag changes before the notification goes out, because the grid asks for the
        // connection while handling it.
        connected = up;
        core::NotificationCenter::defaultCenter().post(net::kReachabilityChangedNotification);
        core::RunLoop::runUntilIdle();
    };
    grid->registerRechabilityNotification();
    grid->loadNativeAd();
    const std::string unit = AdvertiseIDs::adNativeId();
    // The first request goes out although connected is still false: the check on the connection
    // applies to the retries, not to loadNativeAd.
    ASSERT_EQ(provider->pendingFor(unit), 1) << "the ad cell's ad is asked for, the footer's is not";
    ASSERT_TRUE(provider->answer(unit, false));
    EXPECT_FALSE(grid->nativeAds()->adCellLoaded());
    reachabilityChanged(false);
    EXPECT_EQ(provider->pendingFor(unit), 0) << "no connection, no new request";
    reachabilityChanged(true);
    ASSERT_EQ(provider->pendingFor(unit), 1) << "the connection came back";
    ASSERT_TRUE(provider->answer(unit, true));
    EXPECT_TRUE(grid->nativeAds()->adCellLoaded());
    EXPECT_FALSE(grid->nativeAds()->adFooterLoaded());
    // A connection reported as up asks only for what has not loaded, so one success ends the
    // retries.
    reachabilityChanged(true);
    EXPECT_EQ(provider->pendingFor(unit), 0) << "a loaded ad is not asked for again";
}

// The grid's ad cell and ad footer frame an ad view that stays hidden: their placements are off.
TEST_F(ProjectGridTest, TheAdCellAndFooterFrameAHiddenAdView) {
    auto grid = showGrid({});
    const auto cell = std::dynamic_pointer_cast<ProjectAdCell>(grid->dequeueReusableCell(ProjectAdCell::reuseIdentifier, {0, 0}));
    ASSERT_TRUE(cell) << "registered by the grid";
    cell->setFrame({{0, 0}, {94, 104}});
    ProjectFooterView footer({{0, 0}, {335, 80}});
    // Weak pointers, because the cell and the footer expose their inner views that way; both are
    // locked before use, and an expired one fails the assertion.
    struct Case {
        const char* name;
        std::weak_ptr<ui::View> container;
        std::weak_ptr<NativeAdView> adView;
        double cornerRadius;
    };
    for (const Case& c : {Case{"cell", cell->viewAdContainer, cell->adView, 4}, Case{"footer", footer.viewAdContainer, footer.adView, 6}}) {
        SCOPED_TRACE(c.name);
        const auto container = c.container.lock();
        const auto adView = c.adView.lock();
        ASSERT_TRUE(container && adView);
        EXPECT_EQ(container->layer().borderWidth(), 1);
        EXPECT_EQ(container->layer().borderColor(), ui::Color::black().withAlpha(0.1));
        EXPECT_EQ(container->layer().cornerRadius(), c.cornerRadius);
        EXPECT_TRUE(container->clipsToBounds());
        EXPECT_EQ(adView->superview(), container.get());
        EXPECT_TRUE(adView->isHidden());
    }
}

// The second network's loader says why a load failed, in the error's own words, and a success
// changes nothing on screen.
TEST_F(ProjectGridTest, TheSecondNetworksLoaderLogsAFailureAndIgnoresASuccess) {
    auto provider = std::make_shared<test::ScriptedAdProvider>();
    auto grid = showGrid({});
    grid->nativeAdSources = ProjectGridAdSources{[] { return NativeAdType::none; }, [] { return NativeAdType::none; },
                                                 [] { return true; }, provider};
    const auto before = ui::Compositor::render(*grid, 1);
    core::ConsoleCapture console;
    grid->loadPartnerNativeAd("partner-grid");
    ASSERT_TRUE(provider->answer("partner-grid", false));
    EXPECT_EQ(console.lines(), std::vector<std::string>{"no fill"});
    grid->loadPartnerNativeAd("partner-grid");
    ASSERT_TRUE(provider->answer("partner-grid", true));
    EXPECT_EQ(console.lines().size(), 1u);
    ASSERT_TRUE(grid->nativeAds()->partnerNativeAd());
    EXPECT_EQ(grid->nativeAds()->partnerNativeAd()->mediaCachePolicy(), ads::PartnerNativeAd::MediaCachePolicy::all);
    EXPECT_TRUE(grid->nativeAds()->partnerNativeAd()->isAdValid());
    // A pending layout could keep a change out of the second picture, so it is done first. A
    // largest difference of 0 then means that not a single pixel changed.
    window_->layoutIfNeeded();
    const auto after = ui::Compositor::render(*grid, 1);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(cv::norm(before->mat(), after->mat(), cv::NORM_INF), 0);
}

}  // namespace
}  // namespace pellix
