#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "face/FaceMask.hpp"
#include "render/RenderingResources.hpp"

using namespace pellix;

namespace {

const cv::Size kPhoto(320, 240);

// A premultiplied-white mask as the builds leave it: opaque black over `opaque`, transparent
// black elsewhere, and a soft white blob of coverage inside `blob`.
cv::Mat builtMask(cv::Rect opaque, cv::Rect blob) {
    cv::Mat bgra(kPhoto, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    bgra(opaque).setTo(cv::Scalar(0, 0, 0, 255));
    cv::Mat soft = cv::Mat::zeros(blob.size(), CV_8UC1);
    cv::ellipse(soft, {blob.width / 2, blob.height / 2}, {blob.width / 3, blob.height / 3}, 0, 0, 360, cv::Scalar(255),
                cv::FILLED);
    cv::GaussianBlur(soft, soft, {9, 9}, 3);
    cv::Mat grey = cv::Mat::zeros(kPhoto, CV_8UC1);
    soft.copyTo(grey(blob));
    for (int c = 0; c < 3; ++c) cv::insertChannel(grey, bgra, c);
    return bgra;
}

struct Case {
    const char* what;
    cv::Mat bgra;
    cv::Rect box;             // outside it every byte is zero
    std::size_t mostStored;   // the bytes the mask may keep at most
};

std::vector<Case> cases() {
    const cv::Rect face(100, 60, 90, 100), lips(120, 130, 50, 20), whole({0, 0}, kPhoto);
    cv::Mat tinted = builtMask(face, lips);
    tinted(cv::Rect(130, 135, 5, 5)).setTo(cv::Scalar(10, 200, 30, 255));  // channels that differ
    cv::Mat partlyClear = builtMask(face, lips);
    partlyClear(cv::Rect(100, 60, 3, 3)).setTo(cv::Scalar(0, 0, 0, 128));  // alpha that is not one value
    cv::Mat edge = builtMask({200, 140, 120, 100}, {260, 200, 60, 40});      // at the photo's corner
    return {
        {"blank", cv::Mat(kPhoto, CV_8UC4, cv::Scalar(0, 0, 0, 0)), {}, 0},
        {"lips: opaque in the face's box", builtMask(face, lips), face, std::size_t(lips.area())},
        {"hair: opaque over the whole photo", builtMask(whole, {40, 10, 120, 90}), whole, 120 * 90},
        {"at the photo's corner", edge, {200, 140, 120, 100}, 60 * 40},
        {"channels that differ", tinted, face, 4 * std::size_t(lips.area())},
        {"alpha of several values", partlyClear, face, std::size_t(lips.area() + face.area())},
    };
}

cv::Mat bytesOf(const gpu::Texture& texture) {
    return cv::Mat(texture.height(), texture.width(), CV_8UC4, const_cast<std::uint8_t*>(texture.data()),
                   texture.bytesPerRow());
}

bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace

// A kept mask gives back the picture it was made from to the byte, as a picture, a texture and
// channel by channel, while keeping only the boxes of its values.
TEST(FaceMask, GivesBackWhatItKeptAndKeepsLittle) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const FaceMaskPtr mask = FaceMask::fromPixels(c.bgra);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->size(), (core::Size2D{double(kPhoto.width), double(kPhoto.height)}));
        EXPECT_EQ(mask->box(), c.box);
        EXPECT_LE(mask->storedBytes(), c.mostStored);

        EXPECT_TRUE(same(mask->picture()->pixels()->mat(), c.bgra)) << "picture";
        const gpu::TexturePtr texture = mask->texture();
        ASSERT_TRUE(texture);
        EXPECT_TRUE(same(bytesOf(*texture), c.bgra)) << "texture";
        for (int channel = 0; channel < 4; ++channel) {
            cv::Mat expected;
            cv::extractChannel(c.bgra, expected, channel);
            EXPECT_TRUE(same(mask->channel(channel), expected)) << "channel " << channel;
        }
        // Kept again from its own texture (as an edited mask comes back), nothing changes.
        EXPECT_TRUE(same(FaceMask::fromTexture(texture)->picture()->pixels()->mat(), c.bgra)) << "texture round trip";
    }
}

// A mask made over a crop of the photo comes from the crop's pixels and where the crop lies, and is
// the photo's mask all the same: the part exactly over the values, or with blank pixels around them.
TEST(FaceMask, APartAtItsPlaceGivesThePhotosMask) {
    auto& resources = RenderingResources::shared();
    for (const Case& c : cases()) {
        if (c.box.empty()) continue;
        for (const int margin : {0, 3}) {
            SCOPED_TRACE(std::string(c.what) + ", margin " + std::to_string(margin));
            const cv::Rect part = (c.box + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin)) & cv::Rect({}, kPhoto);
            const cv::Mat pixels = c.bgra(part).clone();
            const FaceMaskPtr fromPixels = FaceMask::fromPart(pixels, part.tl(), kPhoto);
            ASSERT_TRUE(fromPixels);
            EXPECT_EQ(fromPixels->box(), c.box);
            EXPECT_TRUE(same(fromPixels->picture()->pixels()->mat(), c.bgra));
            const FaceMaskPtr fromTexture =
                FaceMask::fromTexturePart(resources.getTextureFrom(img::Image::make(img::Bitmap(pixels))), part.tl(), kPhoto);
            ASSERT_TRUE(fromTexture);
            EXPECT_TRUE(same(fromTexture->picture()->pixels()->mat(), c.bgra));
        }
    }
}

// An opaque grey mask kept from the part of the photo its grey levels lie in is the mask of its
// photo-sized pixels, byte for byte and plane for plane.
TEST(FaceMask, AnOpaqueGreyPartGivesThePhotosOpaqueGreyMask) {
    cv::Mat soft = cv::Mat::zeros(60, 80, CV_8UC1);
    cv::ellipse(soft, {40, 30}, {25, 18}, 0, 0, 360, cv::Scalar(255), cv::FILLED);
    cv::GaussianBlur(soft, soft, {9, 9}, 3);
    const struct {
        const char* what;
        cv::Mat grey;
        cv::Point origin;
    } parts[] = {
        {"soft levels inside the photo", soft, {100, 50}},
        {"soft levels with black around them", [&] {
             cv::Mat framed = cv::Mat::zeros(soft.rows + 20, soft.cols + 30, CV_8UC1);
             soft.copyTo(framed(cv::Rect({15, 10}, soft.size())));
             return framed;
         }(), {90, 40}},
        {"one level at the photo's corner", cv::Mat(40, 50, CV_8UC1, cv::Scalar(200)),
         {kPhoto.width - 50, kPhoto.height - 40}},
        {"black", cv::Mat::zeros(30, 30, CV_8UC1), {10, 10}},
        {"no part", cv::Mat(), {0, 0}},
        {"white over the whole photo", cv::Mat(kPhoto, CV_8UC1, cv::Scalar(255)), {0, 0}},
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(p.what);
        cv::Mat grey = cv::Mat::zeros(kPhoto, CV_8UC1);
        if (!p.grey.empty()) p.grey.copyTo(grey(cv::Rect(p.origin, p.grey.size())));
        cv::Mat bgra;
        cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
        const FaceMaskPtr mask = FaceMask::fromOpaqueGreyPart(p.grey, p.origin, kPhoto);
        const FaceMaskPtr expected = FaceMask::fromPixels(bgra);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->box(), expected->box());
        EXPECT_EQ(mask->storedBytes(), expected->storedBytes());
        EXPECT_TRUE(same(mask->picture()->pixels()->mat(), bgra));
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_TRUE(same(mask->channel(channel), expected->channel(channel))) << "channel " << channel;
    }
    const cv::Mat part(20, 30, CV_8UC1, cv::Scalar(90));
    EXPECT_FALSE(FaceMask::fromOpaqueGreyPart(part, {kPhoto.width - 29, 0}, kPhoto)) << "past the right edge";
    EXPECT_FALSE(FaceMask::fromOpaqueGreyPart(part, {0, -1}, kPhoto)) << "above the photo";
    EXPECT_FALSE(FaceMask::fromOpaqueGreyPart(cv::Mat(20, 30, CV_8UC4), {0, 0}, kPhoto)) << "not grey";
}

TEST(FaceMask, APartOutsideThePhotoGivesNoMask) {
    const cv::Mat part(20, 30, CV_8UC4, cv::Scalar::all(255));
    for (const cv::Point origin : {cv::Point(-1, 0), cv::Point(0, -1), cv::Point(kPhoto.width - 29, 0),
                                   cv::Point(0, kPhoto.height - 19), cv::Point(kPhoto.width, kPhoto.height)}) {
        SCOPED_TRACE(testing::Message() << "at " << origin);
        EXPECT_FALSE(FaceMask::fromPart(part, origin, kPhoto));
    }
    EXPECT_TRUE(FaceMask::fromPart(part, {kPhoto.width - 30, kPhoto.height - 20}, kPhoto)) << "in the corner";
}

TEST(FaceMask, PicturesAreKeptUpright) {
    const cv::Mat bgra = builtMask({10, 20, 60, 40}, {20, 25, 30, 20});
    const auto turned = img::Image::make(img::Bitmap(bgra.clone()), 1.0, img::Orientation::down);
    const FaceMaskPtr mask = FaceMask::fromPicture(turned);
    ASSERT_TRUE(mask);
    EXPECT_TRUE(same(mask->picture()->pixels()->mat(), turned->uprightBitmap().mat()));
    EXPECT_EQ(mask->box(), cv::Rect(kPhoto.width - 70, kPhoto.height - 60, 60, 40));
}

TEST(FaceMask, NothingGivesNoMask) {
    EXPECT_FALSE(FaceMask::fromPixels(cv::Mat()));
    EXPECT_FALSE(FaceMask::fromPixels(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(255)))) << "not BGRA";
    EXPECT_FALSE(FaceMask::fromTexture(nullptr));
    EXPECT_FALSE(FaceMask::fromPicture(nullptr));
    EXPECT_FALSE(FaceMask::fromPicture(img::Image::make(img::Bitmap())));
    EXPECT_FALSE(textureOf(nullptr));
    EXPECT_FALSE(pictureOf(nullptr));
}

// The texture made from a mask gives that very mask back; any other texture is read, the one made
// last too once it was let go (another may take its place in memory).
TEST(FaceMask, ATextureGivesBackTheMaskItWasMadeFromOnlyWhileItIsThatTexture) {
    const FaceMaskPtr mask = FaceMask::fromPixels(builtMask({100, 60, 90, 100}, {120, 130, 50, 20}));
    MaskTextureOrigin origin;
    gpu::TexturePtr made = origin.make(mask);
    ASSERT_TRUE(made);
    EXPECT_EQ(origin.maskOf(made), mask);
    EXPECT_EQ(origin.zeroOutside(made), cv::Rect(100, 60, 90, 100));

    const cv::Mat edited = builtMask({0, 0, 50, 50}, {10, 10, 30, 30});
    const auto other = img::Image::make(img::Bitmap(edited.clone()));
    const FaceMaskPtr read = origin.maskOf(FaceMask::fromPicture(other)->texture());
    ASSERT_TRUE(read);
    EXPECT_TRUE(same(read->picture()->pixels()->mat(), edited));

    EXPECT_FALSE(origin.zeroOutside(FaceMask::fromPicture(other)->texture()));

    made.reset();
    EXPECT_FALSE(origin.zeroOutside(FaceMask::fromPicture(other)->texture()));
    const FaceMaskPtr afterwards = origin.maskOf(FaceMask::fromPicture(other)->texture());
    ASSERT_TRUE(afterwards);
    EXPECT_TRUE(same(afterwards->picture()->pixels()->mat(), edited));
    EXPECT_FALSE(origin.maskOf(nullptr));
    EXPECT_FALSE(MaskTextureOrigin().make(nullptr));
}
