// What each face pass hands its fragment function, read back through a probe kernel installed
// under the pass's function name: row k of the target holds buffer k's bytes, 4 per pixel, and
// its length in the last pixel.
#include <gtest/gtest.h>

#include <cstring>

#include "effects/EyesBlend_Metal.hpp"
#include "effects/FaceBlend_Metal.hpp"
#include "effects/LipBlend_Metal.hpp"
#include "effects/NoseBlend_Metal.hpp"
#include "effects/ReshapeBlend_Metal.hpp"
#include "platform/gpu/Device.hpp"
#include "resources/shaders/DefaultLibrary.hpp"
#include "tests/effects/FaceTuningSupport.hpp"

namespace pellix {
namespace {

// A row carries 160 × 4 = 640 bytes. A longer buffer comes back cut to 640, so comparing it with
// its full value fails on the size; widen this when a bound value outgrows it.
constexpr int kWords = 160;  // pixels per row for bytes; the next one holds the length

// Each pixel of the target picks its own piece of the bindings: the row chooses the buffer and the
// column a 4-byte word, so pixel (2, 3) carries bytes 8 to 11 of buffer 3.
struct BufferProbe {
    static gpu::float4 shade(const gpu::FragmentContext& c) {
        const gpu::BoundBytes& b = c.bindings->buffers[c.y];
        std::uint8_t bytes[4] = {};
        if (c.x < kWords) {
            const std::size_t at = std::size_t(c.x) * 4;
            // Copies only what is left of the buffer, so a one-byte flag fills the first byte and
            // the other three stay zero, as do all pixels past the end.
            if (b.data && at < b.length) std::memcpy(bytes, b.data + at, std::min<std::size_t>(4, b.length - at));
        } else {
            // An unbound slot reports length 0, which buffer() turns into an empty vector; that is
            // how the tests see where the bindings stop.
            const auto length = static_cast<std::uint32_t>(b.data ? b.length : 0);
            std::memcpy(bytes, &length, 4);
        }
        // BGRA bytes as the colour that packs back to them.
        return {bytes[2] / 255.0f, bytes[1] / 255.0f, bytes[0] / 255.0f, bytes[3] / 255.0f};
    }
};

class PassBindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gpu::Device::setDefaultLibraryProvider([] {
            auto library = shaders::makeDefaultLibrary();
            // The probes go in after the default library is filled, so these names lead to the
            // probe while the rest of the library keeps its usual functions.
            for (const char* name : {"eyeBlend_fragment", "noseBlend_fragment", "lipBlend_fragment",
                                     "faceBlend_fragment", "reshape_fragment"})
                library->addFragment<BufferProbe>(name);
            return library;
        });
    }
    // The provider is shared by the whole program, so the usual library must return or later tests
    // would draw with the probe.
    void TearDown() override { shaders::installDefaultLibrary(); }

    // One column more than kWords for the length, and 8 rows, so slots 0 to 7 can be read; the
    // fullest case here looks at slot 6.
    static constexpr core::Size2D kSize{kWords + 1, 8};

    // Buffer k's bytes as the probe wrote them.
    static std::vector<std::uint8_t> buffer(const gpu::TexturePtr& target, int k) {
        // The drawing has to be finished before the texture's bytes are read on the CPU.
        RenderingResources::shared().flushCommandQueue();
        std::uint32_t length;
        target->getBytes(&length, 4, {kWords, k, 1, 1});
        std::vector<std::uint8_t> bytes(std::size_t(kWords) * 4);
        target->getBytes(bytes.data(), bytes.size(), {0, k, kWords, 1});
        // Drops the zero padding after the buffer's end so that sizes compare as well as contents.
        bytes.resize(std::min<std::size_t>(length, bytes.size()));
        return bytes;
    }
    template <class T>
    static std::vector<std::uint8_t> bytesOf(const T& value) {
        std::vector<std::uint8_t> bytes(sizeof(T));
        std::memcpy(bytes.data(), &value, sizeof(T));
        return bytes;
    }
};

TEST_F(PassBindingsTest, FaceTuningPassesBindTheirValuesInTheirOrderThenTheLandmarks) {
    std::vector<float> landmarks;
    // Every coordinate differs, so landmarks bound in a wrong order or shifted by one would not
    // match.
    for (int i = 0; i < 130; ++i) landmarks.push_back(i / 200.0f);
    auto eyes = MetalShader::make<EyesBlend_Metal>(kSize);
    eyes->setSliderValueSize(0.2f), eyes->setSliderValueWidth(0.4f), eyes->setSliderValueHeight(0.6f),
        eyes->setSliderValueDistance(0.8f);
    auto nose = MetalShader::make<NoseBlend_Metal>(kSize);
    nose->setSliderValueSize(0.2f), nose->setSliderValueWidth(0.4f), nose->setSliderValueLift(0.6f),
        nose->setSliderValueTip(0.8f);
    auto lips = MetalShader::make<LipBlend_Metal>(kSize);
    lips->setSliderValueSize(0.2f), lips->setSliderValueWidth(0.4f), lips->setSliderValueHeight(0.6f);
    auto face = MetalShader::make<FaceBlend_Metal>(kSize);
    face->setSliderValueSmile(0.2f), face->setSliderValueWidth(0.4f), face->setSliderValueJaw(0.6f);
    struct Case {
        const char* name;
        GlimoraBlendBase* pass;
        std::vector<float> values;
    };
    // The sliders differ too, so swapped bindings show. For the eyes, size 0.2 becomes −0.25 × 0.2
    // = −0.05 and height 0.6 becomes +0.15; for the nose, size 0.2 becomes 1 + 0.1 × 0.2 = 1.02.
    // The zeros hold places for lengths filled in below.
    const Case cases[] = {
        {"eyes", eyes.get(), {-0.05f, -0.1f, 0.15f, -0.2f}},
        {"nose", nose.get(), {1.02f, -0.16f, 0.24f, 1.08f, 0}},
        {"lips", lips.get(), {-0.05f, 0.1f, 0.15f, 0, 0}},
        {"face: width before smile", face.get(), {-0.1f, 0.05f, -0.15f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.pass->updateLandmarks(landmarks);
        std::vector<float> values = c.values;
        // The lengths come from the landmarks just given.
        if (c.pass == nose.get()) values[4] = nose->noseLen;
        if (c.pass == lips.get()) values[3] = lips->leftMouthLen, values[4] = lips->rightMouthLen;
        if (c.pass == face.get()) values[3] = face->leftMouthLen, values[4] = face->rightMouthLen;
        c.pass->drawWithTexture(nullptr, nullptr);
        const auto target = c.pass->blenedTexture();
        for (std::size_t k = 0; k < values.size(); ++k) {
            const auto bound = buffer(target, int(k));
            // Stops here on a wrong length, since the copy below reads four bytes.
            ASSERT_EQ(bound.size(), 4u) << k;
            float value;
            std::memcpy(&value, bound.data(), 4);
            EXPECT_FLOAT_EQ(value, values[k]) << k;
        }
        // The landmarks take the slot after the last value: 4 for the eyes, 5 for the others.
        EXPECT_EQ(buffer(target, int(values.size())), bytesOf(c.pass->landmarkPoint));
        EXPECT_TRUE(buffer(target, int(values.size()) + 1).empty());
    }
}

TEST_F(PassBindingsTest, TheReshapePassBindsAreaSigmaCountPointsAndTheRefineFlag) {
    auto pass = MetalShader::make<ReshapeBlend_Metal>(ReshapeType::REFINE, kSize);
    pass->addPointToListWith({16, 4});
    pass->addPointToListWith({-1, -1});
    pass->drawWithTexture(nullptr, nullptr);
    const auto target = pass->blenedTexture();
    EXPECT_EQ(buffer(target, 0), bytesOf(0.7f));
    EXPECT_EQ(buffer(target, 1), bytesOf(0.12f));
    // Comparing raw bytes also fixes the count's width at 64 bits. The separator (−1, −1) counts
    // as an entry, hence 2 after one real point.
    EXPECT_EQ(buffer(target, 2), bytesOf(std::int64_t{2}));
    // The whole array is bound, including its unused tail, whatever the count says.
    EXPECT_EQ(buffer(target, 3), bytesOf(pass->listTouches));
    EXPECT_EQ(buffer(target, 4), std::vector<std::uint8_t>{1});
    EXPECT_TRUE(buffer(target, 5).empty());
}

}  // namespace
}  // namespace pellix
