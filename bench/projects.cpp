// The project store: listing 1,000 stored projects and reading their thumbnails (reported per
// project), and saving one new project with its four pictures of a 2048 × 1536 photo against
// writing the same PNG files with OpenCV's encoder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "bench/BenchSupport.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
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

constexpr int kListed = 1000;

// User folders of their own, gone when the program ends.
struct BenchRoot {
    BenchRoot() {
        std::random_device rd;
        path = fs::temp_directory_path() / ("pellix-bench-projects-" + std::to_string(rd()));
        fs::create_directories(path);
        core::Paths::overrideRoot(path);
        img::setScreenScale(2);
    }
    ~BenchRoot() {
        support::ZVKeyedContext::sharedInstance().closeContextForKey(kCoreDataModelsKey);
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

BenchRoot& root() {
    static BenchRoot r;
    return r;
}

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

// 1,000 project rows whose thumbnails are links to one thumbnail file of the photo.
void prepareListing() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    root();
    auto context = ProjectManager::getContext().value();
    const fs::path thumb = root().path / "thumb.png";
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

void listProjectsWithThumbnails(benchmark::State& state) {
    prepareListing();
    for (auto _ : state) {
        support::ZVKeyedContext::sharedInstance().closeContextForKey(kCoreDataModelsKey);
        ProjectManager manager;
        const auto projects = manager.allProjets().value();
        for (const auto& project : projects) benchmark::DoNotOptimize(project->thumbImage());
        if (projects.size() != kListed) state.SkipWithError("the store lost projects");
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
        cv::imwrite((root().path / ("reference-" + std::to_string(i++) + ".png")).string(), picture, sameEncoding);
}

bench::Registrar projectSave{{"project_save", 1.2,
                              [] {
                                  root();
                                  saveNewProject();
                              },
                              [] {
                                  root();
                                  writeReferenceFiles();
                              }}};

}  // namespace
