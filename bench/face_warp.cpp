// The face passes on a 2048 × 1536 photo, against a memcpy of one canvas texture:
// face_warp, one frame of the face-shape slider (the width moving, smile and jaw set); and
// reshape_frame, one frame of a drag whose touch list is full (75 points across the face).
#include <cmath>
#include <vector>

#include "bench/BenchSupport.hpp"
#include "bench/ByteCopy.hpp"
#include "bench/PortraitPhoto.hpp"
#include "effects/FaceBlend_Metal.hpp"
#include "effects/ReshapeBlend_Metal.hpp"
#include "face/FaceDetector.hpp"

namespace {
using namespace pellix;

const core::Size2D kCanvas{2048, 1536};

struct Photo {
    Photo() {
        const auto image = img::Image::make(bench::portraitPhoto());
        texture = RenderingResources::shared().getTextureFrom(image);
        FaceDetector::detectFaceFrom(*image, [&](const std::vector<FaceLandMarkPtr>& faces) {
            if (faces.empty()) core::fatal("no face on the benchmark photo");
            face = faces[0];
        });
        for (const auto& p : face->landmarkPoint()) {
            landmarks.push_back(static_cast<float>(p.x / kCanvas.width));
            landmarks.push_back(static_cast<float>(1 - p.y / kCanvas.height));
        }
    }
    gpu::TexturePtr texture;
    FaceLandMarkPtr face;
    std::vector<float> landmarks;
};

const Photo& photo() {
    static const Photo instance;
    return instance;
}

struct FaceFrame {
    FaceFrame() {
        pass = MetalShader::make<FaceBlend_Metal>(kCanvas);
        pass->textureDrawer->drawWithTexture(photo().texture, pass->currentTexture());
        std::vector<float> landmarks = photo().landmarks;
        pass->updateLandmarks(landmarks);
        pass->setSliderValueSmile(0.6f);
        pass->setSliderValueJaw(0.4f);
        RenderingResources::shared().flushCommandQueue();
    }
    void frame() {
        value = value > 0.9f ? 0.5f : value + 0.01f;
        pass->setSliderValueWidth(value);
        pass->drawWithTexture(nullptr, nullptr);
        RenderingResources::shared().flushCommandQueue();
    }
    std::shared_ptr<FaceBlend_Metal> pass;
    float value = 0.5f;
};

struct ReshapeFrame {
    ReshapeFrame() {
        pass = MetalShader::make<ReshapeBlend_Metal>(ReshapeType::RESHAPE_1, kCanvas);
        pass->textureDrawer->drawWithTexture(photo().texture, pass->currentTexture());
        pass->setReshapeAreaWithArea(60);
        // An arc along the cheek and jaw, 6 pixels a touch; canvas touches have y from the bottom.
        const core::Point2D centre = photo().face->pointAtIndex(55);
        for (int i = 0; i < 75; ++i) {
            const double angle = 2.4 + i * 0.012;
            path.push_back({centre.x + 300 * std::cos(angle), kCanvas.height - (centre.y + 300 * std::sin(angle))});
        }
        pass->reshapeDrawTouchesBeganWithLocation(path[0]);
        for (int i = 1; i < 74; ++i) pass->reshapeDrawTouchesMovedWithLocation(path[i], path[i - 1]);
        RenderingResources::shared().flushCommandQueue();
    }
    // The 75th touch arrives and the full list is drawn; the list then steps back to 74 points so
    // every frame draws a full list over the same picture.
    void frame() {
        pass->reshapeDrawTouchesMovedWithLocation(path[74], path[73]);
        pass->drawWithTexture(nullptr, nullptr);
        RenderingResources::shared().flushCommandQueue();
        pass->listCount = 74;
    }
    std::shared_ptr<ReshapeBlend_Metal> pass;
    std::vector<core::Point2D> path;
};

FaceFrame& faceFrame() {
    static FaceFrame instance;
    return instance;
}
ReshapeFrame& reshapeFrame() {
    static ReshapeFrame instance;
    return instance;
}

const bench::Registrar faceWarp{{"face_warp", 4.0, [] { faceFrame().frame(); }, bench::copying(bench::kPictureBytes)}};
const bench::Registrar reshape{{"reshape_frame", 4.0, [] { reshapeFrame().frame(); }, bench::copying(bench::kPictureBytes)}};

}  // namespace
