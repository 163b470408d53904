// The app's home screen, headless on a phone-sized window, over projects stored in a scratch folder.
// Analytics are off.
// home_scroll_frame: one frame of the home screen scrolling with 30 projects and the landing video
// playing (the list moves on, the main queue runs, the window is composited), against a copy of
// the window's framebuffer bytes.
// project_grid_load: the app started over 200 stored projects to the home screen's first frame,
// against decoding their 200 thumbnails with OpenCV.
#include <opencv2/imgcodecs.hpp>

#include <string>
#include <vector>

#include "app/AppDelegate.hpp"
#include "app/HomeLanding.hpp"
#include "bench/BenchSupport.hpp"
#include "bench/FaceWarmUp.hpp"
#include "bench/ScratchRoot.hpp"
#include "bench/WindowFrame.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/core/Paths.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/support/ZVKeyedContext.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/NavigationController.hpp"
#include "projects/PictureFileWriter.hpp"
#include "projects/ProjectManager.hpp"
#include "projects/ProjectStore.hpp"
#include "projects/ProjectType.hpp"

namespace {
using namespace pellix;

const ui::DeviceProfile profile = ui::DeviceProfile::phone();

// The app over `count` stored projects in a folder of its own.
struct Home {
    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>(100);
    bench::ScratchRoot root;
    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<AppDelegate> delegate;
    std::vector<std::string> thumbnails;

    explicit Home(int count) : root("pellix-bench-home-" + std::to_string(count)) {
        bench::recordNoAnalytics();
        core::Clock::setCurrent(clock);
        host = std::make_unique<host::HeadlessHost>(profile);
        host->launch();
        AppDelegate::registerStoryboards();
        store(count);
        start();
        bench::awaitFaceDetectionWarmUp(host->window());
    }
    ~Home() { ui::Application::shared().setDelegate(nullptr); }

    // Photos of a few colours, stored as the editor leaves them.
    void store(int count) {
        for (int n = 0; n < count; ++n) {
            img::Bitmap pixels(600, 800);
            pixels.mat().setTo(cv::Scalar(40 + n % 7 * 30, 90, 200 - n % 5 * 30, 255));
            const auto picture = img::Image::make(std::move(pixels));
            auto made = ProjectManager::shared().createProjectForType(ProjectTypeMakeup);
            if (!made) core::fatal("home bench: " + made.error());
            made.value()->setOriginalImage(picture);
            if (!made.value()->saveThumbImageOnMain(picture) || !made.value()->saveProjectImageOnMain(picture))
                core::fatal("home bench: a project picture could not be written");
            thumbnails.push_back(made.value()->thumbImagePath().string());
        }
        PictureFileWriter::shared().flush();
        core::RunLoop::runUntilIdle();
    }

    // A new start of the app: the store read again, the home screen shown and drawn.
    void start() {
        core::Paths::overrideRoot(root.folder());
        support::ZVKeyedContext::sharedInstance().closeContextForKey(kCoreDataModelsKey);
        ProjectManager::shared().setProjects({});
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        delegate->applicationDidFinishLaunching(ui::Application::shared());
        core::RunLoop::runUntilIdle();
        bench::drawFrame(host->window(), profile.scale);
    }

    AllProjectViewController& screen() const {
        auto& navigation = dynamic_cast<ui::NavigationController&>(*host->window().rootViewController());
        auto home = std::dynamic_pointer_cast<AllProjectViewController>(navigation.viewControllers().at(1));
        if (!home) core::fatal("home bench: no home screen");
        return *home;
    }

    LandingCV& list() const {
        auto landing = std::dynamic_pointer_cast<HomeLandingList>(screen().landingCV);
        if (!landing) core::fatal("home bench: the home screen has no landing list");
        return landing->list();
    }
};

// The list goes down to its end and back up, a frame of 1/60 s at a time, with the video playing.
struct Scrolling {
    Home home{30};
    double step = 24;

    Scrolling() {
        if (home.list().getProjectsCV().arrDataSource().size() != 30) core::fatal("home bench: the grid lacks projects");
        // The launch screen lies over the home screen until the launch is over (its clip, then the
        // wait for the remote configuration): until then a frame would show the launch video alone.
        for (double waited = 0; home.screen().videoLaunchScreenVC; waited += 0.25) {
            if (waited > 60) core::fatal("home bench: the launch screen never goes");
            home.clock->advance(0.25);
            core::RunLoop::runUntilIdle();
        }
        for (int n = 0; n < 60; ++n) frame();  // the video set up and every row seen once
    }
    void frame() {
        LandingCV& list = home.list();
        const double end = std::max(0.0, list.contentSize().height - list.bounds().height());
        double y = list.contentOffset().y + step;
        if (y > end || y < 0) {
            step = -step;
            y = std::clamp(y, 0.0, end);
        }
        list.setContentOffset({0, y});
        home.clock->advance(1.0 / 60);
        core::RunLoop::runUntilIdle();
        bench::drawFrame(home.host->window(), profile.scale);
    }
};

struct Loading : Home {
    Loading() : Home(200) {}
};

void decodeThumbnails() {
    for (const auto& file : bench::fixture<Loading>().thumbnails)
        benchmark::DoNotOptimize(cv::imread(file, cv::IMREAD_UNCHANGED).cols);
}

const bench::Registrar scrolling{
    {"home_scroll_frame", 4.0, [] { bench::fixture<Scrolling>().frame(); }, bench::copyingFramebuffer(profile)}};
const bench::Registrar loading{{"project_grid_load", 1.2, [] { bench::fixture<Loading>().start(); }, decodeThumbnails}};

}  // namespace
