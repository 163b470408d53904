#pragma once
// The home screen's face-detection warm-up runs once per process, about a second of a worker's
// time after the first launch: the benchmarks that launch the app let it end before they time
// anything, so that it does not share their CPUs.
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Window.hpp"
#include "projects/AllProjectViewController.hpp"

namespace pellix::bench {

inline void awaitFaceDetectionWarmUp(ui::Window& window) {
    const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(window.rootViewController());
    std::shared_ptr<FaceDetectionWarmUp> warmUp;
    for (const auto& screen : navigation ? navigation->viewControllers() : std::vector<std::shared_ptr<ui::ViewController>>{})
        if (auto home = std::dynamic_pointer_cast<AllProjectViewController>(screen)) warmUp = home->faceDetectionWarmUp;
    if (!warmUp) core::fatal("bench: the home screen has no face-detection warm-up");
    const bool answered = core::RunLoop::runUntil(
        [&] {
            core::RunLoop::runUntilIdle();
            return warmUp->answer().has_value();
        },
        120);
    if (!answered) core::fatal("bench: the face-detection warm-up did not end");
}

}  // namespace pellix::bench
