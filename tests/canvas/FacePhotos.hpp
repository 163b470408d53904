#pragma once
// Real photos for the canvas's face tools, with their faces found and their lip and hair masks
// built once per test program; every test gets fresh copies of the face records, since the tools
// move eyelash points and write masks back.
#include <gtest/gtest.h>

#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "face/MaskManager.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "tests/support/Portrait.hpp"

namespace pellix::test {

// A photo of tests/data/faces, loaded once.
inline img::ImagePtr facePhoto(const std::string& name) {
    static std::map<std::string, img::ImagePtr> loaded;
    auto& photo = loaded[name];
    if (!photo) {
        auto read = img::Image::load(dataPath("faces/" + name));
        if (read) photo = *read;
    }
    return photo;
}

// The mask manager on the photo with its faces and their lip and hair masks, as the editor has
// them when a makeup tool starts.
inline void analyseWithMasks(const img::ImagePtr& photo) {
    static std::map<const img::Image*, std::vector<std::shared_ptr<FaceData>>> built;
    auto& manager = MaskManager::shared();
    manager.image = photo;
    auto found = built.find(photo.get());
    if (found == built.end()) {
        manager.processImageWithCallback([] {});
        int pending = 0;
        for (const auto& face : manager.faceDataArr) {
            pending += 2;
            face->processLipMask(photo, [&] { --pending; });
            face->processHairMask(photo, [&] { --pending; });
        }
        EXPECT_TRUE(core::RunLoop::runUntil([&] { return pending == 0; }, 300));
        found = built.emplace(photo.get(), manager.faceDataArr).first;
    }
    manager.faceDataArr.clear();
    manager.landmarkList.clear();
    for (const auto& face : found->second) {
        auto copy = std::make_shared<FaceData>(std::make_shared<FaceLandMark>(*face->landmark));
        copy->mask_hair = face->mask_hair;
        copy->mask_beard = face->mask_beard;
        copy->mask_lip_up = face->mask_lip_up;
        copy->mask_lip_lower = face->mask_lip_lower;
        copy->hairbox = face->hairbox;
        copy->lipbox = face->lipbox;
        copy->beardbox = face->beardbox;
        manager.faceDataArr.push_back(copy);
        manager.landmarkList.push_back(copy->landmark);
    }
}

// Where a mask picture is not black, 255, else 0.
inline cv::Mat coveredBy(const img::ImagePtr& mask) {
    cv::Mat channels[4];
    cv::split(mask->uprightBitmap().mat(), channels);
    return channels[2] > 0;
}

// Where two pictures (BGRA bytes of the same size) differ by more than `levels` in a channel, 255,
// else 0.
inline cv::Mat changedBetween(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width, int height,
                              int levels = 0) {
    const cv::Mat x(height, width, CV_8UC4, const_cast<std::uint8_t*>(a.data()));
    const cv::Mat y(height, width, CV_8UC4, const_cast<std::uint8_t*>(b.data()));
    cv::Mat difference, largest;
    cv::absdiff(x, y, difference);
    cv::reduce(difference.reshape(1, width * height), largest, 1, cv::REDUCE_MAX);
    return largest.reshape(1, height) > levels;
}

// The lips a colour or a mask must cover (over half in the masks), and the lips grown by 3, past
// which nothing of it may show.
struct LipsArea {
    explicit LipsArea(const cv::Mat& lips) : inner(lips > 128) {
        cv::dilate(lips > 0, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7}));
    }
    // Whether `over` covers at least 90 % of the lips and shows nowhere beside them.
    ::testing::AssertionResult covered(const cv::Mat& over) const {
        const int lips = cv::countNonZero(inner), covering = cv::countNonZero(over & inner);
        const int beside = cv::countNonZero(over & ~near);
        if (lips > 0 && covering >= 0.9 * lips && beside == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << covering << " of " << lips << " pixels of the lips covered, " << beside
                                             << " beside them";
    }
    cv::Mat inner, near;
};

}  // namespace pellix::test
