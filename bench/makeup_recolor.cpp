// The lip and hair colour passes redrawing one look on a 2048 × 1536 photo (the portrait with its
// face masks), as the canvas redraws them while a slider moves; against a memcpy of the bytes of
// one picture of that size.
#include "bench/BenchSupport.hpp"
#include "bench/ByteCopy.hpp"
#include "bench/PortraitPhoto.hpp"
#include "content/ContentServer.hpp"
#include "effects/HairRecolorBlend_Metal.hpp"
#include "effects/LipRecolorBlend_Metal.hpp"
#include "face/MaskManager.hpp"
#include "platform/cloud/RealtimeDatabase.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/DispatchQueue.hpp"

namespace {
using namespace pellix;
using Json = cloud::DatabaseValue;

// Everything slow happens once, in the constructor, and its order matters: the face is found and
// its masks built, the looks are made, the passes are created for that face, and the photo is
// drawn into them before a look is applied. The redraw methods then rely on that state and set
// nothing up again.
struct MakeupScene {
    MakeupScene() {
        const auto picture = img::Image::make(bench::portraitPhoto());
        auto& manager = MaskManager::shared();
        // The picture has to be in the manager before processing starts. The callback is empty
        // because the face is read straight after the call returns; a null face ends the program.
        manager.image = picture;
        manager.processImageWithCallback([] {});
        face = manager.faceData(0);
        if (!face) core::fatal("makeup bench: the portrait's face is not found");
        // Each mask callback raises this count through a reference, and the run loop is turned
        // until it reads 2, because the passes made further down take this face.
        int built = 0;
        face->processLipMask(picture, [&] { ++built; });
        face->processHairMask(picture, [&] { ++built; });
        core::RunLoop::runUntil([&] { return built == 2; }, 600);

        const auto document = core::Bundle::path("content/database.json");
        if (!document) core::fatal("makeup bench: the generated content is missing");
        locations = std::make_unique<AccessoryFirebaseDatamanager>(
            cloud::Database(std::make_shared<cloud::DocumentFileSource>(*document)), ContentServer::configured());
        lipLook = LipRecolorModel::create(Json{{"id", 1}, {"imageCount", 0}, {"color_up", "9E1F2E"}, {"color_up_mid", "B02233"},
                                               {"color_low", "A0202E"}, {"color_low_mid", "C03040"}},
                                          "Bold", 1, 0, *locations);
        hairLook = HairRecolorModel::create(
            Json{{"id", 106}, {"method", "lut"}, {"imagecount", 2}, {"parent_path", "natural"}, {"color", "B0552A"}}, "Natural",
            1, 0, *locations);
        // The hair look gets its two pictures by hand: i = 0 loads image_1.png as the white image,
        // i = 1 loads image_2.png as the dark one. A picture that fails to load is fatal.
        for (int i : {0, 1}) {
            auto lookup = img::Image::load(*core::Bundle::path("content/server/makeup/hair/natural/106/image_" +
                                                               std::to_string(i + 1) + ".png"));
            if (!lookup) core::fatal(lookup.error());
            i == 0 ? hairLook->setWhiteImage(*lookup) : hairLook->setDarkImage(*lookup);
        }

        const core::Size2D size = picture->size();
        const auto photo = RenderingResources::shared().getTextureFrom(picture);
        lip = MetalShader::make<LipRecolorBlend_Metal>(size, face);
        hair = MetalShader::make<HairRecolorBlend_Metal>(size, face);
        // Each pass gets its own copy of the photo in its current texture, so the two benchmarks
        // do not draw over one another.
        lip->textureDrawer->drawWithTexture(photo, lip->currentTexture());
        hair->textureDrawer->drawWithTexture(photo, hair->currentTexture());
        lip->applyLipModel(lipLook);
        hair->applyHairModel(hairLook);
        // Empties the queue of the set-up's work, which would otherwise be counted in the first
        // measured redraw.
        RenderingResources::shared().flushCommandQueue();
    }

    void redrawLips() {
        lip->redraw();
        RenderingResources::shared().flushCommandQueue();
    }
    void redrawHair() {
        hair->redraw();
        RenderingResources::shared().flushCommandQueue();
    }

    std::shared_ptr<FaceData> face;
    // Both looks are created with a reference to this object. Declared before them, it is
    // destroyed after them.
    std::unique_ptr<AccessoryFirebaseDatamanager> locations;
    LipRecolorModelPtr lipLook;
    HairRecolorModelPtr hairLook;
    std::shared_ptr<LipRecolorBlend_Metal> lip;
    std::shared_ptr<HairRecolorBlend_Metal> hair;
};

MakeupScene& scene() {
    // Both benchmarks share this one scene, so the face is analysed once, by whichever asks first.
    static MakeupScene instance;
    return instance;
}

const bench::Registrar lipRecolor{{"lip_recolor", 1.5, [] { scene().redrawLips(); }, bench::copying(bench::kPictureBytes)}};
const bench::Registrar hairRecolor{{"hair_recolor", 3.0, [] { scene().redrawHair(); }, bench::copying(bench::kPictureBytes)}};

}  // namespace
