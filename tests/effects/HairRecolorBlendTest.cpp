// The hair colour pass on the real portrait through its face's hair mask, one case per colouring
// method, and the hair thumbnails.
#include <gtest/gtest.h>

#include "content/HairRecolorModel.hpp"
#include "effects/HairRecolorBlend_Metal.hpp"
#include "content/ColourCode.hpp"
#include "effects/MakeupThumbnails.hpp"
#include "resources/shaders/HairColouring.hpp"
#include "tests/effects/MakeupPassFixture.hpp"

namespace pellix {
namespace {

using Json = cloud::DatabaseValue;

class HairRecolorBlendTest : public test::MakeupPassFixture {
protected:
    std::shared_ptr<HairRecolorBlend_Metal> pass = MetalShader::make<HairRecolorBlend_Metal>(photoSize(), face);

    // A look of the method; "lut" looks take the generated copper lookups (natural look 106).
    HairRecolorModelPtr look(const char* method, const char* colour, const char* colourUp = nullptr) {
        Json item{{"id", 106}, {"method", method}, {"imagecount", 0}, {"parent_path", "natural"}, {"color", colour}};
        if (colourUp) item["colorUp"] = colourUp;
        const bool lookups = std::string(method).starts_with("lut");
        if (lookups) item["imagecount"] = 2;
        auto model = HairRecolorModel::create(item, "Natural", 1, 0, *locations);
        if (lookups) {
            model->setWhiteImage(contentPicture("makeup/hair/natural/106/image_1.png"));
            model->setDarkImage(contentPicture("makeup/hair/natural/106/image_2.png"));
        }
        return model;
    }

    cv::Mat apply(const HairRecolorModelPtr& model) {
        givePhoto(*pass);
        pass->applyHairModel(model);
        return result(*pass);
    }

    static cv::Mat luma(const cv::Mat& bgra) {
        cv::Mat grey;
        cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
        return grey;
    }
    // The hair's box rows, split into the top and the bottom third.
    static cv::Rect hairBox() { return cv::boundingRect(covered(pictureOf(face->mask_hair))); }
};

TEST_F(HairRecolorBlendTest, EveryMethodChangesOnlyHairAndAsItSays) {
    const cv::Mat hair = covered(pictureOf(face->mask_hair));
    const cv::Mat photoLuma = luma(photo());
    cv::Mat bright, dark;
    {
        const double middle = cv::mean(photoLuma, hair)[0];
        bright = hair & (photoLuma > middle + 25);
        dark = hair & (photoLuma < middle - 25);
    }
    ASSERT_GT(cv::countNonZero(bright), 100);
    ASSERT_GT(cv::countNonZero(dark), 100);
    // Mean change of (blue − red) and of luma where a region is.
    const auto blueShift = [&](const cv::Mat& out, const cv::Mat& where) {
        const cv::Scalar before = meanColour(photo(), where), after = meanColour(out, where);
        return (after[0] - after[2]) - (before[0] - before[2]);
    };
    const auto change = [&](const cv::Mat& out, const cv::Mat& where) {
        cv::Mat difference;
        cv::absdiff(out, photo(), difference);
        const cv::Scalar m = cv::mean(difference, where);
        return m[0] + m[1] + m[2];
    };
    const auto lumaShift = [&](const cv::Mat& out, const cv::Mat& where) {
        return cv::mean(luma(out), where)[0] - cv::mean(photoLuma, where)[0];
    };

    std::map<std::string, cv::Mat> results;
    struct Case {
        const char* method;
        const char* colour;
        const char* colourUp;
        std::function<void(const cv::Mat&)> says;
    };
    const cv::Rect box = hairBox();
    cv::Mat top = cv::Mat::zeros(hair.size(), CV_8U), bottom = top.clone(), left = top.clone(), right = top.clone();
    top(cv::Rect(box.x, box.y, box.width, box.height / 3)) = 255;
    bottom(cv::Rect(box.x, box.y + 2 * box.height / 3, box.width, box.height / 3)) = 255;
    left(cv::Rect(box.x, box.y, box.width / 3, box.height)) = 255;
    right(cv::Rect(box.x + 2 * box.width / 3, box.y, box.width / 3, box.height)) = 255;
    const std::vector<Case> cases = {
        {"none", "2D56B3", nullptr, [&](const cv::Mat& out) { EXPECT_EQ(cv::countNonZero(changed(out, photo())), 0); }},
        {"lut", "B0552A", nullptr, [&](const cv::Mat& out) {
             const cv::Scalar before = meanColour(photo(), hair), after = meanColour(out, hair);
             EXPECT_GT((after[2] - after[0]) - (before[2] - before[0]), 10) << "copper lookups make the hair redder";
         }},
        {"lutup", "B0552A", nullptr, [&](const cv::Mat& out) {
             EXPECT_GT(change(out, bright), 2 * change(out, dark)) << "the lookups act on the lighter tones";
             EXPECT_LT(change(out, dark), change(results.at("lut"), dark));
         }},
        {"hsv", "2D56B3", nullptr, [&](const cv::Mat& out) {
             EXPECT_GT(blueShift(out, hair), 25) << "the hair takes the colour's blue hue";
         }},
        {"hsvup", "2D56B3", nullptr, [&](const cv::Mat& out) {
             EXPECT_GT(blueShift(out, bright), 2 * blueShift(out, dark));
             EXPECT_LT(change(out, dark), change(results.at("hsv"), dark));
         }},
        {"hsvupdown", "2D56B3", "E9A1B8", [&](const cv::Mat& out) {
             const cv::Scalar light = meanColour(out, bright), deep = meanColour(out, dark);
             EXPECT_GT(light[2] - light[0], deep[2] - deep[0] + 10) << "pink on the lighter tones, blue on the darker";
             EXPECT_GT(blueShift(out, dark), 10);
         }},
        {"ombre", "D3A46A", "3B2A22", [&](const cv::Mat& out) {
             EXPECT_LT(lumaShift(out, hair & top), lumaShift(out, hair & bottom) - 10)
                 << "darker at the roots than at the tips";
         }},
        {"gradient", "6F8FD8", "F4A38A", [&](const cv::Mat& out) {
             EXPECT_GT(blueShift(out, hair & right), blueShift(out, hair & left) + 20) << "peach on one side, blue on the other";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const auto model = look(c.method, c.colour, c.colourUp);
        ASSERT_TRUE(model);
        const cv::Mat out = apply(model);
        write(std::string("hair_") + c.method + ".png", out);
        EXPECT_EQ(cv::countNonZero(changed(out, photo()) & ~hair), 0) << "a pixel outside the hair mask changed";
        if (std::string(c.method) != "none") {
            EXPECT_GT(cv::countNonZero(changed(out, photo()) & hair), 0.5 * cv::countNonZero(hair));
        }
        c.says(out);
        results[c.method] = out;
    }
}

TEST_F(HairRecolorBlendTest, LookupsStayUntilAskedToReloadAndTunesAreReadFromTheirSliders) {
    const auto copper = look("lut", "B0552A");
    const cv::Mat first = apply(copper);
    // Another look's lookups are only loaded when asked.
    auto ash = look("lut", "BFAE93");
    ash->setWhiteImage(contentPicture("makeup/hair/natural/109/image_1.png"));
    ash->setDarkImage(contentPicture("makeup/hair/natural/109/image_2.png"));
    pass->applyHairModel(ash, false);
    EXPECT_EQ(cv::countNonZero(changed(result(*pass), first)), 0);
    pass->applyHairModel(ash, true);
    EXPECT_GT(cv::countNonZero(changed(result(*pass), first)), 1000);

    // The opacity at 0 on its slider leaves the picture as it is.
    ash->opacityTune->sliderValue = 0;
    pass->redraw();
    EXPECT_EQ(cv::countNonZero(changed(result(*pass), photo())), 0);

    // Without a mask nothing is drawn.
    const auto maskless = MetalShader::make<HairRecolorBlend_Metal>(photoSize(), nullptr);
    givePhoto(*maskless);
    maskless->applyHairModel(copper);
    EXPECT_EQ(cv::countNonZero(changed(result(*maskless), photo())), 0);
}

// A mask holds hair where some pixel has better than even odds (128 of 255 and up, in the red byte
// the colour follows); a soft edge alone is no hair. A face's mask is asked as kept, a mask
// painted by hand as its texture holds it.
TEST_F(HairRecolorBlendTest, TheMaskHoldsHairOnlyWithAPixelOfBetterThanEvenOdds) {
    constexpr int w = 40, h = 30;
    const core::Size2D size{double(w), double(h)};
    struct Case {
        const char* what;
        std::function<void(cv::Mat&)> paint;  // on black BGRA with opaque alpha
        bool hair;
    };
    const auto grey = [](int value) { return cv::Scalar(value, value, value, 255); };
    const auto pixel = [&](int value) { return [=](cv::Mat& m) { m(cv::Rect(30, 20, 1, 1)).setTo(grey(value)); }; };
    const auto edge = [&](int highest) {
        return [=](cv::Mat& m) {
            for (int x = 0; x < 20; ++x) m.col(5 + x).setTo(grey(highest * x / 19));
        };
    };
    const Case cases[] = {
        {"black", [](cv::Mat&) {}, false},
        {"a soft edge up to 127", edge(127), false},
        {"a soft edge up to 128", edge(128), true},
        {"one pixel of 128", pixel(128), true},
        {"one pixel of 127", pixel(127), false},
        {"blue and green alone", [](cv::Mat& m) { m.at<cv::Vec4b>(3, 3) = cv::Vec4b(255, 255, 0, 255); }, false},
    };
    auto& resources = RenderingResources::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat pixels(h, w, CV_8UC4, cv::Scalar(0, 0, 0, 255));
        c.paint(pixels);
        const FaceMaskPtr mask = FaceMask::fromPixels(pixels);
        ASSERT_TRUE(mask);
        const auto kept = MetalShader::make<HairRecolorBlend_Metal>(size, nullptr);
        kept->maskTexture = kept->maskOrigin.make(mask);
        EXPECT_EQ(kept->hasHair(), c.hair) << "a face's mask";
        const auto painted = MetalShader::make<HairRecolorBlend_Metal>(size, nullptr);
        // The texture the pass made last, from a mask all hair, is not the one it uses now.
        const auto made = painted->maskOrigin.make(FaceMask::fromPixels(cv::Mat(h, w, CV_8UC4, cv::Scalar::all(255))));
        painted->maskTexture = resources.getTextureFrom(img::Image::make(img::Bitmap(pixels.clone())));
        EXPECT_EQ(painted->hasHair(), c.hair) << "a mask painted by hand";
    }
    EXPECT_FALSE(MetalShader::make<HairRecolorBlend_Metal>(size, nullptr)->hasHair()) << "no mask";
    EXPECT_TRUE(pass->hasHair()) << "the portrait's own hair mask";
}

// Hair masks end in a soft edge; the colour fades out with it, down to the mask's faintest pixel,
// and never stops at a straight line where the mask is still on.
TEST_F(HairRecolorBlendTest, TheColourBlendsOffWithTheMasksSoftEdge) {
    constexpr int w = 200, h = 60, solidTo = 100, rampTo = 160;
    cv::Mat mask(h, w, CV_8UC4, cv::Scalar::all(0));
    for (int x = 0; x < rampTo; ++x) {
        const int level = x < solidTo ? 255 : 255 * (rampTo - x) / (rampTo - solidTo);
        mask.col(x).setTo(cv::Scalar(level, level, level, 255));
    }
    const core::Size2D size{double(w), double(h)};
    auto& resources = RenderingResources::shared();
    const auto soft = MetalShader::make<HairRecolorBlend_Metal>(size, nullptr);
    soft->maskTexture = resources.getTextureFrom(img::Image::make(img::Bitmap(mask)));
    const cv::Mat brown(h, w, CV_8UC4, cv::Scalar(30, 50, 90, 255));
    const auto picture = resources.getTextureFrom(img::Image::make(img::Bitmap(brown.clone())));
    soft->textureDrawer->drawWithTexture(picture, soft->currentTexture());
    soft->textureDrawer->drawWithTexture(picture, soft->blenedTexture());
    const auto model = look("hsv", "2D56B3");
    model->opacityTune = Tune::createTuneHair(1.0f, 0, 1);
    soft->applyHairModel(model);
    const cv::Mat out = result(*soft);
    write("hair_soft_edge.png", out);
    const int y = h / 2;
    int faintChanged = 0, faint = 0, largestStep = 0, previous = -1;
    for (int x = 0; x < w; ++x) {
        const cv::Vec4b a = out.at<cv::Vec4b>(y, x), b = brown.at<cv::Vec4b>(y, x);
        const int change = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
        const int level = mask.at<cv::Vec4b>(y, x)[2];
        if (level > 0 && level < 50) ++faint, faintChanged += change > 0;
        if (previous >= 0 && x >= solidTo) largestStep = std::max(largestStep, std::abs(change - previous));
        previous = change;
    }
    ASSERT_GT(faint, 5);
    EXPECT_EQ(faintChanged, faint) << "the faint edge of the mask is coloured too";
    EXPECT_LE(largestStep, 12) << "the colour fades off without a step";
}

// The pass reads a look's lookups from a table of their colours instead of the lookup pictures,
// and works out the colour models from numbers made once per look. On every colour of a grid
// (off the table's levels), fully opaque and under a full mask, each method's result is within
// one level of the direct lookup.
TEST_F(HairRecolorBlendTest, TheColourTablesStandForTheDirectLookupWithinOneLevel) {
    constexpr int step = 5, levels = 256 / step + 1;  // 0, 5, …, 255
    const int width = levels * levels, height = levels;
    cv::Mat grid(height, width, CV_8UC4);
    for (int b = 0; b < levels; ++b)
        for (int g = 0; g < levels; ++g)
            for (int r = 0; r < levels; ++r)
                grid.at<cv::Vec4b>(b, g * levels + r) = cv::Vec4b(b * step, g * step, r * step, 255);
    const core::Size2D size{double(width), double(height)};
    auto& resources = RenderingResources::shared();
    const auto pass = MetalShader::make<HairRecolorBlend_Metal>(size, nullptr);
    const auto picture = resources.getTextureFrom(img::Image::make(img::Bitmap(grid.clone())));
    pass->maskTexture = resources.getTextureFrom(img::Image::make(img::Bitmap(cv::Mat(grid.size(), CV_8UC4, cv::Scalar::all(255)))));

    const std::vector<std::array<const char*, 3>> looks = {{"lut", "B0552A", nullptr},       {"lutup", "B0552A", nullptr},
                                                           {"hsv", "2D56B3", nullptr},       {"hsvup", "2D56B3", nullptr},
                                                           {"hsvupdown", "2D56B3", "E9A1B8"}, {"ombre", "D3A46A", "3B2A22"},
                                                           {"gradient", "6F8FD8", "F4A38A"}};
    for (const auto& [method, colour, up] : looks) {
        SCOPED_TRACE(method);
        const auto model = look(method, colour, up);
        model->opacityTune = Tune::createTuneHair(1.0f, 0, 1);
        pass->textureDrawer->drawWithTexture(picture, pass->currentTexture());
        pass->textureDrawer->drawWithTexture(picture, pass->blenedTexture());
        pass->applyHairModel(model);
        const cv::Mat tabled = result(*pass);

        // The direct lookup: the fragment's colouring with the lookups bound, pixel by pixel.
        const auto white = resources.getTextureFrom(model->getWhiteImage());
        const auto dark = resources.getTextureFrom(model->getDarkImage());
        gpu::FragmentBindings bindings;
        bindings.textures[2] = white.get();
        bindings.textures[3] = dark.get();
        gpu::FragmentContext context;
        context.bindings = &bindings;
        const auto colourOf = [](const auto& code) {
            const auto c = rgbaColor(code);
            return gpu::float4{c[0], c[1], c[2], c[3]};
        };
        shaders::HairColouring h;
        h.method = static_cast<std::int64_t>(model->method);
        h.setColours(colourOf(model->colorCodeDown), colourOf(model->colorCodeUp));
        h.intensity = model->intensityTune->convertValue();
        h.whiteLookup = 2;
        h.darkLookup = 3;
        int worst = 0;
        cv::Point worstAt;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const cv::Vec4b in = grid.at<cv::Vec4b>(y, x);
                const gpu::float4 hair = gpu::unpackBGRA(in.val);
                const gpu::float4 direct = shaders::colourHair(context, h, hair, (x + 0.5f) / width, (y + 0.5f) / height);
                cv::Vec4b expected;
                gpu::packBGRA(direct, expected.val);
                const cv::Vec4b got = tabled.at<cv::Vec4b>(y, x);
                for (int k = 0; k < 3; ++k)
                    if (std::abs(int(got[k]) - int(expected[k])) > worst)
                        worst = std::abs(int(got[k]) - int(expected[k])), worstAt = {x, y};
            }
        const cv::Vec4b at = grid.at<cv::Vec4b>(worstAt);
        EXPECT_LE(worst, 1) << "at blue " << int(at[0]) << " green " << int(at[1]) << " red " << int(at[2]);
    }
}

// The pass colours runs of opaque pixels of the plain lookup method many at a time: they must get
// the bytes of the table's blend pixel by pixel, by the weight the pass gives each pixel, for every
// byte value of every channel, any coverage (none and full among them) and any strength; a pixel
// that is not opaque ends the run before its group.
TEST(HairLookupTable, ARunOfOpaquePixelsGetsTheBytesOfThePixelByPixelBlend) {
    std::vector<std::uint32_t> table(shaders::HairLookupTable::entries);
    cv::RNG random(5);
    for (auto& entry : table) entry = random.next();
    constexpr int count = 256 * 3 + 5;  // not a multiple of the run's groups
    cv::Mat pixels(1, count, CV_8UC4), mask(1, count, CV_8UC4);
    random.fill(pixels, cv::RNG::UNIFORM, 0, 256);
    random.fill(mask, cv::RNG::UNIFORM, 0, 256);
    for (int x = 0; x < count; ++x) {
        auto& p = pixels.at<cv::Vec4b>(0, x);
        for (int c = 0; c < 3; ++c)
            if (x / 256 == c) p[c] = static_cast<std::uint8_t>(x % 256);  // every value of each channel
        p[3] = 255;
        if (x % 7 == 0) mask.at<cv::Vec4b>(0, x)[2] = x % 14 ? 255 : 0;
    }
    for (float scale : {0.0f, 0.3f, 0.75f, 1.0f}) {
        SCOPED_TRACE(scale);
        cv::Mat run(1, count, CV_8UC4, cv::Scalar::all(0)), expected(1, count, CV_8UC4);
        const int done = shaders::HairLookupTable::blendOpaqueRun(table.data(), pixels.ptr(), mask.ptr(), run.ptr(), count, scale);
        EXPECT_TRUE(done == count / 8 * 8 || done == 0) << done;  // groups of eight or sixteen
        for (int x = 0; x < done; ++x) {
            const float cover = mask.at<cv::Vec4b>(0, x)[2] * (1.0f / 255);
            const int weight = static_cast<int>(scale * cover * 256 + 0.5f);
            shaders::HairLookupTable::blend(table.data(), pixels.ptr(0, x), expected.ptr(0, x), weight);
        }
        if (done > 0) {
            EXPECT_EQ(cv::norm(run.colRange(0, done), expected.colRange(0, done), cv::NORM_INF), 0);
        }
    }
    cv::Mat seeThrough = pixels.clone(), out(1, count, CV_8UC4);
    seeThrough.at<cv::Vec4b>(0, 40)[3] = 254;
    const int done = shaders::HairLookupTable::blendOpaqueRun(table.data(), seeThrough.ptr(), mask.ptr(), out.ptr(), count, 1.0f);
    EXPECT_TRUE(done == 40 || done == 32 || done == 0) << done;
}

TEST_F(HairRecolorBlendTest, ThumbnailsShowEachMethodOnTheBuiltInHair) {
    std::vector<cv::Mat> row;
    const std::vector<std::array<const char*, 3>> looks = {{"lut", "B0552A", nullptr},       {"lutup", "B0552A", nullptr},
                                                           {"hsv", "2D56B3", nullptr},       {"hsvup", "2D56B3", nullptr},
                                                           {"hsvupdown", "2D56B3", "E9A1B8"}, {"ombre", "D3A46A", "3B2A22"},
                                                           {"gradient", "6F8FD8", "F4A38A"}, {"none", "2D56B3", nullptr}};
    for (const auto& [method, colour, up] : looks) {
        SCOPED_TRACE(method);
        const auto model = look(method, colour, up);
        const auto thumbnail = thumbImage(*model);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->size(), (core::Size2D{256, 256}));
        EXPECT_EQ(thumbnail, thumbImage(*model)) << "rendered once";
        row.push_back(thumbnail->uprightBitmap().mat());
    }
    for (std::size_t i = 0; i + 1 < row.size(); ++i)
        EXPECT_GT(cv::countNonZero(changed(row[i], row.back())), 1000) << looks[i][0] << " looks like no colouring";
    cv::Mat sheet;
    cv::hconcat(row, sheet);
    write("hair_thumbnails.png", sheet);

    // Lookups not downloaded: a clear picture, not kept, and no crash.
    auto pending = HairRecolorModel::create(
        Json{{"id", 9}, {"method", "lut"}, {"imagecount", 2}, {"parent_path", "natural"}}, "Natural", 1, 0, *locations);
    const auto clear = thumbImage(*pending);
    EXPECT_EQ(clear->size(), (core::Size2D{256, 256}));
    EXPECT_FALSE(pending->_thumbImage);
}

}  // namespace
}  // namespace pellix
