// The project store: listing 100 stored projects and reading their thumbnails (reported per
// project), and saving one new project with its four pictures of a 2048 × 1536 photo against
// writing the same PNG files with OpenCV's encoder. Each case has a store of its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "bench/BenchSupport.hpp"
#include "bench/ScratchRoot.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/image/DrawContext.hpp"
#include "platform/support/StoredDate.hpp"
#include "platform/support/ZVKeyedContext.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/PictureFileWriter.hpp"
#include "projects/ProjectManager.hpp"
#include "projects/ProjectStore.hpp"
#include "projects/ProjectType.hpp"

namespace {
using namespace pellix;
namespace fs = std::filesystem;

// A thumbnail is a 1024 × 768 PNG, the largest an edit's save gives: its decode is most of a
// listed project's time, tens of milliseconds on a busy core.
constexpr int kListed = 100;

// The project store open now is closed: the next use opens it again.
void closeStore() { support::ZVKeyedContext::sharedInstance().closeContextForKey(kCoreDataModelsKey); }

// A case's own user folders, and so a project store of its own (the store opened is the one of
// the user folders at the time): the projects one case saves are never among those another lists.
// Made on the case's first run (one case's runs all come before the next case's); gone, store
// closed first, when the program ends.
class CaseFolders {
public:
    explicit CaseFolders(const std::string& name) : scratch_(name) { img::setScreenScale(2); }
    ~CaseFolders() { closeStore(); }
    CaseFolders(const CaseFolders&) = delete;
    CaseFolders& operator=(const CaseFolders&) = delete;
    const fs::path& folder() const { return scratch_.folder(); }

private:
    bench::ScratchRoot scratch_;
};

// The real portrait brought to the picker's largest size, with a little sensor-like noise so the
// PNG encoder sees photo-like detail rather than smooth upscaled areas.
img::ImagePtr photo() {
    static const img::ImagePtr picture = [] {
        const cv::Mat portrait = cv::imread(PELLIX_SOURCE_DIR "/tests/data/portrait.png", cv::IMREAD_COLOR);
        cv::Mat large, noise(1536, 2048, CV_8UC3);
        cv::resize(portrait, large, cv::Size(2048, 1536), 0, 0, cv::INTER_CUBIC);
        cv::RNG(11).fill(noise, cv::RNG::NORMAL, 0, 3);
        cv::add(large, noise, large);
        return img::Image::make(img::Bitmap::fromStraight(large));
    }();
    return picture;
}

// The listed project rows, in a store of their own, whose thumbnails are links to one thumbnail
// file of the photo.
struct Listing {
    CaseFolders folders{"pellix-bench-projects-listing"};

    Listing() {
        auto context = ProjectManager::getContext().value();
        const fs::path thumb = folders.folder() / "thumb.png";
        PictureFileWriter::shared().writeNow(photo(), {512, 384}, thumb, "bench");
        const auto now = std::chrono::system_clock::now();
        for (int i = 0; i < kListed; ++i) {
            const std::string guid = "BENCH-" + std::to_string(i);
            context->insert(MakeupDTO::entity, {{"guid", guid},
                                                {"projectType", ProjectTypeMakeup},
                                                {"creationDate", support::storedDate(now - std::chrono::seconds(i))}});
            fs::create_hard_link(thumb, Project::getImagePath(guid + "_thumb.png"));
        }
        saveProjectStore(*context);
    }
};

void listProjectsWithThumbnails(benchmark::State& state) {
    bench::fixture<Listing>();
    for (auto _ : state) {
        // Each listing opens the store, as the app's start does.
        state.PauseTiming();
        closeStore();
        state.ResumeTiming();
        ProjectManager manager;
        const auto projects = manager.allProjets().value();
        for (const auto& project : projects) benchmark::DoNotOptimize(project->thumbImage());
        if (projects.size() != kListed)
            state.SkipWithError(("the store lists " + std::to_string(projects.size()) + " projects, not the " +
                                 std::to_string(kListed) + " put in it")
                                    .c_str());
    }
    state.counters["per_project"] =
        benchmark::Counter(kListed, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
const auto* listing = bench::plainBenchmark("listProjectsWithThumbnails", listProjectsWithThumbnails)
                          ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The four files a new project ends up with, as OpenCV's encoder writes them from ready pixels.
struct ReferenceFiles {
    ReferenceFiles() {
        const cv::Mat straight = photo()->pixels()->toStraightBGRA();
        auto resized = [&](cv::Size size) {
            cv::Mat out;
            cv::resize(straight, out, size, 0, 0, cv::INTER_AREA);
            return out;
        };
        pictures = {straight, resized({1024, 768}), resized({1366, 1024}), straight};
    }
    std::vector<cv::Mat> pictures;
};

CaseFolders& savingFolders() {
    static CaseFolders folders{"pellix-bench-projects-save"};
    return folders;
}

void saveNewProject() {
    static ProjectManager manager;
    const auto picture = photo();
    auto project = std::dynamic_pointer_cast<MakeupProject>(manager.createProjectForType(ProjectTypeMakeup).value());
    project->setOriginalImage(picture);
    project->setThumbImage(picture);
    project->setProjectImage(picture);
    project->setEditedImage(picture);
    PictureFileWriter::shared().flush();
    core::RunLoop::runUntilIdle();
}

void writeReferenceFiles() {
    static const ReferenceFiles reference;
    const std::vector<int> sameEncoding{cv::IMWRITE_PNG_COMPRESSION, 1};
    int i = 0;
    for (const auto& picture : reference.pictures)
        cv::imwrite((savingFolders().folder() / ("reference-" + std::to_string(i++) + ".png")).string(), picture,
                    sameEncoding);
}

bench::Registrar projectSave{{"project_save", 1.2,
                              [] {
                                  savingFolders();
                                  saveNewProject();
                              },
                              [] {
                                  savingFolders();
                                  writeReferenceFiles();
                              }}};

}  // namespace
