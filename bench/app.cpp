// The app from start-up to its screens, headless on a phone-sized window. Analytics are off.
// app_launch: the launch sequence to the home screen's first frame (the storyboards registered,
// the application delegate's launch, the initial screen pushing the home screen, the frame drawn)
// over a project as closing the editor leaves it, against decoding the sample portrait with OpenCV.
// app_launch_missing_thumbnail: the same over a project that lacks its thumbnail (the app ended
// before its edit was saved), against the same.
// picker_to_editor: a picked 2048 × 1536 photo through the picker's and the editor's routes to the
// editor's first frame with its faces found, against dlib's face detection on the same picture.
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>

#include "app/AppDelegate.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "app/MakeupEditorRouter.hpp"
#include "app/PickerRouter.hpp"
#include "bench/BenchSupport.hpp"
#include "bench/FaceWarmUp.hpp"
#include "bench/ScratchRoot.hpp"
#include "bench/WindowFrame.hpp"
#include "bench/PortraitPhoto.hpp"
#include "face/MaskManager.hpp"
#include "platform/cloud/RemoteConfig.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/host/HostWindow.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Window.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/PictureFileWriter.hpp"
#include "projects/ProjectManager.hpp"

namespace {
using namespace pellix;

const ui::DeviceProfile profile = ui::DeviceProfile::phone();

struct App {
    bench::ScratchRoot root{"pellix-bench-app"};  // projects and user defaults go to a scratch folder
    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>(100);
    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<PickerRouter> picker;
    std::shared_ptr<PickerMedia> picked = PickerMedia::initWithImage(bench::portraitPicture(), std::nullopt);

    App() {
        bench::recordNoAnalytics();
        core::Clock::setCurrent(clock);
        host = std::make_unique<host::HeadlessHost>(profile);
        host->launch();
        AppDelegate::registerStoryboards();
        launch();  // the catalogues and models are read once, before the timings
        bench::awaitFaceDetectionWarmUp(host->window());
        toEditor();
        if (MaskManager::shared().faceCount() != 1) core::fatal("app bench: the portrait's face is not found");
        // What closing the editor keeps of the project: its edit, thumbnail and project picture.
        project = std::dynamic_pointer_cast<MakeupProject>(ProjectManager::shared().activeProject());
        if (!project || !project->saveEdit(bench::portraitPicture())) core::fatal("app bench: the project is not kept");
    }
    std::shared_ptr<MakeupProject> project;

    void settle() {
        core::RunLoop::runUntilIdle();
        host->window().layoutIfNeeded();
    }
    void frame() { sink = host::renderFrame(host->window(), profile.scale).row(0)[0]; }
    std::shared_ptr<ui::NavigationController> navigation() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(host->window().rootViewController());
    }

    void launch() {
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        delegate->applicationDidFinishLaunching(ui::Application::shared());
        withoutCreateNewInterstitial();
        settle();
        frame();
        if (navigation()->viewControllers().size() != 2) core::fatal("app bench: the home screen is not shown");
    }

    void toEditor() {
        auto stack = navigation();
        if (stack->viewControllers().size() > 2) {
            stack->popViewController(false);
            PictureFileWriter::shared().flush();
            settle();
        }
        ui::ViewController& home = *stack->topViewController();
        picker = PickerRouter::create();
        picker->nextRouter = MakeupEditorRouter::create();
        picker->presentingViewController = home.shared_from_this();
        // What the picker route holds once the user picked: the record it was given.
        picker->routingViewController(home, support::ZVObject::initWithInfo({{RouteKey::type, std::string("START_NEW_PROJECT")}}));
        settle();
        if (auto shown = home.presentedViewController()) shown->dismiss(false);
        picker->didFinishPickingWithMedia({picked});
        clock->advance(MakeupEditorRouter::delaySeconds);
        settle();
        if (!dynamic_cast<MakeupEditingViewController*>(stack->topViewController()))
            core::fatal("app bench: the editor did not open");
        clock->advance(1);  // the push has slid in
        settle();
        frame();
    }
    static inline volatile int sink = 0;

    // Once the launch has preloaded them, a create-new interstitial comes between the picker and
    // the editor until it is closed: the route measured here is the photo's, so its placement is
    // switched off (each launch reads the bundled defaults again).
    static void withoutCreateNewInterstitial() {
        const auto file = core::Bundle::path("RemoteConfigDefaults.json");
        std::ifstream in(file ? *file : std::filesystem::path());
        auto defaults = nlohmann::json::parse(in, nullptr, false);
        if (!defaults.is_object()) core::fatal("app bench: the remote configuration's defaults cannot be read");
        defaults["sorvane_ad_fullscreen_createnew"] = 0;
        cloud::RemoteConfig::defaultInstance()->setDefaults(defaults.get<cloud::RemoteConfigValues>());
    }
};

App& app() {
    static App a;
    return a;
}

void decodeSamplePortrait() {
    static const auto file = core::Bundle::path("sample-portrait.png");
    if (!file) core::fatal("app bench: no sample portrait");
    App::sink = cv::imread(file->string(), cv::IMREAD_COLOR).cols;
}

const bench::Registrar launching{{"app_launch", 3.0, [] { app().launch(); }, decodeSamplePortrait}};
const bench::Registrar launchingWithoutThumbnail{{"app_launch_missing_thumbnail", 3.0,
                                                  [] {
                                                      std::filesystem::remove(app().project->thumbImagePath());
                                                      app().launch();
                                                  },
                                                  decodeSamplePortrait}};
const bench::Registrar picking{{"picker_to_editor", 2.5, [] { app().toEditor(); }, bench::detectWithDlibAtFullSize}};

}  // namespace
