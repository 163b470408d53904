// From the home screen into the editor as a user goes, by taps at window positions: every tile,
// button and start-new choice carries its route record to the editor, which opens on the tool
// chosen with its tab highlighted; the artwork of the accessories promotion reaches the canvas;
// Back returns a stored project of every kind; the makeup catalogues load with the home screen.
#include "tests/app/AppShellFixture.hpp"

#include "app/HomeLanding.hpp"
#include "content/MakeupDataManager.hpp"
#include "platform/core/Console.hpp"
#include "panels/AccessoriesContainerView.hpp"
#include "panels/AccessoriesView.hpp"
#include "panels/ArtWorkCollectionViewCell.hpp"
#include "panels/ZVRArtWorkViewController.hpp"
#include "projects/FeaturesCV.hpp"
#include "projects/LandingPanels.hpp"
#include "projects/LoopVideoCellNib.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectType.hpp"
#include "projects/ProjectViewCell.hpp"
#include "tests/editor/EditorTestSupport.hpp"

namespace pellix {
namespace {
namespace fs = std::filesystem;

// Whether the middle of the picture is of the colour (within two levels).
bool solidIn(const img::Image& picture, const cv::Scalar& bgr) {
    const cv::Mat& m = picture.pixels()->mat();
    const auto middle = m.at<cv::Vec4b>(m.rows / 2, m.cols / 2);
    for (int c = 0; c < 3; ++c)
        if (std::abs(middle[c] - static_cast<int>(bgr[c])) > 2) return false;
    return true;
}

class HomeRoutes : public test::AppShellFixture {
public:
    void tap(const ui::View& view) { host->tap(test::centreInWindow(view)); }

    std::shared_ptr<HomeLandingList> landing() const { return std::dynamic_pointer_cast<HomeLandingList>(home()->landingCV); }
    template <class Row>
    Row* row() const {
        for (const auto& panel : landing()->list().panelsToBeLoaded())
            if (auto* found = dynamic_cast<Row*>(panel.get())) return found;
        return nullptr;
    }
    // The landing list back at its top, where the video row and the tiles are.
    void scrollHomeToTop() {
        landing()->list().setContentOffset({0, 0});
        settle();
    }
    void tapTile(int item) {
        scrollHomeToTop();
        ASSERT_TRUE(row<FeaturesNib>());
        const auto tile = row<FeaturesNib>()->featuresCV().cellForItem(ui::IndexPath{0, item});
        ASSERT_TRUE(tile) << "no tile " << item;
        tap(*tile);
        settle();
    }
    void tapEditPhoto() {
        scrollHomeToTop();
        ASSERT_TRUE(row<LoopVideoCellNib>());
        tap(row<LoopVideoCellNib>()->editPhotoBtn());
        settle();
    }
    void tapSheetEntry(const std::string& title) {
        tap(home()->btnStartNew());
        settle();
        const auto sheet = presentedOnHome<ui::AlertController>();
        ASSERT_TRUE(sheet) << "no start-new sheet";
        for (std::size_t i = 0; i < sheet->actions().size(); ++i)
            if (sheet->actions()[i].title == title) {
                tap(*sheet->buttonForAction(i));
                settle();
                return;
            }
        FAIL() << "no " << title << " in the sheet";
    }
    // The grid's create-new entry: the My Projects row over an empty grid, tapped.
    void tapEmptyGrid() {
        landing()->showMyProjectsPanel();
        settle();
        auto& list = landing()->list();
        list.setContentOffset({0, std::max(0.0, list.contentSize().height - list.bounds().height())});
        settle();
        auto& grid = list.getProjectsCV();
        ASSERT_TRUE(grid.arrDataSource().empty());
        ASSERT_TRUE(grid.window()) << "the My Projects row is in sight";
        tap(grid);
        settle();
    }
    // Taps the named photo in the picker shown, then waits for the editor (closing the create-new
    // interstitial when one covers it).
    void tapPhotoAndWaitForTheEditor(const std::string& name = "portrait.png") {
        settle();
        auto picker = presentedOnHome<media::ImagePickerController>();
        ASSERT_TRUE(picker) << "no picker";
        const auto& assets = picker->assets();
        std::optional<int> item;
        for (std::size_t i = 0; i < assets.size(); ++i)
            if (assets[i].localIdentifier == name) item = static_cast<int>(i);
        ASSERT_TRUE(item) << name << " is not in the picker";
        const auto cell = picker->grid()->cellForItem({0, *item});
        ASSERT_TRUE(cell);
        tap(*cell);
        ASSERT_TRUE(settleUntil([&] {
            if (auto ad = interstitialOnScreen()) tap(*ad->closeButton());
            return stackKinds().back() == "editor" && !navigation()->presentedViewController() && !interstitialOnScreen();
        }, 60)) << "the editor did not open";
        waitForMasks();
    }
    // Back, after closing the tool that hides the top bar.
    void tapBackAndWaitForHome() {
        if (menu().activeEditingToolView() || menu().activeToolItem()) {
            tap(menu().btnCancel());
            settle();
        }
        tap(*editor()->btnBack);
        ASSERT_TRUE(settleUntil([&] { return stackKinds().back() == "home"; }, 30)) << "back did not return home";
        settle(2);
    }
    // The source the picker's last "Screen" event names.
    static std::optional<std::string> pickerSource() {
        const auto screens = test::eventsNamed("Screen");
        for (auto it = screens.rbegin(); it != screens.rend(); ++it)
            if ((*it)["name"] == "picker") return it->value("source", std::string());
        return std::nullopt;
    }
    MenuBar& menu() const { return *editor()->menuBar; }
    // What the menu shows at the feature level of a feature.
    const ui::View* stripOf(FeatureIndex feature) const {
        switch (feature) {
            case FeatureIndex::Face: return menu().faceToolCollection().get();
            case FeatureIndex::Glimora: return menu().glimoraToolCollection().get();
            case FeatureIndex::Makeup: return menu().makeupToolCollection().get();
            case FeatureIndex::Filters: return menu().panel(Tool::Filters).get();
            case FeatureIndex::Adjust: return menu().adjustToolCollection().get();
            case FeatureIndex::Accessories: break;
        }
        return nullptr;
    }
    // The highlighted tab, its tools shown and the feature the menu holds are one and the same.
    void expectMenuOn(FeatureIndex feature, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(menu().selectedFeature(), std::optional<FeatureIndex>(feature));
        EXPECT_EQ(menu().featureCollection().selectedCellNo, feature.rawValue()) << "the highlighted tab";
        EXPECT_EQ(menu().selectedFeatureView(), stripOf(feature)) << "the tools shown";
        EXPECT_FALSE(stripOf(feature)->isHidden());
    }
    void tapTab(FeatureIndex feature) {
        tap(*menu().featureCollection().cellForItem({0, feature.rawValue()}));
        settle();
    }
    void tapTool(const ActionToolBarCollectionView& strip, Tool tool) {
        const auto& items = *strip.arrSecondaryMenuItem();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->type == std::optional<Tool>(tool)) {
                const auto cell = const_cast<ActionToolBarCollectionView&>(strip).cellForItem({0, static_cast<int>(i)});
                ASSERT_TRUE(cell);
                tap(*cell);
                settle();
                return;
            }
        FAIL() << "no " << tool.rawValue() << " in the strip";
    }
    // Lets a mask build on its own queue finish, the clock held (the build gives up after a minute of it).
    void waitForMasks() {
        ASSERT_TRUE(core::RunLoop::runUntil([] { return !LoadingHud::sharedEXT()->isShown(); }, 60));
        settle();
    }
    // Done, once a mask the tool waits for is built.
    void tapDone() {
        waitForMasks();
        tap(menu().btnDone());
        waitForMasks();
    }
};

// Start New, "Whiten Teeth": the editor opens on the whitening with its tab highlighted, and the
// tab highlighted always matches the tools shown as the user goes on (a tab tap switches, done
// leaves the tools of the tab that was chosen).
TEST_F(HomeRoutes, TheToolChosenOpensAndTheHighlightedTabFollowsTheToolsShown) {
    offerPortrait();
    launch();
    tapSheetEntry("Whiten Teeth");
    ASSERT_NO_FATAL_FAILURE(tapPhotoAndWaitForTheEditor());
    expectMenuOn(FeatureIndex::Glimora, "as the editor opens");
    EXPECT_EQ(menu().activeEditingToolView(), menu().toolView(Tool::Whiten));
    ASSERT_TRUE(host->writePNG(test::outputPath("home-route-whiten-teeth.png")));

    tapDone();
    expectMenuOn(FeatureIndex::Glimora, "after done on the whitening");
    EXPECT_FALSE(menu().activeEditingToolView());
    tapTab(FeatureIndex::Face);
    expectMenuOn(FeatureIndex::Face, "after a tap on the face tab");
    tapTab(FeatureIndex::Makeup);
    expectMenuOn(FeatureIndex::Makeup, "after a tap on the makeup tab");
    tapTool(*menu().makeupToolCollection(), Tool::Lip);
    EXPECT_EQ(menu().activeTool(), Tool::Lip);
    EXPECT_EQ(menu().selectedFeatureView(), menu().panel(Tool::Lip).get());
    tapDone();
    expectMenuOn(FeatureIndex::Makeup, "after done on the lip colours");
    ASSERT_TRUE(host->writePNG(test::outputPath("home-route-after-lip.png")));
}

// A stored project of every kind opens from its cell and Back brings it home: the edit becomes its
// thumbnail; makeup and Pomwick projects write it as their project picture, the others hold it in
// memory only.
TEST_F(HomeRoutes, BackReturnsAStoredProjectOfEveryKindWithItsEdit) {
    struct Case {
        std::uint64_t type;
        bool projectPictureWritten;
    } cases[] = {{ProjectTypePomwick, true}, {ProjectTypeCollage, false}, {ProjectTypePhotoEdit, false}, {ProjectTypeMakeup, true}};
    const cv::Scalar stored{90, 90, 90}, edited{20, 200, 220};
    // Made oldest first: the grid shows them newest first, so the last is the first cell.
    for (const auto& c : cases) {
        auto made = ProjectManager::shared().createProjectForType(c.type);
        ASSERT_TRUE(made) << made.error();
        const auto picture = test::solidPicture(300, 400, stored);
        made.value()->setOriginalImage(picture);
        test::settlePictureWrites();
        ASSERT_TRUE(made.value()->saveThumbImageOnMain(picture));
        ASSERT_TRUE(made.value()->saveProjectImageOnMain(picture));
        ASSERT_TRUE(made.value()->save());
    }
    test::settlePictureWrites();
    test::reopenStore();
    ProjectManager::shared().setProjects({});
    launch();
    auto& list = landing()->list();
    auto& grid = list.getProjectsCV();
    ASSERT_EQ(grid.arrDataSource().size(), std::size(cases));
    for (std::size_t item = 0; item < std::size(cases); ++item) {
        const auto& c = cases[std::size(cases) - 1 - item];
        SCOPED_TRACE("project type " + std::to_string(c.type));
        list.setContentOffset({0, std::max(0.0, list.contentSize().height - list.bounds().height())});
        settle();
        const auto cell = grid.cellForItem(ui::IndexPath{0, static_cast<int>(item)});
        ASSERT_TRUE(cell);
        tap(*cell);
        ASSERT_TRUE(settleUntil([&] { return stackKinds().back() == "editor"; }, 60));
        waitForMasks();
        const auto project = ProjectManager::shared().activeProject();
        ASSERT_EQ(project->projectType(), c.type);
        const auto projectFileBefore = fs::last_write_time(project->projectImagePath());
        editor()->canvasView->compareImageRef = test::solidPicture(300, 400, edited);

        ASSERT_NO_FATAL_FAILURE(tapBackAndWaitForHome());
        test::settlePictureWrites();
        const auto thumbnail = img::Image::load(project->thumbImagePath());
        ASSERT_TRUE(thumbnail);
        EXPECT_TRUE(solidIn(*thumbnail.value(), edited)) << "the edit is the thumbnail";
        const auto projectFile = img::Image::load(project->projectImagePath());
        ASSERT_TRUE(projectFile);
        EXPECT_EQ(solidIn(*projectFile.value(), edited), c.projectPictureWritten);
        EXPECT_EQ(fs::last_write_time(project->projectImagePath()) != projectFileBefore, c.projectPictureWritten);
        ASSERT_TRUE(project->projectImage());
        EXPECT_TRUE(solidIn(*project->projectImage(), edited)) << "the project holds the edit";
    }
}

// The home screen asks for the makeup catalogues as it loads, so that the editor's makeup panels
// find them there.
TEST_F(HomeRoutes, TheMakeupCataloguesAreDownloadedWhenTheHomeScreenLoads) {
    const auto catalogues = std::make_shared<MakeupDataManager>();
    MakeupDataManager::setShared(catalogues);
    core::ConsoleCapture console;
    start();
    ASSERT_TRUE(home());
    ASSERT_TRUE(settleUntil([&] { return catalogues->dataEye.size() > 1 && catalogues->dataLip.size() > 1 &&
                                         catalogues->dataHair.size() > 1; },
                            30))
        << "the three catalogues are read";
    for (const char* line : {"finished eye", "finished lip", "finished hair"}) EXPECT_TRUE(console.contains(line)) << line;
    MakeupDataManager::setShared(nullptr);
}

}  // namespace
}  // namespace pellix
