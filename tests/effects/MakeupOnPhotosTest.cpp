// Lip colour, hair colour and eyelashes on every face of a folder of real photos, written as
// PNGs for a person to look at. Runs when PELLIX_FACES_DIR names such a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "content/EyelashModel.hpp"
#include "content/HairRecolorModel.hpp"
#include "content/LipRecolorModel.hpp"
#include <opencv2/imgproc.hpp>

#include "effects/EyelashBlend_Metal.hpp"
#include "effects/HairRecolorBlend_Metal.hpp"
#include "effects/LipRecolorBlend_Metal.hpp"
#include "face/MaskManager.hpp"
#include "platform/cloud/RealtimeDatabase.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;
using Json = cloud::DatabaseValue;

// Runs a pass of the photo's size on `picture` and answers its result.
template <class Pass, class Apply>
gpu::TexturePtr through(const gpu::TexturePtr& picture, const std::shared_ptr<FaceData>& face, core::Size2D size,
                        const Apply& apply) {
    // The face is passed in because each pass places its colour or artwork by that face's data.
    // The pass lives only for this call, so nothing carries over between faces or effects.
    auto pass = MetalShader::make<Pass>(size, face);
    // The picture has to be in the pass's current texture before `apply` runs, as the effect is
    // drawn from there.
    pass->textureDrawer->drawWithTexture(picture, pass->currentTexture());
    apply(*pass);
    // The result is copied into a texture of its own, which the next pass can take as its input
    // after this pass is gone.
    auto out = RenderingResources::shared().getTextureOf(size);
    pass->textureDrawer->drawWithTexture(pass->blenedTexture(), out);
    return out;
}

TEST(MakeupOnPhotosTest, EveryFaceOfEveryPhoto) {
    const char* folder = std::getenv("PELLIX_FACES_DIR");
    if (!folder) GTEST_SKIP() << "PELLIX_FACES_DIR is not set";
    test::TempRoot root;
    AccessoryFirebaseDatamanager locations(
        cloud::Database(std::make_shared<cloud::DocumentFileSource>(*core::Bundle::path("content/database.json"))),
        ContentServer::configured());
    // With an imageCount of 0 the look is made of its four colours alone, so no lip pictures have
    // to be set on it.
    const auto lip = LipRecolorModel::create(Json{{"id", 1}, {"imageCount", 0}, {"color_up", "B0102E"}, {"color_up_mid", "C8203A"},
                                                  {"color_low", "B8142F"}, {"color_low_mid", "D02840"}},
                                             "Bold", 1, 0, locations);
    const auto hair = HairRecolorModel::create(
        Json{{"id", 3}, {"method", "hsv"}, {"imagecount", 0}, {"parent_path", "fashion"}, {"color", "2D56B3"}}, "Fashion", 2, 0,
        locations);
    const auto lash = EyelashModel::create(Json{{"id", 5}, {"apexHeight", 90}, {"baseWidth", 480}}, "Volume", 2, 0, locations);
    lash->eyelashImage = *img::Image::load(*core::Bundle::path("content/server/makeup/eye/Volume/image_5.png"));

    for (const auto& entry : fs::directory_iterator(folder)) {
        // The comparison is exact: "a.jpg" is taken, while "a.JPG" and "a.jpeg" are passed over.
        if (entry.path().extension() != ".jpg" && entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const auto photo = img::Image::load(entry.path());
        // A photo that fails to load ends the whole test, so the files after it are not rendered.
        ASSERT_TRUE(photo);
        auto& manager = MaskManager::shared();
        manager.image = *photo;
        manager.processImageWithCallback([] {});
        const core::Size2D size = (*photo)->size();
        // Declared outside the face loop so that the effects add up: the second face's passes draw
        // on the picture that already holds the first face's.
        auto picture = RenderingResources::shared().getTextureFrom(*photo);
        for (int i = 0; i < manager.faceCount(); ++i) {
            const auto face = manager.faceData(i);
            // Both masks are built from the untouched photo, not from the recoloured picture, and
            // each callback adds one. The passes below must wait until the count is 2.
            int built = 0;
            face->processLipMask(*photo, [&] { ++built; });
            face->processHairMask(*photo, [&] { ++built; });
            ASSERT_TRUE(core::RunLoop::runUntil([&] { return built == 2; }, 300));
            picture = through<LipRecolorBlend_Metal>(picture, face, size, [&](auto& pass) { pass.applyLipModel(lip); });
            picture = through<HairRecolorBlend_Metal>(picture, face, size, [&](auto& pass) { pass.applyHairModel(hair); });
            picture = through<EyelashBlend_Metal>(picture, face, size, [&](auto& pass) { pass.applyEyelash(lash); });
        }
        // For a photo without faces the loop has not run, and the photo is written as it was
        // loaded.
        const auto result = RenderingResources::shared().imageFrom(picture);
        result->writePNG(test::outputPath("makeup_" + entry.path().stem().string() + ".png"));
        if (manager.faceCount() > 0) {
            // The first face's eyes, enlarged.
            const auto& p = manager.faceData(0)->landmark->landmarkPoint();
            // The distance between these two points sets the margins, so the crop grows with the
            // face.
            const double width = p[20].x - p[8].x;
            // For a width of 200 the box reaches 40 pixels out to each side, 70 above p[10] and 20
            // below p[14]. Intersecting it with the picture keeps it valid for a face near the
            // edge, since OpenCV throws on a region outside the matrix.
            const cv::Rect eyes = cv::Rect(cv::Point(cvRound(p[8].x - width * 0.2), cvRound(p[10].y - width * 0.35)),
                                           cv::Point(cvRound(p[20].x + width * 0.2), cvRound(p[14].y + width * 0.1))) &
                                  cv::Rect(0, 0, result->pixelWidth(), result->pixelHeight());
            cv::Mat zoomed;
            // One factor for both axes keeps the proportions: a 300 × 120 box becomes 600 × 240.
            cv::resize(result->uprightBitmap().mat()(eyes), zoomed, {}, 600.0 / eyes.width, 600.0 / eyes.width, cv::INTER_CUBIC);
            img::Image::make(img::Bitmap(zoomed))->writePNG(test::outputPath("makeup_" + entry.path().stem().string() + "_eyes.png"));
        }
    }
}

}  // namespace
}  // namespace pellix
