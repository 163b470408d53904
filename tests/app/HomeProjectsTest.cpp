// The home screen's body as the app builds it: stored projects in the My Projects grid, reopened
// in the editor with the zoom and refreshed on the way back, damaged projects, deleting from the
// grid, and the tiles' routes.
#include "tests/app/AppShellFixture.hpp"

#include <sqlite3.h>

#include <cmath>
#include <csignal>
#include <fstream>

#include "app/HomeLanding.hpp"
#include "foundation/AlertController.hpp"
#include "platform/ui/ImageView.hpp"
#include "panels/ZVRArtWorkViewController.hpp"
#include "platform/ads/UnifiedNativeAdView.hpp"
#include "projects/FeaturesCV.hpp"
#include "services/NativeAdCVCell.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectType.hpp"
#include "projects/ProjectViewCell.hpp"
#include "projects/StrayPictureCheck.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/Uuid.hpp"
#include "platform/image/ImageCodec.hpp"
#include "projects/ThumbnailMaker.hpp"
#include "tests/editor/EditorTestSupport.hpp"
#include "tests/platform/host/VirtualDisplay.hpp"
#include "tests/support/HeldQueue.hpp"
#include "tests/support/PngChunk.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/ReadOnlyFolder.hpp"

namespace pellix {
namespace {
namespace fs = std::filesystem;

// Whether two pictures hold the same pixels.

cv::Vec4b middleOf(const img::Image& picture) {
    const cv::Mat& m = picture.pixels()->mat();
    return m.at<cv::Vec4b>(m.rows / 2, m.cols / 2);
}

bool sameColour(const cv::Vec4b& pixel, const cv::Scalar& bgr) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - static_cast<int>(bgr[c])) > 2) return false;
    return true;
}

class HomeProjects : public test::AppShellFixture {
protected:
    // A project as the editor leaves it: its original, and the edit as edited, thumbnail and
    // project pictures. Stored newest first, so the last one made is the grid's first cell.
    std::shared_ptr<MakeupProject> storeProject(cv::Scalar original, cv::Scalar edited) {
        auto made = ProjectManager::shared().createProjectForType(ProjectTypeMakeup);
        EXPECT_TRUE(made.ok()) << made.error();
        auto project = std::dynamic_pointer_cast<MakeupProject>(made.value());
        const auto edit = test::solidPicture(300, 400, edited);
        project->setOriginalImage(test::solidPicture(300, 400, original));
        test::settlePictureWrites();
        EXPECT_TRUE(project->setEditedImage(edit).ok());
        EXPECT_TRUE(project->saveThumbImageOnMain(edit).ok());
        EXPECT_TRUE(project->saveProjectImageOnMain(edit).ok());
        EXPECT_TRUE(project->save().ok());
        return project;
    }
    // Three such projects: their guids newest first, and every picture they keep.
    struct StoredProjects {
        std::vector<std::string> guids;
        std::vector<fs::path> pictures;
    };
    StoredProjects storeThreeProjects() {
        StoredProjects stored;
        for (const auto& edit : {cv::Scalar{200, 40, 40}, cv::Scalar{40, 200, 40}, cv::Scalar{40, 40, 200}}) {
            const auto project = storeProject({128, 128, 128}, edit);
            stored.guids.insert(stored.guids.begin(), project->dto()->guid());
            for (const auto& file : {project->originalImagePath(), project->thumbImagePath(),
                                     project->projectImagePath(), project->editedImagePath()})
                stored.pictures.push_back(file);
        }
        test::settlePictureWrites();
        return stored;
    }
    // The app started afresh over what is stored: nothing of the projects is in memory.
    void launchOverStore() {
        test::settlePictureWrites();
        test::reopenStore();
        ProjectManager::shared().setProjects({});
        launch();
        // A later launch may open on an interstitial: the user closes it.
        if (auto ad = interstitialOnScreen()) ad->closeButton()->sendActions(ui::controlTouchUpInside);
        settle();
        // The projects found only as pictures come once their check ends.
        test::settleStrayPictureChecks();
        settle();
    }

    std::shared_ptr<HomeLandingList> landing() const { return std::dynamic_pointer_cast<HomeLandingList>(home()->landingCV); }
    ProjectCollectionView& grid() const { return landing()->list().getProjectsCV(); }
    std::shared_ptr<ProjectViewCell> cellAt(int item) const {
        return std::dynamic_pointer_cast<ProjectViewCell>(grid().cellForItem(ui::IndexPath{0, item}));
    }
    // Scrolls the My Projects row into sight, as a finger would, and lays it out; the cells in
    // sight get their pictures.
    void showGrid() {
        auto& list = landing()->list();
        list.setContentOffset({0, std::max(0.0, list.contentSize().height - list.bounds().height())});
        settle();
        test::settleGridPictures();
        settle(0);
    }
    // Answers the recovery alert the start brings up, which must say how many projects it found.
    void answerRecoveryAlert(const std::string& found) {
        auto alert = presentedOnHome<ui::AlertController>();
        ASSERT_TRUE(alert);
        EXPECT_NE(alert->message().find(found), std::string::npos) << alert->message();
        alert->tapAction(0);
        settle();
    }
    // Taps the delete button of the cell at `item` and "Delete Project" on the sheet it brings up;
    // false when no sheet came.
    bool deleteThroughSheet(int item) {
        host->tap(test::centreInWindow(cellAt(item)->deleteButton()));
        settle();
        auto sheet = presentedOnHome<ui::AlertController>();
        if (!sheet) return false;
        sheet->tapAction(1);  // "Delete Project"
        settle(2);
        return true;
    }
    void tapProject(int item) {
        showGrid();
        const auto cell = cellAt(item);
        ASSERT_TRUE(cell) << "no cell for item " << item;
        host->tap(test::centreInWindow(*cell));
    }
    std::vector<std::string> gridGuids() const {
        std::vector<std::string> guids;
        for (const auto& model : grid().arrDataSource()) guids.push_back(model->projectGuid);
        return guids;
    }
    // The rows drawn white across the whole window between the grid's last line of projects and
    // the Start New button.
    int whiteRowsUnderTheGrid() {
        settle();
        const img::Bitmap frame = host->renderFrame(1);
        const auto& list = landing()->list();
        const core::Rect2D shown = list.convertRectTo(list.bounds(), nullptr);
        const auto last = grid().layoutAttributesForItem({0, grid().numberOfItems(0) - 1});
        const double gridEnd = last ? grid().convertRectTo(last->frame(), nullptr).maxY() : shown.minY();
        const ui::Button& startNew = home()->btnStartNew();
        const double buttonTop = startNew.convertRectTo(startNew.bounds(), nullptr).minY();
        int white = 0;
        for (int y = static_cast<int>(std::ceil(std::max(gridEnd, shown.minY()))); y < static_cast<int>(buttonTop); ++y) {
            double darkest = 0;
            cv::minMaxLoc(frame.mat().row(y).reshape(1), &darkest);
            if (darkest >= 250) ++white;
        }
        return white;
    }
    // Turns the wheel over the list, towards the user, until the list moves no further.
    void wheelListToItsEnd() {
        auto& list = landing()->list();
        const core::Rect2D shown = list.convertRectTo(list.bounds(), nullptr);
        for (int notch = 0; notch < 100; ++notch) {
            const double before = list.contentOffset().y;
            host->wheel({shown.midX(), shown.minY() + 40}, {0, -1});
            settle(0.1);
            if (list.contentOffset().y == before) return;
        }
        FAIL() << "the list has no end";
    }
    // The moving picture of the zoom: a picture view straight in the navigation's view.
    std::shared_ptr<ui::ImageView> movingPicture() const {
        for (const auto& view : navigation()->view().subviews())
            if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(view)) return picture;
        return nullptr;
    }
};

TEST_F(HomeProjects, TheSecondOfThreeOpensAsItWasLeftWithTheZoomAndBackRefreshesItsThumbnail) {
    const cv::Scalar edits[] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}};
    std::vector<std::shared_ptr<MakeupProject>> made;
    for (const auto& edit : edits) made.push_back(storeProject({128, 128, 128}, edit));
    const std::string secondGuid = made[1]->dto()->guid();
    const fs::path editedFile = made[1]->editedImagePath();
    made.clear();
    launchOverStore();

    EXPECT_EQ(landing()->list().panelsToBeLoaded().size(), 6u) << "the My Projects row is there";
    ASSERT_EQ(grid().arrDataSource().size(), 3u);
    EXPECT_EQ(grid().arrDataSource()[1]->projectGuid, secondGuid) << "newest first";
    showGrid();
    ASSERT_TRUE(cellAt(1));
    EXPECT_TRUE(sameColour(middleOf(*cellAt(1)->imgViewThumbneil().image()), edits[1])) << "the cell shows the stored edit";

    tapProject(1);
    // The cell's picture moves into the editor while the cell is hidden.
    bool zoomSeen = false, zoomOfTheCell = false;
    ASSERT_TRUE(settleUntil([&] {
        if (auto moving = movingPicture()) {
            zoomSeen = true;
            zoomOfTheCell = moving->image() && sameColour(middleOf(*moving->image()), edits[1]);
            EXPECT_TRUE(cellAt(1) == nullptr || cellAt(1)->isHidden()) << "the cell hides while its picture moves";
        }
        return stackKinds().back() == "editor" && !movingPicture();
    }));
    EXPECT_TRUE(zoomSeen) << "the editor opened without the zoom";
    EXPECT_TRUE(zoomOfTheCell);
    EXPECT_EQ(home()->intSelectedProject, 1);
    EXPECT_EQ(ProjectManager::shared().activeProject()->dto()->guid(), secondGuid);
    EXPECT_EQ(editor()->editType, "EDIT");
    auto stored = img::Image::load(editedFile);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(editor()->canvasView->compareImageRef);
    EXPECT_TRUE(test::samePixels(*editor()->canvasView->compareImageRef, *stored.value())) << "the editor shows the stored edit";
    EXPECT_EQ(test::eventsNamed("Project_started").back()["new"], "no");

    // The user's new edit goes back to the grid.
    const cv::Scalar newEdit{10, 220, 220};
    editor()->canvasView->compareImageRef = test::solidPicture(300, 400, newEdit);
    editor()->onBackButtonPressed();
    zoomSeen = false;
    ASSERT_TRUE(settleUntil([&] {
        zoomSeen = zoomSeen || movingPicture() != nullptr;
        return stackKinds().back() == "home" && !movingPicture();
    }));
    EXPECT_TRUE(zoomSeen) << "back zooms into the cell";
    settle();
    showGrid();
    ASSERT_TRUE(cellAt(1));
    EXPECT_FALSE(cellAt(1)->isHidden());
    EXPECT_TRUE(sameColour(middleOf(*cellAt(1)->imgViewThumbneil().image()), newEdit)) << "the thumbnail is the new edit";
    EXPECT_TRUE(sameColour(middleOf(*cellAt(0)->imgViewThumbneil().image()), edits[2])) << "the others keep theirs";
    ASSERT_TRUE(host->writePNG(test::outputPath("home-projects-back.png")));
}

// Started again over stored projects, the home screen shows them as it appears: the "My Projects"
// heading and the first line of thumbnails are drawn in the list's visible part, with nothing
// scrolled by the user.
TEST_F(HomeProjects, StoredProjectsShowUnderTheirHeadingAsTheHomeScreenAppears) {
    const cv::Scalar newest{40, 40, 200};
    storeProject({128, 128, 128}, {200, 40, 40});
    storeProject({128, 128, 128}, newest);
    launchOverStore();
    const img::Bitmap frame = host->renderFrame();
    ASSERT_TRUE(host->writePNG(test::outputPath("home-projects-at-once.png")));
    const double scale = host->profile().scale;
    const auto& list = landing()->list();
    const core::Rect2D shown = list.convertRectTo(list.bounds(), nullptr);
    const auto inSight = [&](const ui::View& view) {
        const core::Rect2D r = view.convertRectTo(view.bounds(), nullptr);
        return !r.isEmpty() && r.minY() >= shown.minY() - 0.5 && r.maxY() <= shown.maxY() + 0.5;
    };
    const auto pixel = [&](core::Point2D p) {
        return frame.mat().at<cv::Vec4b>(static_cast<int>(p.y * scale), static_cast<int>(p.x * scale));
    };
    ASSERT_TRUE(list.myProjectsPanel());
    const ui::Label& heading = list.myProjectsPanel()->headingLabel();
    EXPECT_EQ(heading.text(), "My Projects");
    EXPECT_TRUE(inSight(heading)) << "the heading is in the list's visible part";
    // Its text is drawn: dark pixels on the white row.
    const core::Rect2D headingRect = heading.convertRectTo(heading.bounds(), nullptr);
    int dark = 0;
    for (double x = headingRect.minX(); x < headingRect.maxX(); x += 1)
        for (double y = headingRect.minY(); y < headingRect.maxY(); y += 1)
            if (pixel({x, y})[1] < 100) ++dark;
    EXPECT_GT(dark, 50) << "no text drawn where the heading is";
    const auto first = cellAt(0);
    ASSERT_TRUE(first) << "the grid made no cell for its first project";
    EXPECT_TRUE(inSight(*first)) << "the first line of projects is in sight";
    EXPECT_TRUE(sameColour(pixel(test::centreInWindow(first->imgViewThumbneil())), newest))
        << "the newest project's thumbnail is drawn";
}

// Four projects in three columns: the fourth, alone on its row, is drawn in the first column under
// the first project, as rows fill from the left.
TEST_F(HomeProjects, ALoneProjectOnTheLastRowStandsInTheFirstColumn) {
    const cv::Scalar oldest{30, 160, 220};
    storeProject({128, 128, 128}, oldest);
    for (int i = 0; i < 3; ++i) storeProject({128, 128, 128}, {200, 40, 40});
    launchOverStore();
    ASSERT_EQ(grid().arrDataSource().size(), 4u);
    showGrid();
    const img::Bitmap frame = host->renderFrame(1);
    ASSERT_TRUE(img::Image::make(img::Bitmap(frame))->writePNG(test::outputPath("home-projects-four.png")));
    ASSERT_TRUE(cellAt(0) && cellAt(2) && cellAt(3));
    const core::Rect2D first = cellAt(0)->convertRectTo(cellAt(0)->bounds(), nullptr);
    const core::Rect2D third = cellAt(2)->convertRectTo(cellAt(2)->bounds(), nullptr);
    const core::Rect2D fourth = cellAt(3)->convertRectTo(cellAt(3)->bounds(), nullptr);
    EXPECT_NEAR(fourth.minX(), first.minX(), 0.5) << "the fourth project is not in the first column";
    EXPECT_GT(fourth.minY(), third.maxY()) << "on a row of its own";
    // Drawn there: the oldest project's colour under the first project, the second column empty.
    const auto pixel = [&](double x, double y) { return frame.mat().at<cv::Vec4b>(static_cast<int>(y), static_cast<int>(x)); };
    EXPECT_TRUE(sameColour(pixel(first.midX(), fourth.midY()), oldest)) << "the first column of the last row is not drawn";
    const core::Rect2D second = cellAt(1)->convertRectTo(cellAt(1)->bounds(), nullptr);
    EXPECT_FALSE(sameColour(pixel(second.midX(), fourth.midY()), oldest)) << "the fourth project is drawn in the middle";
}

TEST_F(HomeProjects, ADamagedProjectShowsAPlaceholderAndSaysSoWhenOpenedLeavingTheOthersAlone) {
    struct Case {
        const char* what;
        std::function<void(const Project&)> damage;
    } cases[] = {
        {"missing pictures",
         [](const Project& p) {
             for (const auto& file : {p.originalImagePath(), p.thumbImagePath()}) fs::remove(file);
         }},
        {"corrupt pictures",
         [](const Project& p) {
             for (const auto& file : {p.originalImagePath(), p.thumbImagePath()}) std::ofstream(file) << "not a picture";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The projects of an earlier case stay in the store, older than these two.
        const auto older = storeProject({90, 90, 90}, {200, 40, 40});
        const auto damaged = storeProject({90, 90, 90}, {40, 200, 40});
        const std::string keptGuid = older->dto()->guid();
        const fs::path keptOriginal = older->originalImagePath();
        const auto keptSize = fs::file_size(keptOriginal);
        c.damage(*damaged);
        launchOverStore();

        showGrid();
        ASSERT_GE(grid().arrDataSource().size(), 2u);
        ASSERT_TRUE(cellAt(0) && cellAt(1));
        EXPECT_TRUE(cellAt(0)->showsPlaceholder()) << "the damaged project's cell";
        EXPECT_FALSE(cellAt(1)->showsPlaceholder()) << "the intact project's cell";

        tapProject(0);
        ASSERT_TRUE(settleUntil([&] { return presentedOnHome<ui::AlertController>() != nullptr; }, 30));
        EXPECT_EQ(presentedOnHome<ui::AlertController>()->alertTitle(), "Could Not Open");
        EXPECT_EQ(stackKinds(), (std::vector<std::string>{"initial", "home"}));
        home()->dismiss(false);
        settle();

        tapProject(1);
        ASSERT_TRUE(settleUntil([&] { return stackKinds().back() == "editor"; }, 60)) << "the intact project still opens";
        EXPECT_EQ(ProjectManager::shared().activeProject()->dto()->guid(), keptGuid);
        EXPECT_EQ(fs::file_size(keptOriginal), keptSize);
        editor()->onBackButtonPressed();
        ASSERT_TRUE(settleUntil([&] { return stackKinds().back() == "home" && !movingPicture(); }));
    }
}

// An alert the user meets by a click hides what lies behind its card: the card looks the same over
// the home screen's list as over the bare screen.
TEST_F(HomeProjects, AnAlertMetByAClickHidesWhatLiesBehindItsCard) {
    const auto damaged = storeProject({90, 90, 90}, {40, 200, 40});
    for (const auto& file : {damaged->originalImagePath(), damaged->thumbImagePath()}) fs::remove(file);
    launchOverStore();
    tapProject(0);
    ASSERT_TRUE(settleUntil([&] { return presentedOnHome<ui::AlertController>() != nullptr; }, 30));
    settle();
    ui::VisualEffectView* card = searchVisualEffectsSubview(presentedOnHome<ui::AlertController>()->view());
    ASSERT_TRUE(card);
    const core::Rect2D inside = card->convertRectTo(card->bounds(), nullptr).insetBy(14, 14);
    const double scale = host->profile().scale;
    const cv::Rect cut(static_cast<int>(inside.minX() * scale), static_cast<int>(inside.minY() * scale),
                       static_cast<int>(inside.width() * scale), static_cast<int>(inside.height() * scale));
    const cv::Mat overTheList = host->renderFrame().mat()(cut).clone();
    ASSERT_TRUE(host->writePNG(test::outputPath("home-alert-over-the-list.png")));
    landing()->list().setHidden(true);
    const cv::Mat overNothing = host->renderFrame().mat()(cut).clone();
    landing()->list().setHidden(false);
    cv::Mat difference;
    cv::absdiff(overTheList, overNothing, difference);
    EXPECT_EQ(cv::norm(difference, cv::NORM_INF), 0) << "the list shows through the alert";
    // Its text stands out from the card: light on dark or dark on light, by half the range or more.
    const int cardGreen = overTheList.at<cv::Vec4b>(0, 0)[1];
    int farthest = 0;
    overTheList.forEach<cv::Vec4b>([&](const cv::Vec4b& p, const int*) { farthest = std::max(farthest, std::abs(p[1] - cardGreen)); });
    EXPECT_GT(farthest, 128) << "the text does not stand out from its card";
}

TEST_F(HomeProjects, DeletingFromTheGridRemovesThatProjectAndTheRowGoesWithTheLast) {
    std::vector<std::string> guids;
    for (const auto& edit : {cv::Scalar{200, 40, 40}, cv::Scalar{40, 200, 40}, cv::Scalar{40, 40, 200}})
        guids.insert(guids.begin(), storeProject({128, 128, 128}, edit)->dto()->guid());
    launchOverStore();
    ASSERT_EQ(gridGuids(), guids);

    // The middle one, then the rest, each through its cell's delete button and the sheet.
    for (const int item : {1, 0, 0}) {
        showGrid();
        const auto cell = cellAt(item);
        ASSERT_TRUE(cell);
        const std::string guid = cell->cellModel->projectGuid;
        const fs::path thumbnail = ProjectManager::shared().projects()[static_cast<std::size_t>(item)]->thumbImagePath();
        ASSERT_TRUE(deleteThroughSheet(item));
        guids.erase(std::find(guids.begin(), guids.end(), guid));
        EXPECT_EQ(gridGuids(), guids) << "exactly that project left the grid";
        EXPECT_FALSE(fs::exists(thumbnail));
    }
    EXPECT_EQ(landing()->list().panelsToBeLoaded().size(), 5u) << "no project: no My Projects row";
    test::reopenStore();
    ProjectManager::shared().setProjects({});
    EXPECT_TRUE(ProjectManager::shared().allProjets()->empty());
}

// A store holding two rows of one project name (a row copied by hand) shows two cells of it;
// deleting one takes one cell and keeps the pictures for the other, which still opens.
TEST_F(HomeProjects, DeletingOneOfTwoRowsOfOneNameKeepsTheOthersCellAndPictures) {
    const auto project = storeProject({128, 128, 128}, {40, 200, 40});
    const std::string guid = project->dto()->guid();
    const std::vector<fs::path> pictures = {project->originalImagePath(), project->thumbImagePath(),
                                            project->projectImagePath(), project->editedImagePath()};
    {
        const auto context = ProjectManager::getContext().value();
        ASSERT_TRUE(context->insert(MakeupDTO::entity, {{"guid", guid},
                                                        {"creationDate", project->dto()->value("creationDate")},
                                                        {"projectType", ProjectTypeMakeup}})
                        .ok());
        ASSERT_TRUE(context->save().ok());
    }
    launchOverStore();
    ASSERT_EQ(gridGuids(), (std::vector<std::string>{guid, guid}));
    showGrid();
    ASSERT_TRUE(deleteThroughSheet(0));
    EXPECT_EQ(gridGuids(), std::vector<std::string>{guid});
    for (const auto& file : pictures) EXPECT_TRUE(fs::exists(file)) << file;
    tapProject(0);
    ASSERT_TRUE(settleUntil([&] { return stackKinds().back() == "editor"; }, 60)) << "the other row's project opens";
}

// A store with one damaged page (here in its index): the home screen shows the projects it still
// holds, every picture stays, and an alert says what was kept and where the damaged copy lies.
TEST_F(HomeProjects, AStoreWithADamagedPageShowsItsProjectsKeepsItsPicturesAndSaysSo) {
    const auto [guids, pictures] = storeThreeProjects();
    ProjectManager::shared().setProjects({});
    test::reopenStore();
    ASSERT_TRUE(test::damageStorePageHolding(support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey), guids[1], 0x0A));
    launchOverStore();

    const auto alert = presentedOnHome<ui::AlertController>();
    ASSERT_TRUE(alert) << "the user is told";
    EXPECT_EQ(alert->alertTitle(), "Your Projects");
    EXPECT_NE(alert->message().find("All 3 projects were recovered."), std::string::npos) << alert->message();
    const auto kept = support::ZVKeyedContext::damagedCopiesForKey(kCoreDataModelsKey);
    ASSERT_FALSE(kept.empty());
    bool named = false;
    for (const auto& copy : kept) named = named || alert->message().find(copy.string()) != std::string::npos;
    EXPECT_TRUE(named) << alert->message();
    ASSERT_TRUE(host->writePNG(test::outputPath("home-store-recovered.png")));
    alert->tapAction(0);
    settle();
    EXPECT_EQ(gridGuids(), guids);
    for (const auto& file : pictures) EXPECT_TRUE(fs::exists(file)) << file;

    // The next start finds a sound store: nothing to say, every picture still there.
    launchOverStore();
    EXPECT_FALSE(presentedOnHome<ui::AlertController>());
    EXPECT_EQ(gridGuids(), guids);
    for (const auto& file : pictures) EXPECT_TRUE(fs::exists(file)) << file;
}

// A store emptied, or one that cannot be opened at all, while the projects' pictures lie beside
// it: the projects come back from their pictures and the home screen says how many, once; a store
// that cannot be opened is said with where it is.
TEST_F(HomeProjects, AnEmptiedStoreGetsItsProjectsBackAndAStoreThatCannotOpenIsSaid) {
    const auto [guids, pictures] = storeThreeProjects();
    // Saved an hour ago, one after the other.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        fs::last_write_time(pictures[i], fs::file_time_type::clock::now() - std::chrono::hours(1) +
                                             std::chrono::seconds(static_cast<int>(i)));
    ProjectManager::shared().setProjects({});
    test::reopenStore();
    const auto storeFile = support::ZVKeyedContext::storeFileForKey(kCoreDataModelsKey);
    std::ofstream(storeFile, std::ios::trunc);
    launchOverStore();

    auto alert = presentedOnHome<ui::AlertController>();
    ASSERT_TRUE(alert) << "the user is told";
    EXPECT_EQ(alert->alertTitle(), "Your Projects");
    EXPECT_NE(alert->message().find("3 projects were found without a record"), std::string::npos) << alert->message();
    ASSERT_TRUE(host->writePNG(test::outputPath("home-store-emptied.png")));
    alert->tapAction(0);
    settle();
    EXPECT_EQ(gridGuids(), guids);
    for (const auto& file : pictures) EXPECT_TRUE(fs::exists(file)) << file;

    launchOverStore();
    EXPECT_FALSE(presentedOnHome<ui::AlertController>()) << "said once";
    EXPECT_EQ(gridGuids(), guids);

    ProjectManager::shared().setProjects({});
    test::reopenStore();
    fs::remove(storeFile);
    fs::create_directories(storeFile);
    launchOverStore();
    alert = presentedOnHome<ui::AlertController>();
    ASSERT_TRUE(alert) << "the user is told";
    EXPECT_NE(alert->message().find("could not be opened"), std::string::npos) << alert->message();
    EXPECT_NE(alert->message().find(storeFile.string()), std::string::npos) << alert->message();
    ASSERT_TRUE(host->writePNG(test::outputPath("home-store-folder.png")));
    alert->tapAction(0);
    settle();
    EXPECT_EQ(gridGuids(), std::vector<std::string>{});
    for (const auto& file : pictures) EXPECT_TRUE(fs::exists(file)) << file;
    fs::remove(storeFile);
}

// Projects recovered from their pictures without thumbnails: the home screen's first frame shows
// them before their thumbnails are made (off the main thread), each cell with its original read at
// a thumbnail's size meanwhile; then each gets the thumbnail an edit's save would give it.
TEST_F(HomeProjects, RecoveredProjectsShowBeforeTheirThumbnailsAreMade) {
    const auto documents = core::Paths::documents();
    std::vector<std::string> guids;  // newest first
    std::vector<cv::Scalar> colours;
    for (int n = 0; n < 10; ++n) {
        const std::string guid = core::makeUuidString();
        const cv::Scalar colour{20.0 * n, 100, 200};
        const auto original = documents / (guid + "_original.png");
        ASSERT_TRUE(test::solidPicture(240, 160, colour)->writePNG(original));
        fs::last_write_time(original, fs::file_time_type::clock::now() - std::chrono::hours(1) + std::chrono::seconds(n));
        guids.insert(guids.begin(), guid);
        colours.insert(colours.begin(), colour);
    }
    const auto thumbnails = [&] {
        std::size_t made = 0;
        for (const auto& guid : guids) made += fs::exists(documents / (guid + "_thumb.png"));
        return made;
    };
    // The app started afresh over the pictures alone, its thumbnails held back until told.
    test::reopenStore();
    ProjectManager::shared().setProjects({});
    test::HeldQueue thumbnailsWait(core::DispatchQueue::named(ThumbnailMaker::queueLabel));
    launch();
    test::settleStrayPictureChecks();
    settle();
    ASSERT_NO_FATAL_FAILURE(answerRecoveryAlert("10 projects were found without a record"));
    host->renderFrame();
    EXPECT_EQ(thumbnails(), 0u) << "the first frame waits for no thumbnail";
    EXPECT_EQ(gridGuids(), guids);
    showGrid();
    int inSight = 0;
    for (int item = 0; item < 10; ++item) {
        const auto cell = cellAt(item);
        if (!cell) continue;
        ++inSight;
        ASSERT_FALSE(cell->showsPlaceholder()) << item;
        EXPECT_TRUE(sameColour(middleOf(*cell->imgViewThumbneil().image()), colours[std::size_t(item)]))
            << "the original of " << item << " meanwhile";
    }
    EXPECT_GE(inSight, 3);
    ASSERT_TRUE(host->writePNG(test::outputPath("home-recovered-before-thumbnails.png")));

    thumbnailsWait.release();
    test::settlePictureWrites();
    const double scale = img::screenScale();
    for (std::size_t i = 0; i < guids.size(); ++i) {
        const auto thumbnail = documents / (guids[i] + "_thumb.png");
        EXPECT_EQ(test::pixelSize(thumbnail), cv::Size(int(std::ceil(60 * scale)), int(std::ceil(40 * scale)))) << i;
        EXPECT_TRUE(sameColour(test::middlePixel(thumbnail), colours[i])) << i;
    }
}

// The start's check of the pictures without a record waits for no one: the home screen shows with
// the stored projects, and answers, while it goes on; once it ends, the projects found join the
// grid where their dates put them and an alert says how many.
TEST_F(HomeProjects, TheHomeScreenShowsWhileThePicturesWithoutARecordAreChecked) {
    auto [guids, pictures] = storeThreeProjects();
    const auto documents = core::Paths::documents();
    std::vector<std::string> found;  // newest first, all older than the stored projects
    for (int n = 0; n < 2; ++n) {
        const std::string guid = core::makeUuidString();
        const auto original = documents / (guid + "_original.png");
        ASSERT_TRUE(test::solidPicture(240, 160, {20.0 + 100 * n, 100, 200})->writePNG(original));
        fs::last_write_time(original, fs::file_time_type::clock::now() - std::chrono::hours(1) + std::chrono::seconds(n));
        found.insert(found.begin(), guid);
    }
    test::settlePictureWrites();
    test::reopenStore();
    ProjectManager::shared().setProjects({});
    test::HeldQueue check(core::DispatchQueue::named(StrayPictureCheck::queueLabel));
    launch();
    if (auto ad = interstitialOnScreen()) ad->closeButton()->sendActions(ui::controlTouchUpInside);
    settle();
    EXPECT_FALSE(presentedOnHome<ui::AlertController>()) << "nothing is said while the check goes on";
    EXPECT_EQ(gridGuids(), guids);
    ASSERT_TRUE(host->writePNG(test::outputPath("home-while-pictures-are-checked.png")));
    host->tap(test::centreInWindow(home()->btnStartNew()));
    settle();
    auto sheet = presentedOnHome<ui::AlertController>();
    ASSERT_TRUE(sheet) << "the Start New button answers";
    sheet->tapAction(sheet->actions().size() - 1);  // "Cancel"
    settle();

    check.release();
    test::settleStrayPictureChecks();
    settle();
    ASSERT_NO_FATAL_FAILURE(answerRecoveryAlert("2 projects were found without a record"));
    guids.insert(guids.end(), found.begin(), found.end());
    EXPECT_EQ(gridGuids(), guids);
    showGrid();
    ASSERT_TRUE(host->writePNG(test::outputPath("home-after-pictures-were-checked.png")));
}

// Files named like a project's original that hold no whole picture (a JPEG cut short, a PNG header
// and garbage) beside stored projects and a picture left without its record: they make no project
// and are left as they are, and every real project's cell shows its thumbnail, the recovered one's
// made meanwhile.
TEST_F(HomeProjects, FilesThatHoldNoWholePictureMakeNoProjectAndTheRealOnesShowTheirThumbnails) {
    auto [guids, pictures] = storeThreeProjects();
    const auto documents = core::Paths::documents();
    const std::string recovered = core::makeUuidString();
    ASSERT_TRUE(test::solidPicture(300, 400, {90, 160, 30})->writePNG(documents / (recovered + "_original.png")));
    fs::last_write_time(documents / (recovered + "_original.png"), fs::file_time_type::clock::now() - std::chrono::hours(2));
    guids.push_back(recovered);
    const std::vector<std::pair<fs::path, std::vector<std::uint8_t>>> junk = {
        {documents / (core::makeUuidString() + "_original.png"), test::cutJpeg()},
        {documents / (core::makeUuidString() + "_original.png"), test::pngHeaderAndGarbage()},
    };
    for (const auto& [file, bytes] : junk) {
        test::writeBytes(file, bytes);
        // Left by an earlier run, newer than the recovered picture: as projects they would come before it.
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    launchOverStore();

    ASSERT_NO_FATAL_FAILURE(answerRecoveryAlert("1 project was found without a record"));
    EXPECT_EQ(gridGuids(), guids);
    for (const auto& [file, bytes] : junk) EXPECT_EQ(test::bytesOf(file), bytes) << file;
    test::settlePictureWrites();
    showGrid();
    const cv::Scalar colours[] = {{40, 40, 200}, {40, 200, 40}, {200, 40, 40}, {90, 160, 30}};
    for (int item = 0; item < 4; ++item) {
        SCOPED_TRACE(item);
        const auto cell = cellAt(item);
        ASSERT_TRUE(cell);
        ASSERT_FALSE(cell->showsPlaceholder());
        EXPECT_TRUE(sameColour(middleOf(*cell->imgViewThumbneil().image()), colours[item]));
    }
    EXPECT_TRUE(sameColour(test::middlePixel(documents / (recovered + "_thumb.png")), colours[3]));
    ASSERT_TRUE(host->writePNG(test::outputPath("home-beside-no-whole-pictures.png")));
}

// A store in a folder that may not be written: the home screen shows the projects and says that
// changes cannot be saved, and a delete it refuses is said in an alert too, the project kept.
TEST_F(HomeProjects, AReadOnlyStoreSaysSoAndSoDoesADeleteItRefuses) {
    std::vector<std::string> guids;
    for (const auto& edit : {cv::Scalar{200, 40, 40}, cv::Scalar{40, 200, 40}})
        guids.insert(guids.begin(), storeProject({128, 128, 128}, edit)->dto()->guid());
    test::settlePictureWrites();
    ProjectManager::shared().setProjects({});
    test::reopenStore();  // the app closed cleanly: the store's log files are gone
    test::ScopedReadOnlyFolder readOnly(core::Paths::documents());
    launchOverStore();
    auto alert = presentedOnHome<ui::AlertController>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Your Projects");
    EXPECT_NE(alert->message().find("changes cannot be saved"), std::string::npos) << alert->message();
    alert->tapAction(0);
    settle();
    ASSERT_EQ(gridGuids(), guids);

    showGrid();
    ASSERT_TRUE(cellAt(0));
    ASSERT_TRUE(deleteThroughSheet(0));
    alert = presentedOnHome<ui::AlertController>();
    ASSERT_TRUE(alert) << "the refused delete is said";
    EXPECT_EQ(alert->alertTitle(), "Could Not Delete");
    EXPECT_NE(alert->message().find("changes cannot be saved"), std::string::npos) << alert->message();
    ASSERT_TRUE(host->writePNG(test::outputPath("home-delete-refused.png")));
    alert->tapAction(0);
    settle();
    EXPECT_EQ(gridGuids(), guids);
}

// The list ends where its last row ends: left by Back or Escape after a project was opened from
// where the home screen shows it, and wheeled to its end, it shows the grid with no white band
// under it taller than the Start New button's bar, and the project left in sight.
TEST_F(HomeProjects, TheListEndsUnderTheGridAfterAProjectIsLeftAndWhenWheeledToItsEnd) {
    struct Case {
        std::size_t projects;
        bool byEscape;
    };
    std::size_t stored = 0;
    for (const Case c : {Case{1, false}, Case{4, true}}) {
        SCOPED_TRACE(std::to_string(c.projects) + (c.byEscape ? " projects, left by Escape" : " project, left by Back"));
        for (; stored < c.projects; ++stored) storeProject({128, 128, 128}, {200, 40, 40});
        launchOverStore();
        ASSERT_EQ(grid().arrDataSource().size(), c.projects);
        auto& list = landing()->list();
        const double room = home()->btnStartNew().superview()->bounds().height();
        const core::Rect2D shown = list.convertRectTo(list.bounds(), nullptr);
        const auto inSight = [&](const ui::View& view) {
            const core::Rect2D r = view.convertRectTo(view.bounds(), nullptr);
            return r.minY() >= shown.minY() - 0.5 && r.maxY() <= shown.maxY() + 0.5;
        };

        ASSERT_TRUE(cellAt(0) && inSight(*cellAt(0))) << "the home screen opens with the first project in sight";
        host->tap(test::centreInWindow(*cellAt(0)));
        ASSERT_TRUE(settleUntil([&] { return stackKinds().back() == "editor" && !movingPicture(); }));
        settle();
        if (c.byEscape)
            EXPECT_TRUE(host->press(ui::KeyCommand::escape));
        else
            host->tap(test::centreInWindow(*editor()->btnBack));
        ASSERT_TRUE(settleUntil([&] { return stackKinds().back() == "home" && !movingPicture(); }));
        const int afterLeaving = whiteRowsUnderTheGrid();
        ASSERT_TRUE(host->writePNG(test::outputPath("home-list-left-" + std::to_string(c.projects) + ".png")));
        EXPECT_LE(afterLeaving, room) << "white rows under the grid after the project was left";
        EXPECT_LE(list.contentOffset().y, list.maximumContentOffset().y) << "past the list's end";
        ASSERT_TRUE(cellAt(0));
        EXPECT_TRUE(inSight(*cellAt(0))) << "the project left is out of sight";

        for (int notch = 0; notch < 3; ++notch) host->wheel({shown.midX(), shown.minY() + 40}, {0, 1});
        wheelListToItsEnd();
        const int atTheEnd = whiteRowsUnderTheGrid();
        ASSERT_TRUE(host->writePNG(test::outputPath("home-list-end-" + std::to_string(c.projects) + ".png")));
        EXPECT_LE(atTheEnd, room) << "white rows under the grid at the list's end";
    }
}

// A project deleted by its × at the list's end takes its line with it: the list ends again under
// the grid's last line.
TEST_F(HomeProjects, DeletingAProjectAloneOnItsLineAtTheListsEndLeavesNoBandUnderTheGrid) {
    for (int n = 0; n < 4; ++n) storeProject({128, 128, 128}, {200, 40, 40});
    launchOverStore();
    wheelListToItsEnd();
    const auto last = cellAt(3);
    ASSERT_TRUE(last);
    host->tap(test::centreInWindow(last->deleteButton()));
    settle();
    const auto sheet = presentedOnHome<ui::AlertController>();
    ASSERT_TRUE(sheet && sheet->buttonForAction(1));
    host->tap(test::centreInWindow(*sheet->buttonForAction(1)));  // "Delete Project"
    settle(2);
    ASSERT_EQ(grid().arrDataSource().size(), 3u);
    const int white = whiteRowsUnderTheGrid();
    ASSERT_TRUE(host->writePNG(test::outputPath("home-list-deleted.png")));
    EXPECT_LE(white, home()->btnStartNew().superview()->bounds().height()) << "white rows under the grid";
}

TEST_F(HomeProjects, TenThousandProjectsMakeCellsOnlyForWhatIsInSight) {
    for (int n = 0; n < 10000; ++n) {
        auto made = ProjectManager::shared().createProjectForType(ProjectTypeMakeup);
        ASSERT_TRUE(made.ok()) << made.error();
    }
    launch();
    ASSERT_EQ(grid().arrDataSource().size(), 10000u);
    auto& list = landing()->list();
    const auto row = list.layoutAttributesForItem({0, 4});
    ASSERT_TRUE(row) << "the My Projects row";
    // The top of the grid, then a place deep in it.
    for (const double into : {0.0, 0.5}) {
        list.setContentOffset({0, row->frame().minY() - 100 + into * row->frame().height()});
        settle();
        const auto cells = grid().visibleCells();
        EXPECT_GT(cells.size(), 0u);
        EXPECT_LT(cells.size(), 60u) << "only the cells in sight are made";
    }
}

TEST_F(HomeProjects, TheFirstTileOpensTheMakeupToolsOnThePickedPhoto) {
    launch();
    offerPortrait();
    auto& tiles = dynamic_cast<FeaturesNib&>(*landing()->list().panelsToBeLoaded()[2]).featuresCV();
    settle();
    const auto tile = tiles.cellForItem(ui::IndexPath{0, 0});
    ASSERT_TRUE(tile);
    host->tap(test::centreInWindow(*tile));
    settle();
    pick("portrait.png");
    ASSERT_TRUE(settleUntil([&] { return stackKinds().back() == "editor" && !navigation()->presentedViewController(); }));
    EXPECT_EQ(editor()->editType, "START_NEW_PROJECT");
    EXPECT_EQ(editor()->selectedPrimaryTool, "Makeup");
    EXPECT_EQ(editor()->selectedSecondaryTool, "Nothing");
    settle();
    EXPECT_EQ(grid().arrDataSource().size(), 1u) << "the new project's cell";
    EXPECT_EQ(landing()->list().panelsToBeLoaded().size(), 6u);
}

// The tool tiles carry their names, and the house ad tile beside them shows its "Ad" badge, its
// headline and its call to action whole; a click on the call to action does what the ad says: the
// accessories it offers open.
TEST_F(HomeProjects, TheTilesAreNamedAndTheAdTileReadsWholeAndItsActionOpensWhatItOffers) {
    launch();
    auto& tiles = dynamic_cast<FeaturesNib&>(*landing()->list().panelsToBeLoaded()[2]).featuresCV();
    const auto fitsWhole = [](const ui::Label& label) {
        const core::Size2D needed = label.sizeThatFits({label.bounds().width(), 1e6});
        const int lines = label.numberOfLines() == 0 ? 1000 : label.numberOfLines();
        const double lineHeight = label.sizeThatFits({1e6, 1e6}).height;
        return needed.width <= label.bounds().width() + 0.5 && needed.height <= label.bounds().height() + 0.5 &&
               needed.height <= lines * lineHeight + 0.5;
    };
    const char* const names[] = {"Makeup", "Smoothen Skin", "Whiten Teeth", "Accessories", "Filters"};
    for (int item = 0; item < 5; ++item) {
        SCOPED_TRACE(names[item]);
        const auto tile = std::dynamic_pointer_cast<FeaturesCVCell>(tiles.cellForItem(ui::IndexPath{0, item}));
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->titleLabel().text(), names[item]);
        EXPECT_TRUE(fitsWhole(tile->titleLabel())) << "the name is cut";
    }
    const auto adCell = std::dynamic_pointer_cast<NativeAdCVCell>(tiles.cellForItem(ui::IndexPath{0, 5}));
    ASSERT_TRUE(adCell);
    std::shared_ptr<ads::UnifiedNativeAdView> ad;
    ASSERT_TRUE(settleUntil([&] {
        for (const auto& view : adCell->nativeAdViewContainer->subviews())
            if ((ad = std::dynamic_pointer_cast<ads::UnifiedNativeAdView>(view)) && ad->nativeAd()) return true;
        return false;
    })) << "no ad came";
    ASSERT_TRUE(host->writePNG(test::outputPath("home-ad-tile.png")));
    const auto shownLabels = [&] {
        std::vector<const ui::Label*> labels;
        std::function<void(const ui::View&)> walk = [&](const ui::View& view) {
            if (auto* label = dynamic_cast<const ui::Label*>(&view); label && !label->isHidden() && !label->text().empty())
                labels.push_back(label);
            for (const auto& sub : view.subviews()) walk(*sub);
        };
        walk(*ad);
        return labels;
    }();
    bool badge = false;
    for (const ui::Label* label : shownLabels) {
        SCOPED_TRACE(label->text());
        EXPECT_TRUE(fitsWhole(*label)) << "a line of the ad is cut";
        const core::Rect2D inAd = label->convertRectTo(label->bounds(), ad.get());
        EXPECT_TRUE(ad->bounds().contains(inAd.origin) && inAd.maxX() <= ad->bounds().maxX() + 0.5 &&
                    inAd.maxY() <= ad->bounds().maxY() + 0.5)
            << "the line stands outside the tile";
        badge = badge || label->text() == "Ad";
    }
    EXPECT_TRUE(badge) << "the ad tile says it is an ad";
    ASSERT_TRUE(ad->headlineView && ad->callToActionView);
    EXPECT_EQ(ad->headlineView->text(), ad->nativeAd()->headline);
    EXPECT_EQ(ad->callToActionView->titleLabel().text(), ad->nativeAd()->callToAction);
    ASSERT_TRUE(ad->nativeAd()->destination);
    const std::string destination = *ad->nativeAd()->destination;

    host->tap(test::centreInWindow(*ad->callToActionView));
    ASSERT_TRUE(settleUntil([&] { return stackKinds().back() == "other"; }, 30)) << "the ad's action opened nothing";
    const auto browser = std::dynamic_pointer_cast<accessories::ZVRArtWorkViewController>(navigation()->topViewController()->shared_from_this());
    ASSERT_TRUE(browser) << "the accessories it offers";
    ASSERT_TRUE(browser->categoryPromo);
    EXPECT_EQ(destination, "pellix://newcontent?category=" + *browser->categoryPromo) << "on the pack the ad names";
    settle();
    ASSERT_TRUE(host->writePNG(test::outputPath("home-ad-tile-clicked.png")));
}

#ifdef PELLIX_APP_PROGRAM
// The guids of a store file's projects, read through a connection of its own.
std::vector<std::string> storedGuids(const fs::path& store) {
    sqlite3* db = nullptr;
    std::vector<std::string> guids;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT guid FROM ProjectDTO", -1, &query, nullptr);
        while (sqlite3_step(query) == SQLITE_ROW)
            guids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return guids;
}

// The program started as a user of its own (`ownFoldersEnvironment`) over a store folder the test
// fills, with 4 GB of address space (a desktop's `ulimit -v`).
class HomeProgram : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the sanitizers reserve far more address space than the limit";
#endif
        if (!display.available()) GTEST_SKIP() << "skipped: " << display.reason();
        fs::create_directories(documents);
    }
    // The program's id, once it runs with these variables besides those of its own folders.
    core::Result<pid_t> start(const std::vector<std::string>& variables = {}) {
        auto environment = test::ownFoldersEnvironment(user);
        environment.insert(environment.end(), variables.begin(), variables.end());
        return test::startProgram({PELLIX_APP_PROGRAM}, environment, root.path() / "printed.txt", saidFile,
                                  rlim_t{4} << 30);
    }
    // Steps until the program ends or the condition holds; false when it ended.
    bool runsUntil(pid_t pid, const std::function<bool()>& done) {
        bool ended = false;
        core::RunLoop::runUntil(
            [&] {
                ended = ::waitpid(pid, &status, WNOHANG) == pid;
                return ended || done();
            },
            120);
        return !ended;
    }
    // Ends the program with SIGTERM, unless it ended, and waits for it.
    void end(pid_t pid, bool ended = false) {
        if (ended) return;
        ::kill(pid, SIGTERM);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }
    std::string said() const { return core::readTextFile(saidFile).value_or(""); }

    host::test::VirtualDisplay display;
    test::TempRoot root;
    const fs::path user = root.path() / "program", documents = user / "data" / "pellix", saidFile = root.path() / "said.txt";
    int status = 0;
};

// A store folder where a file named like a project's original states a picture of 20000 x 20000
// pixels and holds none: the program makes no project of that file and leaves it as it is,
// recovers the picture beside it and makes its thumbnail, and ends with status 0 on SIGTERM.
TEST_F(HomeProgram, AHugeHeaderUnderAnOriginalsNameNeitherEndsTheAppNorBecomesAProject) {
    const std::string huge = "0123ABCD-0000-4000-8000-000000000001", real = "0123ABCD-0000-4000-8000-000000000002";
    const fs::path header = documents / (huge + "_original.png"), thumbnail = documents / (real + "_thumb.png");
    test::writeBytes(header, test::pngClaiming(20000, 20000));
    ASSERT_TRUE(test::solidPicture(300, 200, {40, 80, 120})->writePNG(documents / (real + "_original.png")));
    // Left by earlier runs, the header the newer: as a project its thumbnail would be made first.
    fs::last_write_time(header, fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::last_write_time(documents / (real + "_original.png"), fs::file_time_type::clock::now() - std::chrono::hours(2));
    const auto started = start();
    ASSERT_TRUE(started) << started.error();
    const bool running = runsUntil(*started, [&] { return fs::exists(thumbnail); });
    ASSERT_NO_FATAL_FAILURE(end(*started, !running));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << said();
    EXPECT_EQ(WEXITSTATUS(status), 0) << said();
    EXPECT_TRUE(fs::exists(thumbnail)) << said();
    EXPECT_EQ(test::bytesOf(header), test::pngClaiming(20000, 20000));
    EXPECT_EQ(storedGuids(documents / "CoreDataModels.sqlite"), std::vector<std::string>{real});
}

// A store folder holding eight whole pictures of 20000 x 20000 pixels (1.6 GB each decoded) named
// like originals without a record, beside a real one: the program checks them off the main thread,
// and SIGTERM during the check ends it at once with status 0, every file there and whole (an
// original as it was, or fitted to a picked photo's size), and nothing recorded unchecked.
TEST_F(HomeProgram, AnEndDuringTheCheckOfLargePicturesEndsTheAppAndLosesNoFile) {
    const auto huge = test::flatPng(20000, 20000, 200, 120, 40);
    std::vector<fs::path> originals;
    for (int n = 0; n < 9; ++n)
        originals.push_back(documents / ("0123ABCD-0000-4000-8000-00000000000" + std::to_string(n) + "_original.png"));
    for (int n = 0; n < 8; ++n) test::writeBytes(originals[std::size_t(n)], huge);
    ASSERT_TRUE(test::solidPicture(300, 200, {40, 80, 120})->writePNG(originals.back()));
    for (const auto& file : originals) fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto started = start({"PELLIX_LOG=debug"});
    ASSERT_TRUE(started) << started.error();
    ASSERT_TRUE(runsUntil(*started, [&] { return said().find("without a record are being checked") != std::string::npos; }))
        << said();
    ASSERT_NO_FATAL_FAILURE(end(*started));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << said();
    EXPECT_EQ(WEXITSTATUS(status), 0) << said();
    for (const auto& file : originals) {
        SCOPED_TRACE(file.filename().string());
        const auto stated = img::readPictureDimensions(file);
        ASSERT_TRUE(stated.ok()) << stated.error();
        EXPECT_FALSE(img::pictureFileEndProblem(file).has_value());
        if (stated->width > 2048) {
            EXPECT_EQ(test::bytesOf(file), huge);
        }
    }
    for (const auto& guid : storedGuids(documents / "CoreDataModels.sqlite")) {
        const auto stated = img::readPictureDimensions(documents / (guid + "_original.png"));
        EXPECT_TRUE(stated.ok() && stated->width <= 2048) << guid << " was recorded with its original larger than a project keeps";
    }
}
#endif

}  // namespace
}  // namespace pellix
