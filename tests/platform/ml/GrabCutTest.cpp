#include "platform/ml/GrabCut.hpp"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace pellix::ml {
namespace {

// A grey ground with a noisy orange disc; seeds: sure ground at the border, a rough square that
// may be either, sure disc at its centre.
struct DiscScene {
    cv::Mat colour = cv::Mat(96, 96, CV_8UC3);
    cv::Mat seeds = cv::Mat(96, 96, CV_8U, cv::Scalar(cv::GC_BGD));
    cv::Mat disc = cv::Mat::zeros(96, 96, CV_8U);

    DiscScene() {
        cv::randn(colour, cv::Scalar(180, 180, 180), cv::Scalar(12, 12, 12));
        cv::Mat orange(colour.size(), CV_8UC3);
        cv::randn(orange, cv::Scalar(40, 110, 220), cv::Scalar(12, 12, 12));
        cv::circle(disc, {48, 48}, 24, cv::Scalar(255), cv::FILLED);
        orange.copyTo(colour, disc);
        seeds(cv::Rect(12, 12, 72, 72)).setTo(cv::GC_PR_BGD);
        seeds(cv::Rect(20, 20, 56, 56)).setTo(cv::GC_PR_FGD);
        seeds(cv::Rect(44, 44, 8, 8)).setTo(cv::GC_FGD);
    }
};

double intersectionOverUnion(const cv::Mat& a, const cv::Mat& b) {
    return double(cv::countNonZero(a & b)) / cv::countNonZero(a | b);
}

TEST(GrabCutTest, SeparatesByColour) {
    const DiscScene scene;
    const auto decided = grabCut(scene.colour, scene.seeds.clone(), 4);
    ASSERT_TRUE(decided) << decided.error();
    EXPECT_GT(intersectionOverUnion(*decided, scene.disc), 0.9);
}

// Nothing to separate: the seeds decide (a flat picture would also send the graph cut into
// a very long search).
TEST(GrabCutTest, WithoutColoursOrSamplesToSeparateTheSeedsDecide) {
    const DiscScene scene;
    const cv::Mat seedDecision = (scene.seeds & 1) * 255;
    cv::Mat noForeground = scene.seeds.clone();
    noForeground.setTo(cv::GC_PR_BGD, noForeground != cv::GC_BGD);
    const struct {
        const char* what;
        cv::Mat colour, seeds, expected;
    } cases[] = {
        {"flat picture", cv::Mat(96, 96, CV_8UC3, cv::Scalar(90, 120, 200)), scene.seeds, seedDecision},
        {"no foreground", scene.colour, noForeground, cv::Mat::zeros(96, 96, CV_8U)},
        {"no background", scene.colour, cv::Mat(96, 96, CV_8U, cv::Scalar(cv::GC_PR_FGD)),
         cv::Mat(96, 96, CV_8U, cv::Scalar(255))},
    };
    for (const auto& c : cases) {
        const auto decided = grabCut(c.colour, c.seeds.clone(), 4);
        ASSERT_TRUE(decided) << c.what << ": " << decided.error();
        EXPECT_EQ(cv::countNonZero(*decided != c.expected), 0) << c.what;
    }
}

}  // namespace
}  // namespace pellix::ml
