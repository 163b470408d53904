/*
 * Drives the permission checks, alerts, save overlay, loading indicator and their text helpers as
 * a user meets them, with real taps and rendered pixels. Most tests share a fixture holding a
 * temporary root, a manual clock and a scene: a test makes a call, lets the scene settle so that
 * queued tasks and animations run, then reads the view tree, the recorded calls or a rendered
 * frame. The URL handler, the media prompt, the device idiom and the loading indicator are shared
 * by the whole process, so a test that changes one clears, restores or hides it before the next
 * begins. Legibility is judged by a contrast ratio between pixels of the rendered window.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/AlertController.hpp"
#include "foundation/AlertManager.hpp"
#include "foundation/AppInfo.hpp"
#include "foundation/LoadingHud.hpp"
#include "foundation/ZVRAccessChecker.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/media/Authorization.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/ui/Screen.hpp"
#include "tests/foundation/MediaTestSupport.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

using namespace pellix;
using media::AuthorizationStatus;
using media::MediaService;

namespace {

// Counts what reaches the settings page while alive.
struct SettingsPage {
    // The handler keeps a pointer to this object, so the object must stay where it was built,
    // neither copied nor moved, for as long as it is registered.
    SettingsPage() {
        media::URLOpener::shared().setHandler("app-settings", [this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Without this the shared opener would keep a handler that writes into a destroyed vector. It
    // leaves no handler at all instead of putting an earlier one back, so only one of these should
    // live at a time.
    ~SettingsPage() { media::URLOpener::shared().setHandler("app-settings", nullptr); }
    std::vector<std::string> opened;
};

// The contrast of two colours as a screen shows them: 1 (none) to 21; text reads well from 4.5.
double contrast(const cv::Vec4b& a, const cv::Vec4b& b) {
    const auto luminance = [](const cv::Vec4b& p) {
        // Undoes the sRGB curve for one channel of 0 to 255. Values up to 10 take the straight
        // part: 10 / 255 = 0.0392, then / 12.92 = 0.0030. From 11 (0.0431) on, the power applies.
        const auto linear = [](int c) {
            const double v = c / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        // The pixels are in OpenCV's blue, green, red order, so index 2 is red. The weights add up
        // to 1, which makes white exactly 1.
        return 0.2126 * linear(p[2]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[0]);
    };
    const double x = luminance(a), y = luminance(b);
    // Taking the larger over the smaller makes the order of the arguments irrelevant, and the 0.05
    // keeps the divisor above zero for black.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The window's frame at one pixel a point, and its pixels in a rectangle of window points.
struct ShownFrame {
    // Layout comes first so that the picture shows frames that are up to date. A constructor
    // cannot hold a fatal ASSERT, so a failed render is reported by EXPECT and `pixels` stays
    // empty.
    explicit ShownFrame(ui::Window& window) {
        window.layoutIfNeeded();
        auto rendered = ui::Compositor::render(window, 1, true);
        EXPECT_TRUE(rendered);
        // The copy gives this object pixels of its own, independent of the rendered image, which
        // goes away when the constructor ends.
        if (rendered) pixels = rendered->mat().clone();
    }
    // One point is one pixel here, so points serve directly as columns and rows. The start is
    // rounded up and the size down: x 10.4 with width 20.8 gives columns 11 to 30. The result
    // shares memory with `pixels`; clone it to keep a separate copy.
    cv::Mat in(const core::Rect2D& r) const {
        const cv::Rect cut(static_cast<int>(std::ceil(r.minX())), static_cast<int>(std::ceil(r.minY())),
                           static_cast<int>(std::floor(r.width())), static_cast<int>(std::floor(r.height())));
        // The intersection trims a rectangle that reaches past the window, since OpenCV refuses a
        // region outside the image.
        return pixels(cut & cv::Rect(0, 0, pixels.cols, pixels.rows));
    }
    // The pixel of least or most green (as good as brightness for greys and white text).
    static cv::Vec4b extreme(const cv::Mat& area, bool brightest) {
        // The area must hold at least one pixel, because the first one is the starting value.
        cv::Vec4b found = area.at<cv::Vec4b>(0, 0);
        area.forEach<cv::Vec4b>([&](const cv::Vec4b& p, const int*) {
            if (brightest ? p[1] > found[1] : p[1] < found[1]) found = p;
        });
        return found;
    }
    cv::Mat pixels;
};

// Members are built in the order they are declared, so the scene is created with the temporary
// root and the manual clock already in place, and is destroyed before either of them.
class Alerts : public ::testing::Test {
protected:
    // The prompt installed by the permission test refers to local variables of its loop, so it
    // must not outlive the test.
    void TearDown() override { media::MediaAuthorization::setPrompt(nullptr); }
    // Gives null both when nothing is presented and when the presented screen is not an alert, so
    // a comparison with an expected alert fails in either case.
    std::shared_ptr<ui::AlertController> shownAlert() {
        return std::dynamic_pointer_cast<ui::AlertController>(scene.screen->presentedViewController());
    }
    test::TempRoot root;
    core::ScopedManualClock clock;
    test::Scene scene;
};

// Each status is tried on both services. A settled status answers without a prompt; only
// `notDetermined` asks, and then the user's answer decides. The second flag tells an old refusal
// from a fresh one: a stored `denied` reports (false, true), while a denial given to the prompt
// just now reports (false, false).
TEST_F(Alerts, PermissionChecksAnswerFromTheStatusOrAskOnce) {
    struct Case {
        AuthorizationStatus status;
        AuthorizationStatus answer;  // what the user says when asked
        bool granted, refusedBefore, asks;
    } cases[] = {
        {AuthorizationStatus::authorized, {}, true, false, false},
        {AuthorizationStatus::limited, {}, true, false, false},
        {AuthorizationStatus::denied, {}, false, true, false},
        {AuthorizationStatus::restricted, {}, false, true, false},
        {AuthorizationStatus::notDetermined, AuthorizationStatus::denied, false, false, true},
        {AuthorizationStatus::notDetermined, AuthorizationStatus::authorized, true, false, true},
        {AuthorizationStatus::notDetermined, AuthorizationStatus::limited, true, false, true},
    };
    for (const auto service : {MediaService::photoLibrary, MediaService::camera}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.status)) + " answered " + std::to_string(static_cast<int>(c.answer)));
            media::MediaAuthorization::setStatus(service, c.status);
            // Declared inside the loop, so the count belongs to one check. The prompt set below
            // replaces that of the previous case, whose captured variables are gone.
            int asked = 0;
            media::MediaAuthorization::setPrompt([&](MediaService) {
                ++asked;
                return c.answer;
            });
            // Answers are collected in a list instead of a single flag, so a completion called
            // twice before the wait ends would fail the comparison.
            std::vector<std::pair<bool, bool>> answers;
            bool onMain = false;
            auto completion = [&](bool granted, bool refused) {
                answers.emplace_back(granted, refused);
                onMain = core::isMainThread();
            };
            if (service == MediaService::photoLibrary)
                ZVRAccessChecker::checkPhotoAccessStatusWithCompletion(completion);
            else
                ZVRAccessChecker::checkCameraAccessStatusWithCompletion(completion);
            // The completion may arrive from a later task, so the run loop is turned until it has.
            // Fatal on failure, as the checks below mean nothing without an answer.
            ASSERT_TRUE(core::RunLoop::runUntil([&] { return !answers.empty(); }));
            EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{c.granted, c.refusedBefore}}));
            EXPECT_TRUE(onMain);
            EXPECT_EQ(asked, c.asks ? 1 : 0);
        }
    }
    ZVRAccessChecker::checkCameraAccessStatusWithCompletion(nullptr);  // allowed, and nothing happens
}

TEST_F(Alerts, DesktopAccessIsGrantedUntilTheSettingsSayOtherwise) {
    for (auto service : {MediaService::photoLibrary, MediaService::camera})
        EXPECT_EQ(media::MediaAuthorization::status(service), AuthorizationStatus::authorized);
    // The status is looked up at each call: the loop above has already read this service as
    // authorized, and the changed setting still takes effect.
    core::UserDefaults::standard().setValue("PhotoLibraryAuthorization", 99);
    EXPECT_EQ(media::MediaAuthorization::status(MediaService::photoLibrary), AuthorizationStatus::denied)
        << "a value no status has is no access";
}

// Shows every alert once for each of its buttons, as a tap closes it. With six alerts of two
// actions each, that makes twelve rounds, and each checks the texts, the styles, the closing and
// whether the settings page was opened.
TEST_F(Alerts, EveryAlertHasItsTextsAndActions) {
    using Style = ui::AlertActionStyle;
    struct Action {
        std::string title;
        Style style;
        bool opensSettings;
    };
    struct Case {
        const char* name;
        // A function instead of a finished alert, because each round needs a newly presented one.
        std::function<std::shared_ptr<ui::AlertController>()> show;
        bool presentedAtOnce;
        std::string title, message;
        std::vector<Action> actions;
    } cases[] = {
        {"photo permission", [&] { return ZVRAccessChecker::showPhotoAccessSettingAlert(scene.screen); }, false,
         "Permission Denied!",
         "Pellix does not have access to Photo Library. Open Settings and enable access. Thank you.",
         {{"Cancel", Style::cancel, false}, {"Settings", Style::defaultStyle, true}}},
        {"camera permission", [&] { return ZVRAccessChecker::showCameraPermissionAlert(scene.screen); }, true,
         "Permission Denied!",
         "Pellix does not have access to Device Camera. Open Settings and enable access. Thank you.",
         {{"Cancel", Style::defaultStyle, false}, {"Settings", Style::defaultStyle, true}}},
        {"storage, picker route",
         [&] { return ZVRAccessChecker::showNotEnoughStorageSettingAlert("Not enough storage", "You can manage your storage in settings.", scene.screen); },
         false, "Not enough storage", "You can manage your storage in settings.",
         {{"Done", Style::defaultStyle, false}, {"Settings", Style::defaultStyle, true}}},
        {"storage on the visible screen",
         [&] { return ZVRAccessChecker::showNotEnoughStorageSettingAlert("Not enough storage", "Your project contents may not save properly."); },
         false, "Not enough storage", "Your project contents may not save properly.",
         {{"Done", Style::defaultStyle, false}, {"Settings", Style::defaultStyle, true}}},
        {"export storage", [&] { return AlertManager::showNotEnoughStorageAlert(scene.screen); }, true,
         "Not enough storage", "You can manage your storage in settings.",
         {{"Cancel", Style::cancel, false}, {"Settings", Style::defaultStyle, true}}},
        {"export permission", [&] { return AlertManager::showPermissionDeniedAlert(scene.screen); }, true,
         "Permission Denied!",
         "We don't have permission to modify your photos. Go to settings and turn on access to your photos",
         {{"Cancel", Style::cancel, false}, {"Settings", Style::defaultStyle, true}}},
    };
    for (const auto& c : cases) {
        for (std::size_t tapped = 0; tapped < c.actions.size(); ++tapped) {
            SCOPED_TRACE(std::string(c.name) + ", tapping " + c.actions[tapped].title);
            // Made anew for every tap, so that `opened` starts empty and the count below belongs
            // to this button alone.
            SettingsPage settings;
            const auto alert = c.show();
            ASSERT_TRUE(alert);
            EXPECT_EQ(shownAlert() == alert, c.presentedAtOnce) << "presented at once, or from a later main-queue task";
            scene.settle();
            // For alerts presented by a later task this is the first moment they can be found. The
            // same object that the call returned must be on screen, not merely one with equal
            // texts.
            ASSERT_EQ(shownAlert(), alert);
            EXPECT_EQ(alert->alertTitle(), c.title);
            EXPECT_EQ(alert->message(), c.message);
            ASSERT_EQ(alert->actions().size(), c.actions.size());
            for (std::size_t i = 0; i < c.actions.size(); ++i) {
                EXPECT_EQ(alert->actions()[i].title, c.actions[i].title);
                EXPECT_EQ(alert->actions()[i].style, c.actions[i].style);
            }
            if (tapped == 0 && std::string(c.name) == "photo permission") scene.writePNG("alert_photo_permission.png");
            // A real tap on the action's button.
            const auto* button = alert->buttonForAction(tapped);
            ASSERT_TRUE(button);
            const auto b = button->frame();
            // A frame is expressed in the coordinates of the superview, so the conversion has to
            // start there and not at the button. The null target gives window coordinates, which
            // the finger expects.
            const auto centre = button->superview()->convertPointTo({b.midX(), b.midY()}, nullptr);
            ui::test::Finger(*scene.window).tap(centre);
            scene.settle();
            EXPECT_FALSE(scene.screen->presentedViewController()) << "the alert goes";
            EXPECT_EQ(settings.opened.size(), c.actions[tapped].opensSettings ? 1u : 0u);
            if (c.actions[tapped].opensSettings) { EXPECT_EQ(settings.opened[0], "app-settings:"); }
        }
    }
}

TEST_F(Alerts, TheStyledAlertColoursItsPartsAndDarkensItsBlur) {
    // On a pad an action sheet has a popover.
    struct PadIdiom {
        // The idiom belongs to the shared device object. Restoring it in a destructor also covers
        // the case where an ASSERT leaves the test early; the other tests count on a phone.
        PadIdiom() { ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::pad); }
        ~PadIdiom() { ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::phone); }
    } pad;
    // This is the application's own `AlertController`, not the `ui::AlertController` that the
    // other tests build.
    auto sheet = std::make_shared<AlertController>("Project", "", ui::AlertControllerStyle::actionSheet);
    sheet->addAction({"Open", ui::AlertActionStyle::defaultStyle, nullptr});
    sheet->addAction({"Delete", ui::AlertActionStyle::destructive, nullptr});
    sheet->addAction({"Cancel", ui::AlertActionStyle::cancel, nullptr});
    const ui::Color colour{0.5, 0.1, 0.3, 1};
    sheet->setButtonBackgroundColor(colour);
    scene.screen->present(sheet, false);
    scene.settle();
    int coloured = 0, effects = 0;
    // Walks the view tree depth first. It is a `std::function` captured by reference because a
    // lambda cannot call itself by name.
    std::function<void(ui::View&)> visit = [&](ui::View& v) {
        if (auto* effect = dynamic_cast<ui::VisualEffectView*>(&v)) {
            ++effects;
            EXPECT_EQ(effect->style(), ui::BlurStyle::dark);
        }
        // Views with no background or a clear one are passed over; any other background in the
        // sheet must be the chosen colour, so a single stray default fails the test.
        if (auto bg = v.backgroundColor(); bg && *bg != ui::Color::clear()) {
            EXPECT_EQ(*bg, colour);
            ++coloured;
        }
        for (const auto& s : v.subviews()) visit(*s);
    };
    visit(sheet->view());
    EXPECT_EQ(effects, 2) << "the sheet and its cancel card";
    EXPECT_GE(coloured, 3);
    ASSERT_TRUE(sheet->popoverPresentationController());
    EXPECT_EQ(sheet->popoverPresentationController()->backgroundColor, colour);
    // A search from the top of the sheet ends at the same view as a search of its second subview
    // alone, so with two effect views present the one found first lies under that subview.
    EXPECT_EQ(searchVisualEffectsSubview(sheet->view()), searchVisualEffectsSubview(*sheet->view().subviews()[1]));
    scene.writePNG("alert_styled_sheet.png");

    ui::View plain;
    EXPECT_EQ(searchVisualEffectsSubview(plain), nullptr);
}

TEST_F(Alerts, TheSaveOverlayRunsItsTimingAndGivesTouchesBack) {
    // Must exist before the overlay is made, since the image messages checked below are written
    // while it is being shown.
    core::ConsoleCapture console;
    // The container starts 100 points down, so its middle is not the screen's. The overlay's
    // centre is given in the container's coordinates and equals half the screen's size with no
    // offset taken off.
    auto container = std::make_shared<ui::View>(core::Rect2D{{0, 100}, {390, 500}});
    scene.screen->view().addSubview(container);
    int completions = 0;
    auto overlay = AlertManager::showSaveSuccess(container, [&] { ++completions; });
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frame().size, (core::Size2D{162, 94}));
    const auto screen = ui::Screen::main().bounds();
    EXPECT_EQ(overlay->center(), (core::Point2D{screen.width() / 2, screen.height() / 2})) << "the screen's centre";
    EXPECT_FALSE(container->isUserInteractionEnabled());
    EXPECT_EQ(overlay->modifyLabel()->text(), "Saved Successfully") << "the interface's own text without the flag";
    // One image for each number from 100 to 144: 144 - 100 + 1 = 45. The two messages checked next
    // are the first and last of that range.
    ASSERT_EQ(overlay->doneImageView()->animationImages().size(), 45u);
    EXPECT_TRUE(console.contains("CheckImage:: 100") && console.contains("CheckImage:: 144"));

    // Times count from the moment of showing. The overlay is half faded in at 0.1 s, full from
    // 0.25 to 1.2 s and half gone at 1.3 s. By 1.45 s it has left the container, and touches are
    // back.
    struct Moment {
        double at;
        double alpha;
        bool present, touches;
    } moments[] = {{0.1, 0.5, true, false}, {0.25, 1, true, false}, {1.2, 1, true, false},
                   {1.3, 0.5, true, false}, {1.45, 0, false, true}};
    double now = 0;
    for (const auto& m : moments) {
        // Only the difference is run, since the clock keeps what has passed: from 0.25 to 1.2 s is
        // a run of 0.95 s.
        core::RunLoop::runFor(m.at - now);
        now = m.at;
        SCOPED_TRACE(m.at);
        // Reads the opacity as animated at this instant, not the end value set on the layer. The
        // tolerance accepts 0.3 to 0.7 where 0.5 is expected.
        EXPECT_NEAR(overlay->layer().presentation().opacity, m.alpha, 0.2);
        EXPECT_EQ(overlay->superview() == container.get(), m.present);
        EXPECT_EQ(container->isUserInteractionEnabled(), m.touches);
        if (m.at == 0.25) scene.writePNG("save_success_overlay.png");
    }
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(overlay->doneImageView()->isAnimating());

    // The flag alone changes the text, and a null completion is allowed. Two seconds is longer
    // than the 1.45 s after which the first overlay had handed touches back.
    auto modified = AlertManager::showSaveSuccess(container, nullptr, true);
    EXPECT_EQ(modified->modifyLabel()->text(), "Modify Successful");
    core::RunLoop::runFor(2);
    EXPECT_TRUE(container->isUserInteractionEnabled());
}

TEST(SavedPlace, AFileUnderTheHomeFolderIsWrittenFromTilde) {
    struct Home {
        // The old value is copied into a string because the pointer from `getenv` may no longer be
        // valid once `setenv` has run.
        Home() : before(std::getenv("HOME") ? std::getenv("HOME") : "") { setenv("HOME", "/home/ann", 1); }
        ~Home() { setenv("HOME", before.c_str(), 1); }
        std::string before;
    } home;
    // The second path shows that dots are resolved before the comparison. The third shares the
    // letters of the home folder but is a different folder, so a plain prefix test would wrongly
    // shorten it to "~ex/a.png".
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann/Pictures/Pellix/IMG_0001.png", "~/Pictures/Pellix/IMG_0001.png"},
        {"/home/ann/../ann/Pictures/a.png", "~/Pictures/a.png"},
        {"/home/annex/a.png", "/home/annex/a.png"},
        {"/media/disk/a.png", "/media/disk/a.png"},
    };
    for (const auto& [file, shown] : cases) EXPECT_EQ(AlertManager::placeText(file), shown) << file;
}

// GoogleTest runs suites whose names end in "DeathTest" before the others. The call dies in a
// child process, and its error output is matched as a regular expression, hence the escaped
// brackets.
TEST(SaveSuccessViewDeathTest, CannotBeMadeFromAnArchive) {
    EXPECT_DEATH(SaveSuccessView::initWithCoder(), "init\\(coder:\\) has not been implemented");
}

TEST_F(Alerts, TheLoadingIndicatorShowsOverTheTopScreenAndBlocksOrPassesTouches) {
    // One indicator serves the whole process, so its state passes from test to test. Each test
    // that shows it must leave it hidden.
    auto& hud = *LoadingHud::sharedEXT();
    int taps = 0;
    auto button = std::make_shared<ui::Button>(ui::ButtonType::system, core::Rect2D{{100, 400}, {190, 60}});
    button->setTitle("Tap me", ui::controlStateNormal);
    button->addTarget(nullptr, ui::controlTouchUpInside, [&](ui::Control&, const ui::TouchEvent*) { ++taps; });
    scene.screen->view().addSubview(button);
    ui::test::Finger finger(*scene.window);

    ASSERT_TRUE(hud.showEXTWithText("Please wait...", true));
    EXPECT_EQ(hud.superview(), &scene.screen->view());
    // Being last in the list puts the indicator above the button added earlier, which is what lets
    // it take that button's touches.
    EXPECT_EQ(scene.screen->view().subviews().back().get(), &hud);
    EXPECT_EQ(hud.bezelColor(), (ui::Color{28 / 255.0, 28 / 255.0, 28 / 255.0, 1}));
    EXPECT_EQ(hud.backgroundShade(), ui::Color::black().withAlpha(0.2));
    EXPECT_EQ(hud.contentColor(), ui::Color::white());
    scene.settle(0.5);
    scene.writePNG("loading_hud.png");
    // The middle of the button: 100 + 190 / 2 = 195 and 400 + 60 / 2 = 430. The same point is
    // tapped again below, so only the indicator's mode differs.
    finger.tap({195, 430});
    EXPECT_EQ(taps, 0) << "blocked";
    // A wait the user may give up: its button under the text takes the tap.
    int givenUp = 0;
    hud.setWayOut("Cancel", [&] { ++givenUp; });
    // The new button has no usable place until layout has run, and the tap point is computed from
    // its bounds.
    scene.window->layoutIfNeeded();
    ASSERT_TRUE(hud.wayOutButton());
    const core::Rect2D wayOut = hud.wayOutButton()->bounds();
    finger.tap(hud.wayOutButton()->convertPointTo({wayOut.midX(), wayOut.midY()}, nullptr));
    EXPECT_EQ(givenUp, 1);

    // Shown again without hiding first: the same view takes the new text and lets touches through,
    // and the old way out is dropped with its callback.
    ASSERT_TRUE(hud.showEXTWithText("Processing...", false, false));
    EXPECT_FALSE(hud.wayOutButton()) << "a new wait keeps no way out of the one before";
    EXPECT_EQ(hud.label().text(), "Processing...");
    int huds = 0;
    // Adds 1 for each subview that is the indicator, so a second insertion of the same view would
    // give 2.
    for (const auto& v : scene.screen->view().subviews()) huds += v.get() == &hud;
    EXPECT_EQ(huds, 1) << "one indicator, with the second text";
    finger.tap({195, 430});
    EXPECT_EQ(taps, 1) << "passing";

    // The second argument delays the hiding by one second: after 0.5 s the indicator is still up,
    // and after 1.5 s in all it is gone.
    hud.hideEXTWithAnimated(true, 1.0);
    scene.settle(0.5);
    EXPECT_TRUE(hud.isShown());
    scene.settle(1.0);
    EXPECT_FALSE(hud.isShown());
    EXPECT_EQ(hud.superview(), nullptr) << "removed once hidden";
}

// "Please wait..." reads on any screen from the first frame it is shown: the dark box stands whole
// at once and only the dimming fades in.
TEST_F(Alerts, TheLoadingIndicatorsTextReadsOnAnyScreenFromItsFirstFrame) {
    auto& hud = *LoadingHud::sharedEXT();
    for (const ui::Color screen : {ui::Color::white(), ui::Color::gray(0.6, 1), ui::Color::black()}) {
        scene.screen->view().setBackgroundColor(screen);
        ASSERT_TRUE(hud.showEXTWithText("Please wait...", true));
        // The waits follow one another, so the third frame comes after 0.0 + 0.1 + 0.2 = 0.3 s of
        // waiting. The first entry checks the very first frame, before any fade has advanced.
        for (const double at : {0.0, 0.1, 0.2, 1.0}) {
            SCOPED_TRACE(testing::Message() << "screen grey " << screen.red << " at " << at << " s");
            scene.settle(at);
            const ShownFrame frame(*scene.window);
            const ui::Label& text = hud.label();
            const ui::View& box = hud.bezel();
            const core::Rect2D boxRect = box.convertRectTo(box.bounds(), nullptr);
            // The box colour is the pixel 8 points in from its top left corner, away from the edge
            // where the screen behind could mix in.
            const cv::Vec4b boxColour = frame.in(boxRect.insetBy(8, 8)).at<cv::Vec4b>(0, 0);
            // Glyph edges are blended with the box, so the brightest pixel in the label stands for
            // the text colour. This holds only for text lighter than its box.
            const cv::Vec4b textColour = ShownFrame::extreme(frame.in(text.convertRectTo(text.bounds(), nullptr)), true);
            EXPECT_GE(contrast(textColour, boxColour), 4.5);
            EXPECT_LT(boxColour[1], 40) << "the box is dark";
        }
        // White gives 10, the grey 6 and black 0, so the three pictures do not overwrite each
        // other.
        scene.writePNG("loading_hud_on_grey_" + std::to_string(static_cast<int>(screen.red * 10)) + ".png");
        // Hidden without animation, so that the next screen colour starts from a newly shown
        // indicator instead of one still fading.
        hud.hideEXTWithAnimated(false);
    }
}

// An alert's card hides what lies behind it: the same pixels over a white and a black screen, its
// text dark on light.
TEST_F(Alerts, AnAlertIsOpaqueAndItsTextReadsOverAnyScreen) {
    auto alert = std::make_shared<ui::AlertController>("Message saved", "The message is in the outbox folder.",
                                                       ui::AlertControllerStyle::alert);
    alert->addAction({"OK", ui::AlertActionStyle::defaultStyle, nullptr});
    scene.screen->present(alert, true);
    scene.settle();
    ui::VisualEffectView* backdrop = searchVisualEffectsSubview(alert->view());
    ASSERT_TRUE(backdrop);
    // The outer 14 points of the card are left out, so this test says nothing about its rim.
    const core::Rect2D card = backdrop->convertRectTo(backdrop->bounds(), nullptr).insetBy(14, 14);
    std::vector<cv::Mat> seen;
    // White and black are the furthest apart two screens can be, so a slight transparency shows: a
    // card letting 1% through would differ by about 2.5 of 255 levels.
    for (const ui::Color screen : {ui::Color::white(), ui::Color::black()}) {
        scene.screen->view().setBackgroundColor(screen);
        const ShownFrame frame(*scene.window);
        seen.push_back(frame.in(card).clone());
        EXPECT_GE(contrast(ShownFrame::extreme(seen.back(), false), ShownFrame::extreme(seen.back(), true)), 4.5);
    }
    cv::Mat difference;
    cv::absdiff(seen[0], seen[1], difference);
    // The infinity norm is the largest difference in any channel of any pixel, so zero means that
    // the two pictures are identical.
    EXPECT_EQ(cv::norm(difference, cv::NORM_INF), 0) << "the screen behind shows through the alert";
    scene.writePNG("alert_opaque.png");
    alert->tapAction(0);
}

TEST_F(Alerts, TheLoadingIndicatorStillShowsWhenTheRootIsNoNavigationStack) {
    // A second scene, made after the fixture's. The indicator must attach to this one's screen,
    // not to that of the scene still alive behind it.
    test::Scene plain(false);
    auto& hud = *LoadingHud::sharedEXT();
    ASSERT_TRUE(hud.showEXTWithText("Please wait...", false));
    EXPECT_EQ(hud.superview(), &plain.screen->view());
    hud.hideEXTWithAnimated(false);
    EXPECT_EQ(hud.superview(), nullptr);
}

// An index that has no value gives an empty text, so callers need no separate check before using
// the result.
TEST(AppInfoTest, TheDisplayNameIsKeyTwo) {
    EXPECT_EQ(AppInfo::stringValueForKey(2), "Pellix");
    EXPECT_EQ(AppInfo::stringValueForKey(7), "");
}

}  // namespace
