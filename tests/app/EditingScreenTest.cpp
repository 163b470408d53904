// The editing screen opening on a route: its parts, the first feature and tool of every route
// mapping, and a rendered screen of each feature on real photos.
#include "editor/AccessoriesPanel.hpp"
#include "editor/FaceEditingToolView.hpp"
#include "tests/app/EditorFixture.hpp"

using namespace pellix;

namespace {

// One row drives one pass of EveryRouteOpensItsFeatureAndTool: primary and secondary are copied
// into an EditorRouteInfo, and the other fields are what the opened screen must then show. An
// empty optional leaves that part of the route unset, which differs from the string "Nothing". The
// feature expected need not be the one named: the route "Face" with "WhitenTeeth" must end on
// Glimora, with Whiten open.
struct RouteCase {
    const char* name;
    std::optional<std::string> primary, secondary;
    FeatureIndex feature;          // the feature selected, and highlighted, afterwards
    std::optional<Tool> toolView;  // the tool view open afterwards
    // Kept apart from toolView because neither follows from the other: the filters row expects no
    // editing tool view and still a top bar that has slid away.
    bool topBarShown;  // a tool opened at start slides the top bar away
};

// Every route opens on a feature whose tab is the highlighted one: a tool the route does not know
// shows the face tools rather than whatever strip the menu happened to load on top.
const RouteCase kRoutes[] = {
    {"none", std::nullopt, std::nullopt, FeatureIndex::Face, std::nullopt, true},
    {"filters", "Filters", "Nothing", FeatureIndex::Filters, std::nullopt, false},
    {"face-nothing", "Face", "Nothing", FeatureIndex::Face, std::nullopt, true},
    {"face-retouch", "Face", "Retouch", FeatureIndex::Face, std::nullopt, true},
    {"face-smoothen", "Face", "SmoothenSkin", FeatureIndex::Face, Tool::Smoother, false},
    {"face-reshape", "Face", "ReshapeFaces", FeatureIndex::Face, Tool::Reshape, false},
    {"face-whiten", "Face", "WhitenTeeth", FeatureIndex::Glimora, Tool::Whiten, false},
    {"face-without-tool", "Face", std::nullopt, FeatureIndex::Face, std::nullopt, true},
    {"face-unknown-tool", "Face", "Sparkle", FeatureIndex::Face, std::nullopt, true},
    {"glimora", "Glimora", "Nothing", FeatureIndex::Glimora, std::nullopt, true},
    {"makeup", "Makeup", std::nullopt, FeatureIndex::Makeup, std::nullopt, true},
    {"unknown", "Stickers", std::nullopt, FeatureIndex::Face, std::nullopt, true},
};

// What the menu shows at the feature level of a feature.
const ui::View* shownFor(const MenuBar& menu, FeatureIndex feature) {
    // Gives the view itself, so that a test can compare pointers and know that this very strip is
    // on show, not one like it.
    switch (feature) {
        case FeatureIndex::Face: return menu.faceToolCollection().get();
        case FeatureIndex::Glimora: return menu.glimoraToolCollection().get();
        case FeatureIndex::Makeup: return menu.makeupToolCollection().get();
        // Filters is matched by its panel, where the cases around it use a tool collection.
        case FeatureIndex::Filters: return menu.panel(Tool::Filters).get();
        case FeatureIndex::Adjust: return menu.adjustToolCollection().get();
        // Accessories gives null. No row of kRoutes selects it, so the comparison in the route
        // test never meets that null.
        case FeatureIndex::Accessories: break;
    }
    return nullptr;
}

// Adds nothing to the fixture but a suite name. The cases that leave the face picker take it by
// reference, so their lambdas can call tap and tapTab on the running test.
class EditingScreen : public test::EditorFixture {};

}  // namespace

TEST_F(EditingScreen, OpensWithCanvasMenuSliderStripBannerAndTopBar) {
    open(test::portraitImage());
    // An assertion that stops the test, since the lines after it go through both pointers.
    ASSERT_TRUE(screen->canvasView && screen->menuBar);
    EXPECT_EQ(navigation->topViewController(), screen.get());
    EXPECT_TRUE(canvas().hasPicture());
    EXPECT_EQ(MaskManager::shared().faceCount(), 1);
    ASSERT_TRUE(menu().extendedMenubar());
    EXPECT_EQ(menu().extendedMenubar()->bounds().width(), 80);
    // The strip's height is tied to the width of the bottom slider: a slider 300 wide asks for a
    // strip 322 high. A change to the slider's width has to carry the strip along.
    EXPECT_EQ(menu().extendedMenubar()->bounds().height(), menu().bottomSlider().bounds().width() + 22);
    // The scroll view fills the space between the top bar and the menu.
    const ui::Window& window = host->window();
    const double top = window.safeAreaInsets().top, bottom = window.safeAreaInsets().bottom;
    // With a window 800 high, insets of 20 and 0 and menu content of 200, the scroll view must be
    // 800 - 20 - 44 - 200 - 0 = 536 high. Nothing is taken off for the banner, whose 50 points
    // therefore lie over the canvas area.
    EXPECT_DOUBLE_EQ(container().scrollView->frame().height(),
                     window.bounds().height() - top - 44 - menu().contentHeight() - bottom);
    // The menu's frame runs to the window's lower edge, so the bottom inset lies inside it. That
    // is why the height above subtracts the content height and the inset separately.
    EXPECT_DOUBLE_EQ(menu().frame().maxY(), window.bounds().height());
    ASSERT_TRUE(screen->adBannerView);
    EXPECT_EQ(screen->adBannerView->bounds().height(), 50);
    EXPECT_EQ(screen->adBannerView->alpha(), 1) << "the house banner arrived";
    EXPECT_TRUE(screen->adBannerView->adPicture());
    EXPECT_EQ(screen->adBannerView->frame().minY(), screen->viewTopBarContainer->frame().maxY());
    EXPECT_TRUE(screen->btnSwapFaces->isHidden());
    // The cast turns the screen into the base the delegate is held as. A base of a class with
    // several can have another address than the whole object, so both sides have to be the same
    // base pointer.
    EXPECT_EQ(ProjectManager::shared().backgroundSaveDelegate().get(),
              static_cast<ProjectBackgroundSaveDelegate*>(screen.get()));
    writeScreen("editor-open-portrait.png");
}

// The picture zoomed in with the wheel, then dragged with the mouse and pinched with two fingers:
// the canvas shows no scroll bars while the picture moves.
TEST_F(EditingScreen, TheCanvasShowsNoScrollBarsWhileZoomedDraggedOrPinched) {
    openWithoutFaces(test::portraitImage());
    ui::ScrollView& scroll = *container().scrollView;
    // Converting to a null view gives window coordinates, which the wheel and pointer calls below
    // are given.
    const core::Rect2D shown = scroll.convertRectTo(scroll.bounds(), nullptr);
    const core::Point2D middle{shown.midX(), shown.midY()};
    // Zooming comes first because a picture that fits its view has nowhere to be dragged. The two
    // assertions below make sure that it overflows on both axes before the drag is judged.
    for (int notch = 0; notch < 8; ++notch) host->wheel(middle, {0, 1});
    settle();
    ASSERT_GT(scroll.contentSize().height, scroll.bounds().height()) << "zoomed in past the canvas";
    ASSERT_GT(scroll.contentSize().width, scroll.bounds().width());

    bool barSeen = false;
    // Once true, barSeen stays true, so a bar that shows at one step and is gone by the next still
    // fails the test. Looking just once at the end would miss it.
    const auto look = [&] { barSeen = barSeen || scroll.scrollIndicator(0) || scroll.scrollIndicator(1); };
    // Read anew for each event, as the host's time is advanced between them and a gesture depends
    // on the times of its events.
    const auto now = [] { return core::Clock::current().now(); };
    host::PointerInput& pointer = host->pointer();
    const core::Point2D before = scroll.contentOffset();
    pointer.press(middle, now());
    // Six steps of 12 and 9 end at 72 and 54 from the middle, the point where the button is
    // released below, so the release itself adds no movement.
    for (int step = 1; step <= 6; ++step) {
        host->advance(0.02);
        pointer.drag({middle.x + 12 * step, middle.y + 9 * step}, now());
        look();
    }
    EXPECT_NE(scroll.contentOffset(), before) << "the drag moved the picture";
    pointer.release({middle.x + 72, middle.y + 54}, now());
    settle();
    // Read after settling, so that what the drag leaves running is over and a larger zoom
    // afterwards comes from the pinch.
    const double zoom = scroll.zoomScale();
    for (int step = 1; step <= 4; ++step) {
        pointer.pinch(middle, 1.1, now());
        host->advance(0.02);
        look();
    }
    EXPECT_GT(scroll.zoomScale(), zoom) << "the pinch zoomed";
    pointer.endTwoFingers(now());
    settle();
    EXPECT_FALSE(barSeen);
}

// The house banner says what it offers in words over its picture, and a click on it is seen: the
// banner blinks and comes back.
TEST_F(EditingScreen, TheBannerShowsItsHeadlineAndBlinksWhenClicked) {
    open(test::portraitImage());
    auto& banner = *shown().adBannerView;
    ASSERT_EQ(banner.alpha(), 1) << "the house banner arrived";
    // Taken before the click, so every look samples the same piece of the window whatever the
    // banner does meanwhile.
    const core::Rect2D place = banner.convertRectTo(banner.bounds(), nullptr);
    // Where the words would stand: right of the advertiser's mark at the picture's left.
    const cv::Rect words(int(place.minX() + place.width() * 0.25), int(place.minY() + 4), int(place.width() * 0.7),
                         int(place.height() - 8));
    // Renders at scale 1, so window points serve directly as pixel positions. It gives the count
    // of nearly white pixels (grey above 245), which stands for the lettering, and the mean grey,
    // which shows the blink. For a banner 400 by 50 the area sampled starts 100 from its left and
    // is 280 by 42.
    const auto look = [&] {
        const img::Bitmap frame = host->renderFrame(1);
        cv::Mat grey;
        cv::cvtColor(frame.mat()(words), grey, cv::COLOR_BGRA2GRAY);
        return std::pair{cv::countNonZero(grey > 245), cv::mean(grey)[0]};
    };
    const auto [whitePixels, brightness] = look();
    writeScreen("editor-banner.png");
    EXPECT_GT(whitePixels, 60) << "no words on the banner";
    EXPECT_FALSE(banner.adHeadline().empty());

    host->tap({place.midX(), place.midY()});
    // Half the blink's length stops the clock in the middle of it. Settling for longer could let
    // the banner come back before it is looked at.
    settle(AdBannerView::clickBlinkSeconds / 2);
    writeScreen("editor-banner-clicked.png");
    // The blink has to brighten the area clearly: from a mean of 120 it must pass 140. After the
    // next settle the mean must be within 2 of where it began.
    EXPECT_GT(look().second, brightness + 20) << "the click shows nothing";
    settle(1);
    EXPECT_EQ(banner.alpha(), 1);
    EXPECT_NEAR(look().second, brightness, 2) << "the banner comes back as it was";
}

TEST_F(EditingScreen, EveryRouteOpensItsFeatureAndTool) {
    for (const auto& c : kRoutes) {
        SCOPED_TRACE(c.name);
        EditorRouteInfo route;
        route.primaryTool = c.primary;
        route.secondaryTool = c.secondary;
        open(test::portraitImage(), route);
        EXPECT_EQ(menu().selectedFeature(), c.feature);
        // The highlighted tab, the selected feature and the strip on show are checked one by one,
        // because the menu could change one of them and leave another behind.
        EXPECT_EQ(menu().featureCollection().selectedCellNo, c.feature.rawValue()) << "the highlighted tab";
        EXPECT_EQ(menu().selectedFeatureView(), shownFor(menu(), c.feature)) << "the tools shown";
        if (c.toolView) {
            EXPECT_EQ(menu().activeEditingToolView(), menu().toolView(*c.toolView));
        } else {
            EXPECT_FALSE(menu().activeEditingToolView());
        }
        // Compares two truth values: a top bar in place starts at 0, and any other position counts
        // as slid away.
        EXPECT_EQ(screen->viewTopBarContainer->frame().minY() == 0, c.topBarShown);
        writeScreen(std::string("editor-route-") + c.name + ".png");
        navigation->popToRootViewController(false);
        // The pop takes the screen off the navigation stack and the reset drops the fixture's own
        // hold on it. Both come before the next route opens, so that no row is judged on an
        // earlier screen.
        screen.reset();
        settle();
    }
}

// Back, Share and Save, and the banner beneath them, stand in one place whatever route opened the
// editor: a new project, a reopened one, or the accessories with a picked artwork, whose tool is
// open at first with all its sub-tools inside the window and gives the bar back once done.
TEST_F(EditingScreen, TheTopBarAndBannerStandInOnePlaceWhateverTheRoute) {
    struct Case {
        const char* name;
        const char* type;
        bool artwork;
    };
    // The order matters: the first case fills the reference frames, and the accessories case reads
    // them while its tool is still open, before it has measured any of its own.
    const Case cases[] = {{"new-project", EditorRouteInfo::startNewProject, false},
                          {"reopened-project", EditorRouteInfo::edit, false},
                          {"accessories", EditorRouteInfo::startNewProject, true}};
    const auto inWindow = [](const ui::View& view) { return view.convertRectTo(view.bounds(), nullptr); };
    const core::Rect2D window = host->window().bounds();
    // Keeps clear of the top inset but allows the bottom one, so a part may reach down to the
    // window's lower edge.
    const auto whole = [&](const core::Rect2D& r) {
        return r.minX() >= 0 && r.maxX() <= window.maxX() && r.minY() >= host->window().safeAreaInsets().top &&
               r.maxY() <= window.maxY();
    };
    std::vector<core::Rect2D> first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorRouteInfo route;
        route.type = c.type;
        if (c.artwork) route.artWorkPicked = test::solidPicture(120, 60, {30, 30, 200});
        open(test::portraitImage(), route);
        if (c.artwork) {
            const auto tools = std::dynamic_pointer_cast<FaceEditingToolView>(menu().activeEditingToolView());
            ASSERT_TRUE(tools) << "the accessories tool opens at first";
            const int count = static_cast<int>(tools->arrFeatures.size());
            ASSERT_EQ(count, 6);
            for (int i = 0; i < count; ++i) {
                const auto cell = tools->toolBar()->cellForItem({0, i});
                // A sub-tool scrolled out of sight may have no cell to measure, so a missing cell
                // counts as a failure too.
                ASSERT_TRUE(cell) << "sub-tool " << i << " has no cell in sight";
                EXPECT_TRUE(whole(inWindow(*cell))) << "sub-tool " << i << " is cut at the window's edge";
            }
            // The last entry of the reference is the banner, following the order in which frames
            // is filled below. Adding a part after it there would make this line compare the wrong
            // one.
            EXPECT_EQ(inWindow(*shown().adBannerView), first.back()) << "the banner keeps its place while the tool is open";
            writeScreen("editor-top-bar-accessories-tool.png");
            // The tool has to be closed before the frames are taken, since the bar's buttons are
            // out of their place while it is open.
            tap(menu().btnDone());
            settle();
        }
        const std::vector<core::Rect2D> frames{inWindow(*shown().btnBack), inWindow(*shown().btnShare),
                                               inWindow(*shown().btnSave), inWindow(*shown().adBannerView)};
        for (const auto& frame : frames) EXPECT_TRUE(whole(frame)) << "a part of the bar is outside the window";
        // The first case is thereby compared with itself and passes; the later ones are held to
        // its frames exactly, without tolerance.
        if (first.empty()) first = frames;
        EXPECT_EQ(frames, first) << "the bar or the banner moved with the route";
        writeScreen(std::string("editor-top-bar-") + c.name + ".png");
        navigation->popToRootViewController(false);
        screen.reset();
        settle();
    }
}

TEST_F(EditingScreen, TeethRouteOpensWhiteningOnTheOnlyFaceAndWaitsForAPickWithTwo) {
    EditorRouteInfo route;
    route.primaryTool = "Glimora";
    route.secondaryTool = "WhitenTeeth";
    open(test::portraitImage(), route);
    EXPECT_FALSE(screen->pendingTeethWhiteAction) << "one face: chosen at once";
    EXPECT_EQ(menu().activeEditingToolView(), menu().toolView(Tool::Whiten));
    // Waits for the spinner to go before the screen is popped, so that work begun for the first
    // photo is not still running when the second one opens.
    ASSERT_TRUE(waitFor([] { return !LoadingHud::sharedEXT()->isShown(); }));
    settle();
    navigation->popToRootViewController(false);
    screen.reset();

    open(test::facePhoto(test::kTwoFacePhoto), route);
    // Two faces are what makes the picker appear, so a different count stops the test here instead
    // of failing further down for an unclear reason.
    ASSERT_EQ(MaskManager::shared().faceCount(), 2);
    settle();
    EXPECT_TRUE(screen->pendingTeethWhiteAction) << "two faces: the user picks one first";
    EXPECT_TRUE(screen->isFacePickerShown());
    writeScreen("editor-face-picker-two-faces.png");
}

// The face picker dims the whole screen, whatever route opened it (Start New's teeth whitening,
// the home screen's tile, a reopened project's tab): the top bar and the banner lie under the
// dimming, and its line of instruction stands whole between the bars.
TEST_F(EditingScreen, TheFacePickerDimsTheWholeScreenAndItsLineStandsWholeBetweenTheBars) {
    struct Case {
        const char* name;
        const char* type;
        std::optional<std::string> primary, secondary;
    };
    const Case cases[] = {{"start-new-whiten", EditorRouteInfo::startNewProject, "Face", "WhitenTeeth"},
                          {"tile-whiten", EditorRouteInfo::startNewProject, "Glimora", "WhitenTeeth"},
                          {"reopened-tab", EditorRouteInfo::edit, std::nullopt, std::nullopt}};
    const auto inWindow = [](const ui::View& view) { return view.convertRectTo(view.bounds(), nullptr); };
    const auto overlaps = [](const core::Rect2D& a, const core::Rect2D& b) { return !a.intersection(b).isEmpty(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorRouteInfo route;
        route.type = c.type;
        route.primaryTool = c.primary;
        route.secondaryTool = c.secondary;
        open(test::facePhoto(test::kTwoFacePhoto), route);
        // The reopened project names no tool, so the picker has to be called up by tapping a tab
        // that works on a face.
        if (!c.primary) tapTab(FeatureIndex::Glimora);
        ASSERT_TRUE(shown().isFacePickerShown());
        const img::Bitmap frame = host->renderFrame(1);
        // Writes a bitmap made from the frame, because the frame itself is read again for the
        // brightness below.
        ASSERT_TRUE(img::Image::make(img::Bitmap(frame))->writePNG(test::outputPath(std::string("editor-face-picker-") + c.name + ".png")));

        const auto line = screen->faceSwapView().instructionLabel.lock();
        ASSERT_TRUE(line);
        const core::Rect2D placed = inWindow(*line);
        const core::Rect2D topBar = inWindow(*screen->viewTopBarContainer), banner = inWindow(*screen->adBannerView),
                           menuBar = inWindow(menu());
        EXPECT_FALSE(overlaps(placed, topBar)) << "the line lies over the top bar";
        EXPECT_FALSE(overlaps(placed, banner)) << "the line lies over the banner";
        EXPECT_FALSE(overlaps(placed, menuBar)) << "the line lies over the menu";
        // Asks the label how high its text needs to be at the width it was given. If the wrapped
        // text needs 40 and the label got 36, its last line is cut.
        EXPECT_GE(placed.height(), line->sizeThatFits({placed.width(), 0}).height) << "the line is cut";
        for (const auto& face : container().faceRectsInSuperview())
            EXPECT_FALSE(overlaps(placed, face)) << "the line lies over a face";

        // Under the dimming, the white top bar and the bright banner are dark.
        const auto brightness = [&](const core::Rect2D& r) {
            // The frame was rendered at scale 1, so the rectangle needs no scaling. The mean is
            // over the three colour channels; alpha is left out, as an opaque 255 would lift the
            // result.
            const cv::Scalar mean = cv::mean(frame.mat()(cv::Rect(int(r.minX()), int(r.minY()), int(r.width()), int(r.height()))));
            return (mean[0] + mean[1] + mean[2]) / 3;
        };
        EXPECT_LT(brightness(banner), 60) << "the banner stands bright over the dimming";
        EXPECT_LT(brightness(topBar), 60) << "the top bar stands bright over the dimming";
        navigation->popToRootViewController(false);
        screen.reset();
        settle();
    }
}

// The face picker always has a way out: a tap outside the faces (also on the back button or a tab
// under the dimming) or Escape closes it with no face chosen. The user keeps the tab and the tool
// they chose: Start New's teeth whitening opens on the face that is current.
TEST_F(EditingScreen, LeavingTheFacePickerWithoutAFaceKeepsTheChosenTabAndTool) {
    EditorRouteInfo route;
    route.primaryTool = "Face";
    route.secondaryTool = "WhitenTeeth";  // Start New, "Whiten Teeth"
    open(test::facePhoto(test::kTwoFacePhoto), route);
    ASSERT_EQ(MaskManager::shared().faceCount(), 2);
    ASSERT_TRUE(shown().isFacePickerShown());
    // Remembered before anything is tapped: each way of leaving the picker below must bring back
    // this same index.
    const int face = container().canvas().currentFaceIndex;
    host->tap({4, shown().view().bounds().height() / 2});  // outside the faces
    settle();
    EXPECT_FALSE(shown().isFacePickerShown());
    EXPECT_EQ(menu().selectedFeature(), std::optional<FeatureIndex>(FeatureIndex::Glimora)) << "the tab the route chose";
    EXPECT_EQ(menu().activeEditingToolView(), menu().toolView(Tool::Whiten)) << "the tool the user chose";
    EXPECT_FALSE(screen->pendingTeethWhiteAction);
    EXPECT_EQ(container().canvas().currentFaceIndex, face) << "no face chosen";
    EXPECT_FALSE(screen->btnSwapFaces->isHidden()) << "another face can still be picked";
    waitForMasks();
    writeScreen("editor-face-picker-left-whitening.png");
    // Closes the whitening tool, so that the cases below start from the feature level, where they
    // expect no active tool.
    tap(menu().btnCancel());
    settle();

    struct Case {
        const char* name;
        std::function<void(EditingScreen&)> leave;
    };
    // Each tap lands on something that would act if the picker were not up. Here it may do no more
    // than close the picker: the screen stays on top, and Adjust is not selected.
    const Case cases[] = {
        {"back button", [](EditingScreen& t) { t.tap(*t.shown().btnBack); }},
        {"another tab", [](EditingScreen& t) { t.tapTab(FeatureIndex::Adjust); }},
        {"Escape", [](EditingScreen& t) { EXPECT_TRUE(t.host->press(ui::KeyCommand::escape)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ends on the Face tab, so choosing Makeup here is a real change of tab and
        // brings the picker up again.
        if (!shown().isFacePickerShown()) tapTab(FeatureIndex::Makeup);
        ASSERT_TRUE(shown().isFacePickerShown());
        c.leave(*this);
        settle();
        EXPECT_FALSE(shown().isFacePickerShown());
        // This block on input belongs to the whole application. Left on, it would swallow the taps
        // of the cases that follow.
        EXPECT_FALSE(ui::Application::shared().isIgnoringInteractionEvents());
        EXPECT_EQ(navigation->topViewController(), screen.get());
        EXPECT_EQ(menu().selectedFeature(), std::optional<FeatureIndex>(FeatureIndex::Makeup)) << "the tab chosen";
        EXPECT_EQ(menu().activeTool(), Tool::None);
        EXPECT_EQ(container().canvas().currentFaceIndex, face) << "no face chosen";
        tapTab(FeatureIndex::Face);
    }
    tapTab(FeatureIndex::Makeup);
    // After three exits without a choice, an ordinary pick must still work, which shows that
    // leaving the picker did not disable it.
    pickFace(1);
    EXPECT_EQ(screen->currentFaceIndex, 1) << "a face is still picked by a tap inside it";
    EXPECT_EQ(menu().selectedFeature(), std::optional<FeatureIndex>(FeatureIndex::Makeup));
}

// The lip colour's Brightness and the hair colour's Coverage slider strip stands over the canvas,
// 10 in from its trailing edge and 50 above the bottom of its scroll view, clear of the compare
// button and of the panel's tabs.
TEST_F(EditingScreen, TheSecondSliderStandsOverTheCanvasClearOfTheCompareButtonAndTheTabs) {
    openWithMasks(test::portraitImage());
    const std::pair<Tool, PanelRecord> looks[] = {{Tool::Lip, PanelRecord::of(test::redLips())},
                                                  {Tool::Hair, PanelRecord::of(test::auburnHair())}};
    for (const auto& [tool, look] : looks) {
        SCOPED_TRACE(std::string(tool.rawValue()));
        openTool(FeatureIndex::Makeup, tool);
        waitForMasks();
        // Hands the look to the menu as a panel would, without waiting for a catalogue. The strip
        // is expected only after this, as it needs a look to adjust.
        menu().didSelectItem(tool, look);
        settle();
        const auto strip = menu().extendedMenubar();
        ASSERT_TRUE(strip);
        ASSERT_FALSE(strip->isHidden());
        writeScreen(std::string("editor-second-slider-") + std::string(tool.rawValue()) + ".png");
        const auto inWindow = [](const ui::View& v) { return v.convertRectTo(v.bounds(), nullptr); };
        const core::Rect2D placed = inWindow(*strip);
        const ui::View& scroll = *container().scrollView;
        // The two margins are measured from different views: the lower one from the scroll view,
        // the trailing one from its container. With the scroll view ending at 600 and the
        // container at 400, the strip must end at 550 and 390.
        EXPECT_NEAR(placed.maxY(), inWindow(scroll).maxY() - 50, 0.5);
        EXPECT_NEAR(placed.maxX(), inWindow(container()).maxX() - 10, 0.5);
        // The compare button sits above the panel's tabs: what clears it clears them too.
        EXPECT_LE(placed.maxY(), inWindow(menu().btnCompare()).minY()) << "above the compare button";
        // Cancelling drops the lip colour, so the hair colour is tried on an unedited picture.
        menu().btnCancel(nullptr);
        settle();
    }
}

TEST_F(EditingScreen, FaceFeaturesOnAPhotoWithoutFacesSayNoFaceDetectedAndFallBackToFace) {
    EditorRouteInfo route;
    route.primaryTool = "Makeup";
    open(test::facePhoto("no-people-dogs.jpg"), route);
    EXPECT_EQ(MaskManager::shared().faceCount(), 0);
    // The route asked for Makeup, but without a face the screen must already stand on Face. The
    // tap on Glimora below then has to raise the alert and leave that selection alone.
    EXPECT_EQ(menu().selectedFeature(), std::optional<FeatureIndex>(FeatureIndex::Face));

    tapTab(FeatureIndex::Glimora);
    const auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "No Face Detected");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0].title, "OK");
    writeScreen("editor-no-face-alert.png");
    alert->tapAction(0);
    settle();
    EXPECT_EQ(menu().selectedFeature(), std::optional<FeatureIndex>(FeatureIndex::Face));
}

TEST_F(EditingScreen, RendersEachFeatureOnThePortraitAndTheTwoFacePhoto) {
    const std::pair<const char*, img::ImagePtr> photos[] = {{"portrait", test::portraitImage()},
                                                             {"two-faces", test::facePhoto(test::kTwoFacePhoto)}};
    for (const auto& [name, photo] : photos) {
        openWithMasks(photo);
        for (const FeatureIndex feature : {FeatureIndex::Face, FeatureIndex::Glimora, FeatureIndex::Makeup,
                                           FeatureIndex::Filters, FeatureIndex::Adjust, FeatureIndex::Accessories}) {
            tapTab(feature);
            if (screen->isFacePickerShown()) {
                writeScreen(std::string("editor-") + name + "-face-picker.png");
                const auto faces = container().faceRectsInSuperview();
                ASSERT_FALSE(faces.empty());
                // Picks the last face by the middle of its box. The check below relies on the
                // boxes coming in the order of the face indices: with two boxes, index 1 must
                // become current.
                host->tap({faces.back().midX(), faces.back().midY()});
                settle();
                EXPECT_FALSE(screen->isFacePickerShown());
                EXPECT_EQ(screen->currentFaceIndex, static_cast<int>(faces.size()) - 1);
            }
            // Indexed by the feature's raw value, so the names must keep that order, and a new
            // feature needs its name here before it joins the loop.
            static const char* const kFeatureNames[] = {"face", "glimora", "makeup", "filters", "adjust", "accessories"};
            writeScreen(std::string("editor-") + name + "-feature-" + kFeatureNames[feature.rawValue()] + ".png");
            // The picture is written first, so the browser is in it. It is then dismissed, as it
            // would cover the tab tapped next.
            if (navigation->presentedViewController()) {
                navigation->dismiss(false);  // the artwork browser the accessories tool opens
                settle();
            }
            // Some tabs open a tool straight away. It is cancelled so that the next feature starts
            // from the tabs with nothing pending.
            if (menu().activeTool() != Tool::None) {
                menu().btnCancel(nullptr);
                settle();
            }
        }
        navigation->popToRootViewController(false);
        screen.reset();
        settle();
    }
}

TEST_F(EditingScreen, AOnePixelPhotoOpensAndItsFaceToolsSayNoFaceDetected) {
    img::Bitmap pixel(1, 1);
    // The channels are in the order blue, green, red, alpha, so the single pixel is an opaque
    // brown. Setting it gives the picture a known content.
    pixel.mat().setTo(cv::Scalar(40, 80, 160, 255));
    open(img::Image::make(std::move(pixel)));
    EXPECT_TRUE(canvas().hasPicture());
    tapTab(FeatureIndex::Makeup);
    const auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "No Face Detected");
    alert->tapAction(0);
    settle();
    // Saving comes after the alert is closed. It must work on a single pixel too, give the screen
    // its touches back and leave a file behind.
    tapSaveAndWait();
    EXPECT_TRUE(screen->view().isUserInteractionEnabled());
    ASSERT_TRUE(screen->exportManager->lastSavedFile);
}

TEST_F(EditingScreen, ThePickerRouteRefusesAPictureWithoutPixels) {
    EditorRouteInfo route;
    // Two refusals are told apart: here the route has no picture at all, and below it has an image
    // object whose bitmap is empty. A check for a missing picture alone would let the second
    // through.
    EXPECT_FALSE(EditorRouter::routingViewController(*navigation, route));
    route.media = img::Image::make(img::Bitmap());
    EXPECT_FALSE(EditorRouter::routingViewController(*navigation, route));
    // No screen was opened before, so an empty stack shows that neither refusal pushed one.
    EXPECT_EQ(navigation->topViewController(), nullptr);
}
