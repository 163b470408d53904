// The home screen's face-detection warm-up: run once, off the main thread, its answer back on the
// main queue; a missing picture or a failed detection answers NO.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/core/DispatchQueue.hpp"
#include "projects/FaceDetectionWarmUp.hpp"

namespace pellix {
namespace {

// A detector that answers a fixed count, and notes how often and on which thread it ran.
struct ScriptedCounter {
    explicit ScriptedCounter(core::Result<int> answer) : answer(std::move(answer)) {}
    LandmarkPointCounter counter() {
        return [this](const img::Image& picture) {
            ++calls;
            onMainThread = core::isMainThread();
            pictureWidth = picture.pixelWidth();
            return answer;
        };
    }
    core::Result<int> answer;
    std::atomic<int> calls{0};
    std::atomic<bool> onMainThread{false};
    std::atomic<int> pictureWidth{0};
};

bool answered(const FaceDetectionWarmUp& warmUp) {
    return core::RunLoop::runUntil([&] {
        core::RunLoop::runUntilIdle();
        return warmUp.answer().has_value();
    });
}

TEST(FaceDetectionWarmUp, AnswersWhetherMoreThan64PointsWereFoundAndNoOnAnyFailure) {
    struct Case {
        const char* what;
        const char* picture;
        core::Result<int> points;
        bool detected;
        int detections;
    };
    const Case cases[] = {
        {"one face of 65 points", FaceDetectionWarmUp::defaultPictureName, 65, true, 1},
        {"64 points are not enough", FaceDetectionWarmUp::defaultPictureName, 64, false, 1},
        {"two faces", FaceDetectionWarmUp::defaultPictureName, 130, true, 1},
        {"the detection failed", FaceDetectionWarmUp::defaultPictureName, core::Error{"no landmark model"}, false, 1},
        {"the picture is missing", "no-such-picture.jpg", 65, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedCounter detector(c.points);
        auto warmUp = std::make_shared<FaceDetectionWarmUp>(detector.counter(), c.picture);
        warmUp->start();
        EXPECT_FALSE(warmUp->answer()) << "the answer comes later, on the main queue";
        ASSERT_TRUE(answered(*warmUp));
        EXPECT_EQ(*warmUp->answer(), c.detected);
        EXPECT_EQ(detector.calls, c.detections);
        if (c.detections == 0) continue;
        EXPECT_FALSE(detector.onMainThread) << "the detection must not hold up the main thread";
        EXPECT_GT(detector.pictureWidth, 0) << "the bundled picture was read";
    }
}

TEST(FaceDetectionWarmUp, RunsOnceHoweverOftenItIsStarted) {
    ScriptedCounter detector(65);
    auto warmUp = std::make_shared<FaceDetectionWarmUp>(detector.counter());
    warmUp->start();
    warmUp->start();
    ASSERT_TRUE(answered(*warmUp));
    warmUp->start();  // a later home screen of the same process
    core::RunLoop::runUntilIdle();
    core::DispatchQueue::named(FaceDetectionWarmUp::queueLabel).sync([] {});  // whatever it was handed has run
    EXPECT_EQ(detector.calls, 1);
}

}  // namespace
}  // namespace pellix
