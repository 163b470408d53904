#pragma once
// The whole app launched as a user starts it, headless: the application delegate on a phone-sized
// host window with fresh user folders and store, the picker browsing a folder of the test's own,
// the main queue pumped and the clock stepped by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "app/AppDelegate.hpp"
#include "app/InitialViewController.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "foundation/LoadingHud.hpp"
#include "platform/ads/HouseAdViewController.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/media/PhotoLibrary.hpp"
#include "platform/media/PickerScreens.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Window.hpp"
#include "projects/AllProjectViewController.hpp"
#include "projects/ProjectManager.hpp"
#include "services/InterstitialManager.hpp"
#include "tests/projects/ProjectTestSupport.hpp"
#include "tests/services/AnalyticsFixture.hpp"

namespace pellix::test {

// The recorded events of a name (as the tracker writes names: blanks become "_").
inline std::vector<nlohmann::json> eventsNamed(const std::string& name) {
    std::vector<nlohmann::json> found;
    for (auto& event : recordedEvents())
        if (event["name"] == name) found.push_back(event.value("params", nlohmann::json::object()));
    return found;
}

// Whether two pictures hold the same pixels.
inline bool samePixels(const img::Image& a, const img::Image& b) {
    const cv::Mat& x = a.pixels()->mat();
    const cv::Mat& y = b.pixels()->mat();
    return x.size() == y.size() && x.type() == y.type() && cv::norm(x, y, cv::NORM_INF) == 0;
}

// A marker sent through the serial global queue to the main queue. An activation's answers (the
// tracking authorisation's, and the app-open ad that follows) go the same way, so they have
// reached the main queue once the marker is back.
inline std::shared_ptr<const bool> sentThroughGlobalQueue() {
    auto back = std::make_shared<bool>(false);
    core::DispatchQueue::global().async([back] { core::DispatchQueue::main().async([back] { *back = true; }); });
    return back;
}

class AppShellFixture : public AnalyticsFixture {
public:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        roomyDisk.emplace(std::uint64_t{1} << 40);
        reopenStore();
        ProjectManager::shared().setProjects({});
        host = std::make_unique<host::HeadlessHost>(ui::DeviceProfile::phone());
        host->launch();
        AppDelegate::registerStoryboards();
        pictures = root.path() / "picked";
        std::filesystem::create_directories(pictures);
        media::PhotoLibrary::setBrowsedFolder(pictures);
    }
    void TearDown() override {
        // An ad left on screen would keep the interstitials' screen busy for the next test.
        if (auto ad = interstitialOnScreen()) ad->closeButton()->sendActions(ui::controlTouchUpInside);
        if (auto navigation = this->navigation(); navigation && navigation->presentedViewController()) navigation->dismiss(false);
        settle();
        ui::Application::shared().setDelegate(nullptr);
        delegate.reset();
        host->window().setRootViewController(nullptr);
        host.reset();
        settlePictureWrites();
        LoadingHud::sharedEXT()->hideEXTWithAnimated(false);
        while (ui::Application::shared().isIgnoringInteractionEvents())
            ui::Application::shared().endIgnoringInteractionEvents();
        media::PhotoLibrary::setBrowsedFolder(std::nullopt);
        ProjectManager::shared().setProjects({});
        reopenStore();
        roomyDisk.reset();
        AnalyticsFixture::TearDown();
    }

    // One start of the app, as a new process would make it, on its launch screen.
    void start(LaunchOptions options = {}) {
        delegate = std::make_shared<AppDelegate>(std::move(options));
        ui::Application::shared().setDelegate(delegate);
        delegate->applicationDidFinishLaunching(ui::Application::shared());
        settle();
    }
    // One start of the app, through its launch to the home screen.
    void launch(LaunchOptions options = {}) {
        start(std::move(options));
        ASSERT_TRUE(settleUntil([&] { return home() && !home()->videoLaunchScreenVC; })) << "the launch did not end";
    }
    // The house interstitial on screen, if any.
    static std::shared_ptr<ads::HouseAdViewController> interstitialOnScreen() {
        const auto& host = InterstitialManager::sharedInstance().hostViewController();
        return host ? std::dynamic_pointer_cast<ads::HouseAdViewController>(host->presentedViewController()) : nullptr;
    }
    void settle(double seconds = 1) {
        host->advance(seconds);
        host->window().layoutIfNeeded();
    }
    // Steps the clock until the condition holds (work of other threads included).
    bool settleUntil(const std::function<bool()>& done, double seconds = 300) {
        return core::RunLoop::runUntil(
            [&] {
                settle(0.25);
                return done();
            },
            seconds);
    }

    std::shared_ptr<ui::NavigationController> navigation() const {
        return host ? std::dynamic_pointer_cast<ui::NavigationController>(host->window().rootViewController()) : nullptr;
    }
    std::vector<std::string> stackKinds() const {
        std::vector<std::string> kinds;
        for (const auto& screen : navigation()->viewControllers()) {
            if (dynamic_cast<InitialViewController*>(screen.get())) kinds.push_back("initial");
            else if (dynamic_cast<AllProjectViewController*>(screen.get())) kinds.push_back("home");
            else if (dynamic_cast<MakeupEditingViewController*>(screen.get())) kinds.push_back("editor");
            else kinds.push_back("other");
        }
        return kinds;
    }
    std::shared_ptr<AllProjectViewController> home() const {
        for (const auto& screen : navigation()->viewControllers())
            if (auto found = std::dynamic_pointer_cast<AllProjectViewController>(screen)) return found;
        return nullptr;
    }
    std::shared_ptr<MakeupEditingViewController> editor() const {
        return std::dynamic_pointer_cast<MakeupEditingViewController>(navigation()->viewControllers().back());
    }
    template <class T>
    std::shared_ptr<T> presentedOnHome() const {
        return std::dynamic_pointer_cast<T>(home()->presentedViewController());
    }
    // Picks the named photo of the picker's folder in the picker shown on the home screen.
    void pick(const std::string& name) {
        auto picker = presentedOnHome<media::ImagePickerController>();
        ASSERT_TRUE(picker) << "no picker on the home screen";
        const auto& assets = picker->assets();
        for (std::size_t i = 0; i < assets.size(); ++i)
            if (assets[i].localIdentifier == name) return picker->pickAsset(i);
        FAIL() << name << " is not in the picker";
    }
    // The real portrait in the picker's folder.
    void offerPortrait(const std::string& name = "portrait.png") {
        std::filesystem::copy_file(dataPath("portrait.png"), pictures / name);
    }
    // From the whiten tile to the editor on the picked portrait.
    void openEditorFromWhitenTile() {
        offerPortrait();
        home()->openWhitenTeeth();
        settle();
        pick("portrait.png");
        ASSERT_TRUE(settleUntil([&] { return stackKinds().back() == "editor" && !navigation()->presentedViewController(); }))
            << "the editor did not open";
        settle();
    }

    core::ScopedManualClock clock;
    // A project made through the editor and back on the home screen, its pictures written.
    std::shared_ptr<Project> projectBackFromTheEditor() {
        openEditorFromWhitenTile();
        if (stackKinds().back() != "editor") return nullptr;
        editor()->onBackButtonPressed();
        settle(2);
        settlePictureWrites();
        return ProjectManager::shared().activeProject();
    }

    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<AppDelegate> delegate;
    std::filesystem::path pictures;
    std::optional<ScopedFreeSpace> roomyDisk;
};

}  // namespace pellix::test
