#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Clock.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/Window.hpp"
#include "projects/FeaturesCV.hpp"
#include "projects/LandingCV.hpp"
#include "projects/LoopVideoCellNib.hpp"
#include "projects/ProjectViewCell.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/projects/HomeTestSupport.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;

// Writes down the home entries the list asked for, by name.
struct HomeCalls : LandingCVDelegate {
    void openEditPhoto() override { calls.push_back("openEditPhoto"); }
    void openSmoothenSkin() override { calls.push_back("openSmoothenSkin"); }
    void openWhitenTeeth() override { calls.push_back("openWhitenTeeth"); }
    void applyAccessories() override { calls.push_back("applyAccessories"); }
    void openAestheticFilters() override { calls.push_back("openAestheticFilters"); }
    void openReshapeFace() override { calls.push_back("openReshapeFace"); }
    void openFaceMakeup() override { calls.push_back("openFaceMakeup"); }
    std::vector<std::string> calls;
};

// Deletes as the home screen does: the project from the store, its item from the grid, and the
// My Projects row with the last one.
struct DeletingHome : test::GridEvents {
    // The grid position is looked up while store and grid still agree, because removing the
    // project shifts the numbers behind it. A project with no item in the grid is still removed
    // from the store. The row is hidden only once the store is empty.
    void deleteProjectNo(long projectNo) override {
        test::GridEvents::deleteProjectNo(projectNo);
        ProjectCollectionView& grid = landing->getProjectsCV();
        const auto item = grid.indexPathForProject(projectNo);
        ASSERT_TRUE(ProjectManager::shared().removeProjectAtIndex(projectNo).value());
        if (item) grid.deleteItemAtIndex(*item);
        if (ProjectManager::shared().projects().empty()) landing->hideMyProjectsPanel();
    }
    // Not owned. homeList sets it, and it is valid only as long as the list that homeList
    // returned, so no deletion may be reported after that.
    LandingCV* landing = nullptr;
};

class LandingCVTest : public test::HomeFixture {
protected:
    // Tall enough to show every row.
    LandingCVTest() : window_(ui::test::makeWindow(375, 1100)) {}
    // Runs before the base fixture empties the project store, so the application no longer holds
    // this window when the projects go.
    ~LandingCVTest() override { ui::Application::shared().removeWindow(window_.get()); }

    // The list as the home screen sets it up: the stored projects in the grid, the row shown
    // when there are any.
    std::shared_ptr<LandingCV> homeList() {
        // The models are fetched at this moment: a test that wants projects in the grid from the
        // start must create them before calling this. Without any, the list starts with five rows;
        // with some, it has six.
        auto list = LandingCV::create(window_->bounds());
        list->landingCVDelegate = home_;
        ProjectCollectionViewConfigurer configurer;
        configurer.arrDataSource = fetchedModels();
        list->getProjectsCV().setConfigurer(configurer);
        list->getProjectsCV().projectColViewDelegate = grid_;
        grid_->landing = list.get();
        if (!configurer.arrDataSource.empty()) list->showMyProjectsPanel();
        window_->addSubview(list);
        window_->layoutIfNeeded();
        core::RunLoop::runUntilIdle();
        return list;
    }
    // The count is asserted first, so the loop never reads past the expected heights. A failed
    // assertion leaves only this helper, and the calling test goes on.
    static void expectRowHeights(LandingCV& list, const std::vector<double>& expected) {
        list.layoutIfNeeded();
        ASSERT_EQ(list.numberOfItems(0), static_cast<int>(expected.size()));
        for (int item = 0; item < list.numberOfItems(0); ++item) {
            const auto frame = list.layoutAttributesForItem({0, item})->frame();
            EXPECT_NEAR(frame.size.height, expected[static_cast<std::size_t>(item)], 1e-9) << "row " << item;
            EXPECT_EQ(frame.size.width, 375);
        }
    }

    // Declared before the window and the delegates, so it is destroyed after them.
    core::ScopedManualClock clock_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<HomeCalls> home_ = std::make_shared<HomeCalls>();
    std::shared_ptr<DeletingHome> grid_ = std::make_shared<DeletingHome>();
};

TEST_F(LandingCVTest, TheFirstProjectAddsTheMyProjectsRowAtIndexFour) {
    auto list = homeList();
    expectRowHeights(*list, {375, 0, 230, 0, 0});
    // The tiles are row 2. The gap after the 375 point video row and the gap after the empty row 1
    // put them at 375 + 18 + 18 = 411.
    const auto tiles = list->layoutAttributesForItem({0, 2})->frame();
    EXPECT_NEAR(tiles.origin.y, 375 + 18 + 18, 1e-9) << "each empty row adds one gap";

    // As the home screen does once the new project's picture is set.
    auto project = createProject({30, 60, 90});
    // The item goes into the grid before the row is shown, because the row takes its height from
    // the grid's cells.
    list->getProjectsCV().insertItem(CollectionViewCellModel::forProject(*project), {0, 0});
    list->showMyProjectsPanel();
    core::RunLoop::runFor(1);
    // The new row takes index 4 and pushes the last empty row to 5. One project needs 141 points.
    expectRowHeights(*list, {375, 0, 230, 0, 141, 0});
    EXPECT_EQ(list->panelsToBeLoaded()[4], list->myProjectsPanel());

    list->showMyProjectsPanel();
    core::RunLoop::runFor(1);
    EXPECT_EQ(list->numberOfItems(0), 6) << "showing again adds nothing";

    // Three more make four projects, which need a second line of cells: the row grows by 120, from
    // 141 to 261. Showing the panel again is what brings the height up to date, though the row
    // already exists.
    for (int n = 0; n < 3; ++n)
        list->getProjectsCV().insertItem(CollectionViewCellModel::forProject(*createProject({1, 2, 3})), {0, 0});
    list->showMyProjectsPanel();
    core::RunLoop::runFor(1);
    expectRowHeights(*list, {375, 0, 230, 0, 261, 0});
}

TEST_F(LandingCVTest, TheHomeBodyShowsTheVideoTheTilesAndTheProjects) {
    // The last of the four colours, for n = 3, is 120, 120, 100. Those are the values looked for
    // in the grid's first cell below, which proves that the newest project comes first.
    for (int n = 0; n < 4; ++n) createProject({40.0 * n, 120, 220 - 40.0 * n});
    auto list = homeList();
    core::RunLoop::runFor(1.5);
    window_->layoutIfNeeded();
    // At scale 1 a pixel is a point, so layout frames can be used directly as pixel positions.
    auto frame = ui::Compositor::render(*window_, 1, true);
    ASSERT_TRUE(frame);
    const cv::Mat& pixels = frame->mat();
    // The video row is not blank, the tiles row shows the makeup tile's colours, and the grid's
    // first cell shows the newest project's thumbnail.
    const cv::Scalar video = cv::mean(pixels(cv::Rect(0, 0, 375, 375)));
    EXPECT_GT(video[0] + video[1] + video[2], 150);
    const auto tile = list->layoutAttributesForItem({0, 2})->frame();
    // Samples 10 points inside the first tile's left edge at 20, and 52 down, half of the tile's
    // height of 104. Channel 2 is red in OpenCV's usual order.
    const cv::Vec4b tileMiddle = pixels.at<cv::Vec4b>(int(tile.minY() + 52), 20 + 10);
    EXPECT_GT(tileMiddle[2], 150) << "the makeup tile is warm";
    const auto grid = list->layoutAttributesForItem({0, 4})->frame();
    const cv::Vec4b cell = pixels.at<cv::Vec4b>(int(grid.minY() + 52), 20 + 47);
    EXPECT_NEAR(cell[0], 120, 3);
    EXPECT_NEAR(cell[1], 120, 3);
    EXPECT_NEAR(cell[2], 100, 3);
    // Must stay last: it moves the frame away, and pixels is only a reference into it.
    ASSERT_TRUE(img::Image::make(std::move(*frame))->writePNG(test::outputPath("home_body.png")));
}

TEST_F(LandingCVTest, TheMyProjectsRowIsAsHighAsTheGridItHolds) {
    createProject({30, 60, 90});
    auto list = homeList();
    // The grid shows four projects while the store lists one: the row must fit the grid's cells.
    for (int n = 0; n < 3; ++n) list->getProjectsCV().insertItem(std::make_shared<CollectionViewCellModel>(), {0, 0});
    list->showMyProjectsPanel();
    core::RunLoop::runFor(1);
    // Four cells in the grid give 261. A height worked out from the store's single project would
    // be 141 and cut off the second line.
    expectRowHeights(*list, {375, 0, 230, 0, 261, 0});
}

TEST_F(LandingCVTest, DeletingTheLastProjectRemovesItsRowItsFilesAndItsItem) {
    auto project = createProject({30, 60, 90});
    // The paths are copied now, since the project object is let go before the files are checked.
    const std::vector<fs::path> files = {project->originalImagePath(), project->thumbImagePath()};
    for (const auto& file : files) ASSERT_TRUE(fs::exists(file)) << file;
    auto list = homeList();
    ASSERT_EQ(list->numberOfItems(0), 6);
    auto& grid = list->getProjectsCV();
    auto cell = std::dynamic_pointer_cast<ui::CollectionViewCell>(grid.cellForItem(ui::IndexPath{0, 0}));
    ASSERT_TRUE(cell);
    // Drops the test's own reference, so that it can't keep the project alive through the
    // deletion.
    project.reset();

    // The grid reports the deletion to the delegate, which removes the project from the store,
    // takes its item out and starts hiding the row. The checks up to the next run of the loop show
    // that data and files are gone at once; only the row waits for its animation.
    grid.deleteProject(dynamic_cast<ProjectViewCell&>(*cell));
    EXPECT_EQ(grid_->deletions, std::vector<long>{0});
    EXPECT_TRUE(grid.arrDataSource().empty());
    for (const auto& file : files) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(ProjectManager::shared().projects().empty());

    // After a tenth of a second the fading row still counts as the sixth. After the further second
    // it is gone, and the list must rest at the top.
    core::RunLoop::runFor(0.1);
    EXPECT_EQ(list->numberOfItems(0), 6) << "the row fades out first";
    core::RunLoop::runFor(1);
    EXPECT_EQ(list->numberOfItems(0), 5);
    EXPECT_EQ(list->contentOffset().y, 0);
    list->hideMyProjectsPanel();
    core::RunLoop::runFor(1);
    EXPECT_EQ(list->numberOfItems(0), 5) << "a second hide does nothing";
}

TEST_F(LandingCVTest, EveryEntryTurnsIntoItsOneCallOnTheHomeScreen) {
    auto list = homeList();
    // Comparing the whole list of calls shows that each type leads to exactly one, with nothing
    // extra. The models carry no icon, so the route depends on the type alone. Calling
    // featureSelected directly also covers reshapeFace, for which there is no tile.
    const std::vector<std::pair<FeatureType, std::string>> routes = {
        {FeatureType::editPhoto, "openEditPhoto"},           {FeatureType::smoothenSkin, "openSmoothenSkin"},
        {FeatureType::whitenTeeth, "openWhitenTeeth"},       {FeatureType::applyAccessories, "applyAccessories"},
        {FeatureType::aestheticFilters, "openAestheticFilters"}, {FeatureType::reshapeFace, "openReshapeFace"},
        {FeatureType::makeup, "openFaceMakeup"},
    };
    for (const auto& [type, call] : routes) {
        home_->calls.clear();
        list->featureSelected(FeatureModel{type, nullptr});
        EXPECT_EQ(home_->calls, std::vector<std::string>{call});
    }

    // The rows report through the list: the first tile and the video row's button.
    home_->calls.clear();
    // Goes through the real rows this time. The casts are to references, so a different order of
    // panels throws instead of passing unnoticed. The first tile is makeup, hence openFaceMakeup
    // before openEditPhoto.
    auto& features = dynamic_cast<FeaturesNib&>(*list->panelsToBeLoaded()[2]).featuresCV();
    features.didSelectItem(features, {0, 0});
    dynamic_cast<LoopVideoCellNib&>(*list->panelsToBeLoaded()[0]).editPhotoPressed();
    EXPECT_EQ(home_->calls, (std::vector<std::string>{"openFaceMakeup", "openEditPhoto"}));
}

TEST_F(LandingCVTest, PullingDownStretchesTheVideoRowAndLettingGoRestoresIt) {
    auto list = homeList();
    auto& video = dynamic_cast<LoopVideoCellNib&>(*list->panelsToBeLoaded()[0]);
    list->setContentOffset({0, -100});
    // Pulling down by 100 makes the 375 point row 475 high, a factor of about 1.267. Scaling about
    // the middle adds 50 at either end, and the shift of -50 puts all the growth on top, so the
    // lower edge stays put. The container inside is widened by the same factor, which keeps the
    // video's proportions.
    const double s = (100.0 + 375) / 375;
    const core::Affine expected = core::Affine::scale(1, s).concat(core::Affine::translation(0, -50));
    EXPECT_EQ(video.transform(), expected);
    EXPECT_EQ(video.loopVideoContainer().transform(), core::Affine::scale(s, 1));
    // Any ordinary scroll offset must bring the row back to its plain shape, or the stretch would
    // stay while the list moves.
    list->setContentOffset({0, 40});
    EXPECT_TRUE(video.transform().isIdentity());
}

TEST_F(LandingCVTest, BringingTheGridIntoViewScrollsByTheWidthsShareWhenTheRowIsOutOfSight) {
    createProject({30, 60, 90});
    auto list = homeList();
    // With only 300 points showing, the projects row is out of sight: it starts at 411 + 230 + 18
    // + 18 = 677. The expected offset of 157 belongs to the width of 375.
    list->setFrame({{0, 0}, {375, 300}});
    window_->layoutIfNeeded();
    ASSERT_EQ(list->numberOfItems(0), 6);
    list->makeProjectCVVisible();
    EXPECT_NEAR(list->contentOffset().y, 157, 1e-9);
}

TEST_F(LandingCVTest, TheVideoPlaysWhenAskedAndRewindsWhenStopped) {
    auto list = homeList();
    auto& video = dynamic_cast<LoopVideoCellNib&>(*list->panelsToBeLoaded()[0]);
    const auto player = video.loopVideoPlayer().playerView();
    // Both pointers are used without a check further down, so the test stops here if the clip gave
    // no player.
    ASSERT_TRUE(player && player->qPlayer());
    list->playVideo();
    core::RunLoop::runFor(5);
    EXPECT_TRUE(player->playerIsPlaying()) << "the clip loops";
    // Stopping also goes back to time 0, so the next playVideo starts from the beginning.
    list->stopVideo();
    EXPECT_FALSE(player->playerIsPlaying());
    EXPECT_EQ(player->qPlayer()->currentTime(), 0);
}

TEST(FeaturesCVTest, FiveTilesAndTheAdCellInRowsOfThreeAtWidth375) {
    auto tiles = FeaturesCV::create({{0, 0}, {375, 230}});
    tiles->layoutIfNeeded();
    ASSERT_EQ(tiles->numberOfItems(0), 6);
    EXPECT_TRUE(tiles->nativeAdExists());
    const auto first = tiles->layoutAttributesForItem({0, 0})->frame();
    EXPECT_NEAR(first.size.width, 94, 1e-9);
    EXPECT_NEAR(first.size.height, 104, 1e-9);
    EXPECT_NEAR(first.origin.x, 20, 1e-9);
    // Items 0 and 2 share a line and item 3 begins the next, which makes three to a line. Two
    // lines of 104 with a gap of 20 take 228 points, within the 230 given to the tiles.
    EXPECT_EQ(tiles->layoutAttributesForItem({0, 2})->frame().origin.y, first.origin.y);
    EXPECT_NEAR(tiles->layoutAttributesForItem({0, 3})->frame().origin.y, first.maxY() + 20, 1e-9);
    EXPECT_TRUE(std::dynamic_pointer_cast<FeaturesCVCell>(tiles->cellForItem(ui::IndexPath{0, 0})));
    EXPECT_FALSE(std::dynamic_pointer_cast<FeaturesCVCell>(tiles->cellForItem(ui::IndexPath{0, 5})))
        << "the last item is the ad cell";
}

struct ChosenTiles : FeaturesNibDelegate {
    void featureSelected(const FeatureModel& model) override { chosen.push_back(model.type); }
    std::vector<FeatureType> chosen;
};

TEST(FeaturesCVTest, TilesReportTheirKindAndTheAdCellReportsNothing) {
    auto tiles = FeaturesCV::create({{0, 0}, {375, 230}});
    tiles->layoutIfNeeded();
    auto listener = std::make_shared<ChosenTiles>();
    tiles->featureCVDelegate = listener;
    // Selects every item by a direct call, without touches. Six selections must give five reports
    // in tile order; item 5, the ad cell, has no feature to report and must neither add an entry
    // nor index past the models.
    for (int item = 0; item < 6; ++item) tiles->didSelectItem(*tiles, {0, item});
    EXPECT_EQ(listener->chosen, (std::vector<FeatureType>{FeatureType::makeup, FeatureType::smoothenSkin,
                                                          FeatureType::whitenTeeth, FeatureType::applyAccessories,
                                                          FeatureType::aestheticFilters}));
    for (const auto& model : tiles->featureModels()) EXPECT_TRUE(model.icon);
}

}  // namespace
}  // namespace pellix
