// From the home screen into the editor as a user goes, by taps at window positions: every tile,
// button and start-new choice carries its route record to the editor, which opens on the tool
// chosen with its tab highlighted; the artwork of the accessories promotion reaches the canvas;
// Back returns a stored project of every kind; the makeup catalogues load with the home screen.
#include "tests/app/AppShellFixture.hpp"

#include <fstream>

#include "app/HomeLanding.hpp"
#include "content/MakeupDataManager.hpp"
#include "panels/AccessoriesContainerView.hpp"
#include "panels/AccessoriesView.hpp"
#include "panels/ArtWorkCollectionViewCell.hpp"
#include "panels/ZVRArtWorkViewController.hpp"
#include "platform/cloud/LocationAllowList.hpp"
#include "platform/core/Console.hpp"
#include "projects/FeaturesCV.hpp"
#include "projects/LandingPanels.hpp"
#include "projects/LoopVideoCellNib.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectType.hpp"
#include "projects/ProjectViewCell.hpp"
#include "tests/editor/EditorTestSupport.hpp"
#include "tests/foundation/GatedPictureReader.hpp"

namespace pellix {
namespace {
namespace fs = std::filesystem;

// Whether the middle of the picture is of the colour (within two levels).
bool middleIs(const img::Image& picture, const cv::Scalar& bgr) {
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
    // Taps the named photo in the picker shown.
    void tapPhoto(const std::string& name) {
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
    }
    // Taps the named photo in the picker shown, then waits for the editor (closing the create-new
    // interstitial when one covers it).
    void tapPhotoAndWaitForTheEditor(const std::string& name = "portrait.png") {
        ASSERT_NO_FATAL_FAILURE(tapPhoto(name));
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

struct RouteCase {
    const char* entry;
    std::function<void(HomeRoutes&)> choose;  // the taps up to the picker
    const char* type;
    std::optional<std::string> primary, secondary;
    const char* source;               // as the picker's "Screen" event says it
    FeatureIndex feature;             // where the editor opens, its tab highlighted
    std::optional<Tool> toolView;     // the tool open in it
};

TEST_F(HomeRoutes, EveryEntryCarriesItsRecordAndTheEditorOpensOnTheToolChosen) {
    // The grid's create-new entry comes first, while there is no project yet.
    const RouteCase cases[] = {
        {"grid create-new", [](HomeRoutes& t) { t.tapEmptyGrid(); }, "CREATE_NEW", std::nullopt, std::nullopt, "create_new",
         FeatureIndex::Face, std::nullopt},
        {"edit-photo button", [](HomeRoutes& t) { t.tapEditPhoto(); }, "START_NEW_PROJECT", "Face", "Nothing",
         "start_new_project", FeatureIndex::Face, std::nullopt},
        {"makeup tile", [](HomeRoutes& t) { t.tapTile(0); }, "START_NEW_PROJECT", "Makeup", "Nothing", "start_new_project",
         FeatureIndex::Makeup, std::nullopt},
        {"smoothen-skin tile", [](HomeRoutes& t) { t.tapTile(1); }, "START_NEW_PROJECT", "Face", "SmoothenSkin",
         "start_new_project", FeatureIndex::Face, Tool::Smoother},
        {"whiten-teeth tile", [](HomeRoutes& t) { t.tapTile(2); }, "START_NEW_PROJECT", "Glimora", "WhitenTeeth",
         "start_new_project", FeatureIndex::Glimora, Tool::Whiten},
        {"aesthetic-filters tile", [](HomeRoutes& t) { t.tapTile(4); }, "START_NEW_PROJECT", "Filters", std::nullopt,
         "start_new_project", FeatureIndex::Filters, std::nullopt},
        // The reshape kind has no tile of its own: the landing list hands it on as it would one.
        {"reshape-face kind",
         [](HomeRoutes& t) { t.landing()->list().featureSelected(FeatureModel::make(FeatureType::reshapeFace, "whiten_teeth")); },
         "START_NEW_PROJECT", "Face", "ReshapeFaces", "start_new_project", FeatureIndex::Face, Tool::Reshape},
        {"sheet Edit", [](HomeRoutes& t) { t.tapSheetEntry("Edit"); }, "START_NEW_PROJECT", "Face", "Retouch",
         "start_new_project", FeatureIndex::Face, std::nullopt},
        {"sheet Smoothen Skin", [](HomeRoutes& t) { t.tapSheetEntry("Smoothen Skin"); }, "START_NEW_PROJECT", "Face",
         "SmoothenSkin", "start_new_project", FeatureIndex::Face, Tool::Smoother},
        {"sheet Whiten Teeth", [](HomeRoutes& t) { t.tapSheetEntry("Whiten Teeth"); }, "START_NEW_PROJECT", "Face",
         "WhitenTeeth", "start_new_project", FeatureIndex::Glimora, Tool::Whiten},
        {"sheet Asthetic Filters", [](HomeRoutes& t) { t.tapSheetEntry("Asthetic Filters"); }, "START_NEW_PROJECT",
         "Filters", std::nullopt, "start_new_project", FeatureIndex::Filters, std::nullopt},
        {"sheet Reshape Faces", [](HomeRoutes& t) { t.tapSheetEntry("Reshape Faces"); }, "START_NEW_PROJECT", "Face",
         "ReshapeFaces", "start_new_project", FeatureIndex::Face, Tool::Reshape},
    };
    offerPortrait();
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        c.choose(*this);
        ASSERT_NO_FATAL_FAILURE(tapPhotoAndWaitForTheEditor());
        EXPECT_EQ(pickerSource(), c.source);
        EXPECT_EQ(editor()->editType, c.type);
        EXPECT_EQ(editor()->selectedPrimaryTool, c.primary);
        EXPECT_EQ(editor()->selectedSecondaryTool, c.secondary);
        expectMenuOn(c.feature, "as the editor opens");
        if (c.toolView)
            EXPECT_EQ(menu().activeEditingToolView(), menu().toolView(*c.toolView)) << "the tool chosen is open";
        else
            EXPECT_FALSE(menu().activeEditingToolView());
        ASSERT_NO_FATAL_FAILURE(tapBackAndWaitForHome());
    }
}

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

// A face tool chosen on the home screen for a photo without a face: the editor says "No Face
// Detected" as it opens, over the face tools it falls back to.
TEST_F(HomeRoutes, AFaceToolChosenForAPhotoWithoutAFaceSaysSoAsTheEditorOpens) {
    fs::copy_file(test::dataPath("faces") / "no-people-dogs.jpg", pictures / "no-people-dogs.jpg");
    const std::pair<const char*, std::function<void(HomeRoutes&)>> entries[] = {
        {"sheet Whiten Teeth", [](HomeRoutes& t) { t.tapSheetEntry("Whiten Teeth"); }},
        {"makeup tile", [](HomeRoutes& t) { t.tapTile(0); }},
    };
    launch();
    for (const auto& [entry, choose] : entries) {
        SCOPED_TRACE(entry);
        choose(*this);
        ASSERT_NO_FATAL_FAILURE(tapPhoto("no-people-dogs.jpg"));
        std::shared_ptr<ui::AlertController> alert;
        bool overAnAd = false;
        ASSERT_TRUE(settleUntil([&] {
            alert = std::dynamic_pointer_cast<ui::AlertController>(navigation()->presentedViewController());
            overAnAd = overAnAd || (alert && interstitialOnScreen());
            if (auto ad = interstitialOnScreen()) tap(*ad->closeButton());
            if (stackKinds().back() != "editor" || LoadingHud::sharedEXT()->isShown()) return false;
            return alert != nullptr;
        }, 30)) << "the editor opened without a word";
        EXPECT_FALSE(overAnAd) << "the alert came while an ad covered the editor";
        EXPECT_EQ(alert->alertTitle(), "No Face Detected");
        ASSERT_TRUE(host->writePNG(test::outputPath("home-route-no-face.png")));
        ASSERT_EQ(alert->actions().size(), 1u);
        tap(*alert->buttonForAction(0));
        settle();
        EXPECT_FALSE(navigation()->presentedViewController()) << "OK closes the alert";
        expectMenuOn(FeatureIndex::Face, "after OK");
        EXPECT_FALSE(menu().activeEditingToolView());
        ASSERT_NO_FATAL_FAILURE(tapBackAndWaitForHome());
    }
}

// The artwork chosen in the accessories promotion, from its tile or from the start-new sheet, is
// the sticker the editor places on the picked photo: the server's picture, which the browser's cell
// shows read at its own size.
TEST_F(HomeRoutes, TheArtworkChosenOnTheHomeScreenIsTheStickerTheEditorPlaces) {
    const std::pair<const char*, std::function<void(HomeRoutes&)>> entries[] = {
        {"accessories tile", [](HomeRoutes& t) { t.tapTile(3); }},
        {"sheet Apply Accessories", [](HomeRoutes& t) { t.tapSheetEntry("Apply Accessories"); }},
    };
    offerPortrait();
    launch();
    for (const auto& [entry, choose] : entries) {
        SCOPED_TRACE(entry);
        choose(*this);
        const auto browser = [&] {
            return std::dynamic_pointer_cast<accessories::ZVRArtWorkViewController>(navigation()->viewControllers().back());
        };
        ASSERT_TRUE(browser()) << "the artwork browser opens";
        // The first pack's second picture: a choice other than the first one the browser shows.
        ASSERT_TRUE(settleUntil(
            [&] {
                const auto shown = browser();
                if (!shown || shown->arrViews.empty()) return false;
                const auto cell = std::dynamic_pointer_cast<accessories::ArtWorkCollectionViewCell>(
                    shown->arrViews.front()->cellForItem({0, 1}));
                return cell && cell->imgView->image() != nullptr;
            },
            60))
            << "the pack's pictures load";
        const auto served = cloud::parseLocation(browser()->getArtworkImageURLofCategory(0, 1).value_or(""));
        ASSERT_TRUE(served && served->scheme == "file") << "the generated tree serves the pictures";
        const auto chosen = img::Image::load(served->path);
        ASSERT_TRUE(chosen) << chosen.error();
        tap(*browser()->arrViews.front()->cellForItem({0, 1}));
        // The chosen picture is read at a sticker's size before the picker comes.
        ASSERT_TRUE(settleUntil([&] { return presentedOnHome<media::ImagePickerController>() != nullptr; }, 60));
        ASSERT_NO_FATAL_FAILURE(tapPhotoAndWaitForTheEditor());
        EXPECT_TRUE(editor()->selectedPrimaryTool == std::nullopt && editor()->selectedSecondaryTool == std::nullopt);
        const auto layer =
            std::dynamic_pointer_cast<accessories::AccessoriesContainerView>(editor()->canvasView->accessoriesContainerView());
        ASSERT_TRUE(layer && layer->accessoriesView) << "a sticker is placed";
        ASSERT_TRUE(layer->accessoriesView->image);
        EXPECT_TRUE(test::samePixels(*layer->accessoriesView->image, *chosen.value())) << "the sticker is the artwork chosen";
        EXPECT_EQ(menu().activeEditingToolView(), menu().toolView(Tool::Accessories));
        ASSERT_TRUE(host->writePNG(test::outputPath("home-route-artwork.png")));
        ASSERT_NO_FATAL_FAILURE(tapBackAndWaitForHome());
        EXPECT_FALSE(core::UserDefaults::standard().boolForKey(AllProjectViewController::promoFlagKey));
    }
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
        EXPECT_TRUE(middleIs(*thumbnail.value(), edited)) << "the edit is the thumbnail";
        const auto projectFile = img::Image::load(project->projectImagePath());
        ASSERT_TRUE(projectFile);
        EXPECT_EQ(middleIs(*projectFile.value(), edited), c.projectPictureWritten);
        EXPECT_EQ(fs::last_write_time(project->projectImagePath()) != projectFileBefore, c.projectPictureWritten);
        ASSERT_TRUE(project->projectImage());
        EXPECT_TRUE(middleIs(*project->projectImage(), edited)) << "the project holds the edit";
        EXPECT_TRUE(middleIs(*grid.arrDataSource()[item]->cellThumbImage, edited)) << "its cell shows the edit";
    }

    // A second edit of a project whose thumbnail the grid has read shows in its cell too.
    list.setContentOffset({0, std::max(0.0, list.contentSize().height - list.bounds().height())});
    settle();
    tap(*grid.cellForItem(ui::IndexPath{0, 0}));
    ASSERT_TRUE(settleUntil([&] { return stackKinds().back() == "editor"; }, 60));
    waitForMasks();
    const cv::Scalar editedAgain{200, 30, 30};
    editor()->canvasView->compareImageRef = test::solidPicture(300, 400, editedAgain);
    ASSERT_NO_FATAL_FAILURE(tapBackAndWaitForHome());
    EXPECT_TRUE(middleIs(*ProjectManager::shared().activeProject()->thumbImage(), editedAgain));
    EXPECT_TRUE(middleIs(*grid.arrDataSource()[0]->cellThumbImage, editedAgain)) << "not the first edit";
}

// However long a picked photo takes to read (a file padded with gigabytes takes seconds), the
// window answers meanwhile: the photo is read off the main thread under "Please wait...", whose
// spinner turns, and Escape or a tap on its "Cancel" gives the pick up at once; the read that
// comes back later opens nothing.
TEST_F(HomeRoutes, APhotoSlowToReadLeavesTheWindowAnsweringAndItsPickCanBeGivenUp) {
    offerPortrait();
    test::GatedPictureReader reads;
    launch();
    const auto& progress = LoadingHud::sharedEXT();
    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Escape" : "a tap on Cancel");
        const int finishedBefore = reads.finished();
        tapEditPhoto();
        ASSERT_NO_FATAL_FAILURE(tapPhoto("portrait.png"));
        ASSERT_TRUE(settleUntil([&] { return reads.held() > 0 || reads.readsOnTheMainThread() > 0; }, 30));
        ASSERT_EQ(reads.readsOnTheMainThread(), 0) << "the window waited on the read";
        ASSERT_TRUE(progress->isShown() && progress->window()) << "no progress shown";
        EXPECT_EQ(progress->label().text(), "Please wait...");
        const int step = progress->indicator().step();
        settle(0.5);
        EXPECT_NE(progress->indicator().step(), step) << "the spinner stands still";
        ASSERT_TRUE(progress->wayOutButton());
        EXPECT_EQ(progress->wayOutButton()->currentTitle(), "Cancel");
        if (byEscape) {
            ASSERT_TRUE(host->writePNG(test::outputPath("home-reading-picked-photo.png")));
            EXPECT_TRUE(host->press(ui::KeyCommand::escape));
        } else {
            tap(*progress->wayOutButton());
        }
        settle();
        EXPECT_FALSE(progress->isShown());
        EXPECT_TRUE(home()->view().isUserInteractionEnabled());

        reads.letOneGo();
        ASSERT_TRUE(settleUntil([&] { return reads.finished() > finishedBefore; }, 30));
        settle();
        EXPECT_EQ(stackKinds().back(), "home") << "a pick given up opened the editor";
        EXPECT_FALSE(navigation()->presentedViewController());
        EXPECT_FALSE(progress->isShown());
    }
}

namespace {
// Whether a view shows a label with the text, at any depth.
bool showsText(const ui::View& view, const std::string& text) {
    if (view.isHidden()) return false;
    if (const auto* label = dynamic_cast<const ui::Label*>(&view); label && label->text() == text) return true;
    for (const auto& sub : view.subviews())
        if (showsText(*sub, text)) return true;
    return false;
}
}  // namespace

// Start New, "Edit", and two files that cannot be read (a JPEG cut short, a text file named as a
// JPEG): their cells say so, and a tap on one says why over the picker, which stays open for the
// photo the user picks then.
TEST_F(HomeRoutes, AFileThatCannotBeReadIsMarkedAndSaidOverThePickerThatStays) {
    offerPortrait();
    fs::copy_file(test::dataPath("faces") / "2007_007763.jpg", pictures / "cut-short.jpg");
    fs::resize_file(pictures / "cut-short.jpg", fs::file_size(pictures / "cut-short.jpg") / 2);
    std::ofstream(pictures / "notes.jpg") << "a text file, not a picture";
    launch();
    tapSheetEntry("Edit");
    const auto picker = presentedOnHome<media::ImagePickerController>();
    ASSERT_TRUE(picker);
    const auto cellOf = [&](const std::string& name) -> std::shared_ptr<ui::CollectionViewCell> {
        const auto& assets = picker->assets();
        for (std::size_t i = 0; i < assets.size(); ++i)
            if (assets[i].localIdentifier == name) return picker->grid()->cellForItem({0, int(i)});
        return nullptr;
    };
    const std::string mark = media::PickerScreen::unreadableMark;
    ASSERT_TRUE(settleUntil([&] { return showsText(*cellOf("notes.jpg"), mark) && showsText(*cellOf("cut-short.jpg"), mark); }, 30))
        << "the files that cannot be read are not marked";
    EXPECT_FALSE(showsText(*cellOf("portrait.png"), mark));
    ASSERT_TRUE(host->writePNG(test::outputPath("home-picker-unreadable-marked.png")));
    for (const char* name : {"cut-short.jpg", "notes.jpg"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(tapPhoto(name));
        std::shared_ptr<ui::AlertController> alert;
        ASSERT_TRUE(settleUntil([&] {
            alert = std::dynamic_pointer_cast<ui::AlertController>(picker->presentedViewController());
            return alert != nullptr || presentedOnHome<media::ImagePickerController>() != picker;
        }, 30));
        ASSERT_EQ(presentedOnHome<media::ImagePickerController>(), picker) << "the picker stays open";
        ASSERT_TRUE(alert) << "the alert stands over the picker";
        EXPECT_EQ(alert->alertTitle(), "The selected image could not be opened.");
        ASSERT_TRUE(host->writePNG(test::outputPath("home-picker-unreadable-alert.png")));
        tap(*alert->buttonForAction(0));
        settle();
        EXPECT_FALSE(picker->presentedViewController());
        EXPECT_EQ(presentedOnHome<media::ImagePickerController>(), picker);
    }
    ASSERT_NO_FATAL_FAILURE(tapPhotoAndWaitForTheEditor());
}

// Enter in the picker's folder field lists the folder typed and leaves the keyboard with the
// field: the user selects the path and types another at once.
TEST_F(HomeRoutes, EnterInThePickersFolderFieldKeepsTheKeyboard) {
    offerPortrait();
    const fs::path other = root.path() / "other photos";
    fs::create_directories(other);
    fs::copy_file(test::dataPath("faces") / "closeup-hair.jpg", other / "closeup-hair.jpg");
    launch();
    tapSheetEntry("Edit");
    const auto picker = presentedOnHome<media::ImagePickerController>();
    ASSERT_TRUE(picker && picker->folderRow());
    ui::TextField& field = picker->folderRow()->field();
    tap(field);
    for (const fs::path& folder : {other, pictures}) {
        SCOPED_TRACE(folder.string());
        host->press(ui::EditingKey::selectAll);
        host->type(folder.string());
        host->press(ui::EditingKey::enter);
        settle();
        EXPECT_EQ(picker->folderRow()->problem(), "");
        ASSERT_EQ(picker->assets().size(), 1u);
        EXPECT_EQ(picker->assets().front().localIdentifier, folder == other ? "closeup-hair.jpg" : "portrait.png")
            << "the typed folder is listed";
        EXPECT_TRUE(field.isEditing()) << "the field keeps the keyboard";
    }
    EXPECT_EQ(field.text(), pictures.string());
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
