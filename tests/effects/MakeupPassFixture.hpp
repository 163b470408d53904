#pragma once
// What the makeup pass tests share: the real portrait with its face masks (built once per
// program), a pass's picture, the records' pictures from the generated content tree, and
// measures over masked pixels.
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "content/AccessoryFirebaseDatamanager.hpp"
#include "face/FaceData.hpp"
#include "face/MaskManager.hpp"
#include "platform/cloud/RealtimeDatabase.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "render/BaseBlend_Metal.hpp"
#include "render/RenderingResources.hpp"
#include "tests/support/Portrait.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::test {

class MakeupPassFixture : public ::testing::Test {
protected:
    TempRoot root;
    // Content-folder locations over the generated database and the default content server.
    std::shared_ptr<AccessoryFirebaseDatamanager> locations = std::make_shared<AccessoryFirebaseDatamanager>(
        cloud::Database(std::make_shared<cloud::DocumentFileSource>(*core::Bundle::path("content/database.json"))),
        ContentServer::configured());

    static void SetUpTestSuite() {
        if (face) return;
        auto& manager = MaskManager::shared();
        manager.image = portraitImage();
        manager.processImageWithCallback([] {});
        ASSERT_EQ(manager.faceCount(), 1);
        face = manager.faceData(0);
        int built = 0;
        face->processLipMask(portraitImage(), [&] { ++built; });
        face->processHairMask(portraitImage(), [&] { ++built; });
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return built == 2; }, 300));
    }

    static core::Size2D photoSize() { return portraitImage()->size(); }

    // The photo as the pass's current picture, as the canvas hands it over.
    static void givePhoto(BaseBlend_Metal& pass) {
        auto& resources = RenderingResources::shared();
        pass.textureDrawer->drawWithTexture(resources.getTextureFrom(portraitImage()), pass.currentTexture());
        pass.textureDrawer->drawWithTexture(pass.currentTexture(), pass.blenedTexture());
    }

    static cv::Mat result(BaseBlend_Metal& pass) {
        return RenderingResources::shared().imageFrom(pass.blenedTexture())->uprightBitmap().mat().clone();
    }
    static cv::Mat photo() { return portraitBitmap().mat(); }

    // Where a mask picture is not black (any red at all).
    static cv::Mat covered(const std::shared_ptr<img::Image>& mask) {
        std::vector<cv::Mat> channels;
        cv::split(mask->uprightBitmap().mat(), channels);
        return channels[2] > 0;
    }
    static cv::Mat changed(const cv::Mat& a, const cv::Mat& b) {
        cv::Mat difference;
        cv::absdiff(a, b, difference);
        std::vector<cv::Mat> channels;
        cv::split(difference, channels);
        return (channels[0] | channels[1] | channels[2] | channels[3]) > 0;
    }
    // Mean blue, green, red of the picture where `where` is set.
    static cv::Scalar meanColour(const cv::Mat& picture, const cv::Mat& where) { return cv::mean(picture, where); }

    static img::ImagePtr contentPicture(const std::string& relative) {
        const auto file = core::Bundle::path("content/server/" + relative);
        if (!file) return nullptr;
        auto image = img::Image::load(*file);
        return image ? *image : nullptr;
    }

    static void write(const std::string& name, const cv::Mat& picture) {
        img::Image::make(img::Bitmap(picture.clone()))->writePNG(outputPath(name));
    }

    static inline std::shared_ptr<FaceData> face;
};

}  // namespace pellix::test
