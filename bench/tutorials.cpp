// The tutorials. tutorial_unpack: a 20 MB tutorial archive unpacked through its checked staging
// folder, against `unzip -q` of the same file. video_card_frame: one frame of the tutorial list
// on a phone-sized window with its centred card playing, against a copy of the framebuffer's bytes.
#include <minizip/zip.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/AppDelegate.hpp"
#include "app/VQTutorialManager.hpp"
#include "app/VQTutorialRouter.hpp"
#include "bench/BenchSupport.hpp"
#include "bench/ScratchRoot.hpp"
#include "bench/WindowFrame.hpp"
#include "content/ContentServer.hpp"
#include "content/ZipExtractor.hpp"
#include "platform/cloud/LocationAllowList.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/core/Paths.hpp"

namespace {
using namespace pellix;
namespace fs = std::filesystem;

const fs::path& workFolder() {
    static const bench::ScratchRoot root{"pellix-bench-tutorials"};  // removed when the run ends
    return root.folder();
}

// A movie's worth of bytes that compress as a movie's do: hardly.
const fs::path& bigArchive() {
    static const fs::path archive = [] {
        const fs::path file = workFolder() / "TutorialVideo99.zip";
        std::mt19937 random(3);
        std::string movie(20u << 20, '\0');
        for (auto& b : movie) b = static_cast<char>(random() & 0xff);
        zipFile zip = zipOpen(file.c_str(), APPEND_STATUS_CREATE);
        zip_fileinfo info{};
        if (!zip || zipOpenNewFileInZip(zip, "TutorialVideo99.mov", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION) != ZIP_OK ||
            zipWriteInFileInZip(zip, movie.data(), static_cast<unsigned>(movie.size())) != ZIP_OK)
            core::fatal("cannot write the benchmark's archive");
        zipCloseFileInZip(zip);
        zipClose(zip, nullptr);
        return file;
    }();
    return archive;
}

void unpackOurs() {
    const fs::path out = workFolder() / "ours";
    fs::remove_all(out);
    fs::create_directories(out);
    if (!extractZip(bigArchive(), out, false)) core::fatal("the archive did not unpack");
}

void unpackWithUnzip() {
    const fs::path out = workFolder() / "unzip";
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string command = "unzip -q '" + bigArchive().string() + "' -d '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) core::fatal("unzip failed");
}

const ui::DeviceProfile profile = ui::DeviceProfile::phone();

// The list open on the Lips card, its movie unpacked beforehand, the card playing.
struct CardScreen {
    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>(100);
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> home = std::make_shared<ui::ViewController>();

    CardScreen() {
        core::Paths::overrideRoot(workFolder() / "user");
        window = bench::screenWindow(profile, clock);
        bench::recordNoAnalytics();
        const auto tree = cloud::parseLocation(contentServerBaseURL());
        if (!tree) core::fatal("no content tree: build the content first");
        const fs::path movies = core::Paths::documents() / "TutorialVideos";
        fs::create_directories(movies);
        if (!extractZip(fs::path(tree->path) / "TutorialVideos/TutorialVideo10.zip", movies, true))
            core::fatal("the Lips tutorial did not unpack");
        VQTutorialManager::sharedInstance().loadDemoData();
        window->setRootViewController(home);
        window->makeKeyAndVisible();
        AppDelegate::registerStoryboards();
        auto record = std::make_shared<support::ZVObject>();
        record->setValue(std::string("Lips"), RouteKey::tutorial);
        std::make_shared<VQTutorialRouter>()->routingViewController(*home, record);
        for (int i = 0; i < 60; ++i) {
            clock->advance(1.0 / 60);
            core::RunLoop::runUntilIdle();
        }
        window->layoutIfNeeded();
        bench::drawFrame(*window, profile.scale);  // pictures are prepared once, and the first frame drawn whole, as on screen
    }

    void draw() { bench::drawNextMovieFrame(*window, *clock, profile.scale); }
};

CardScreen& cardScreen() {
    static CardScreen s;
    return s;
}

const bench::Registrar unpack{{"tutorial_unpack", 1.3, unpackOurs, unpackWithUnzip}};
const bench::Registrar card{{"video_card_frame", 6, [] { cardScreen().draw(); }, bench::copyingFramebuffer(profile)}};

}  // namespace
