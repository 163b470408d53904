/*
 * Checks that a display list played as a whole gives, byte for byte, the picture that its elements
 * give when played one after another. Elements are closures that add their operations to whatever
 * list they are handed, so the same element can go into the full list and into a list of its own.
 * oneByOne makes the reference from such single lists, and list.render makes the picture under
 * test, where an opaque fill may spare the drawing of what it hides. A second test compares a
 * clipped group with its content drawn apart and composited by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/ui/DisplayList.hpp"

using namespace pellix;
using namespace pellix::ui;
using raster::Coverage;
using raster::IRect;
using raster::Premul;
using raster::Shape;
using core::Rect2D;

namespace {

constexpr int width = 64, height = 48;
const IRect screen{0, 0, width, height};

// One thing drawn: a few ops added to a list, a group with all it holds, or a backdrop.
using Element = std::function<void(DisplayList&)>;

// Everything is captured by value and the coverage is made only when the element is played, so an
// element can outlive its arguments and be played into several lists.
Element fill(Rect2D rect, Premul color, double cornerRadius = 0, core::Affine m = {}) {
    return [=](DisplayList& list) { list.fill(Coverage::make(Shape::rectangle(rect, cornerRadius), m), color, screen); };
}

// A picture of every alpha, so what lies beneath shows through where it is not opaque.
std::shared_ptr<const img::Bitmap> picture(int w, int h, bool opaque) {
    cv::Mat pixels(h, w, CV_8UC4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Colours are fractions of the alpha, so they cannot exceed it and the pixel stays
            // premultiplied. At x 10, y 0 of a 20 wide picture, alpha is 370 % 256 = 114 and the
            // first channel 114 * 10 / 20 = 57.
            const int alpha = opaque ? 255 : (x * 37 + y * 11) % 256;
            pixels.at<cv::Vec4b>(y, x) = {static_cast<std::uint8_t>(alpha * x / w), static_cast<std::uint8_t>(alpha * y / h),
                                          static_cast<std::uint8_t>(alpha / 2), static_cast<std::uint8_t>(alpha)};
        }
    return std::make_shared<const img::Bitmap>(pixels);
}

Element blit(int x, int y, bool opaque, int opacity = 255) {
    // The same flag makes the picture and describes it to the list. The two must agree: a picture
    // with clear pixels announced as opaque could have what lies beneath it left out.
    return [=](DisplayList& list) { list.blit(picture(20, 14, opaque), x, y, opacity, opaque, screen); };
}

Element mask(int x, int y) {
    return [=](DisplayList& list) {
        cv::Mat m(16, 40, CV_8UC1);
        for (int r = 0; r < m.rows; ++r)
            for (int c = 0; c < m.cols; ++c) m.at<std::uint8_t>(r, c) = static_cast<std::uint8_t>((r * 16 + c * 5) % 256);
        list.mask(std::make_shared<const cv::Mat>(m), x, y, {0, 0, 0, 90}, screen);
    };
}

Element group(int opacity, std::vector<Element> inside, std::optional<Rect2D> clip = std::nullopt) {
    return [=](DisplayList& list) {
        // The handle ties the end of the group to its beginning, and whatever is added in between
        // belongs to the group. The clip has a corner radius of 3, which the second test has to
        // repeat when it builds the same clip by hand.
        const auto handle = list.beginGroup(
            opacity, clip ? std::optional(Coverage::make(Shape::rectangle(*clip, 3), {})) : std::nullopt);
        for (const auto& element : inside) element(list);
        list.endGroup(handle);
    };
}

Element backdrop(Rect2D rect) {
    return [=](DisplayList& list) {
        list.backdrop(Coverage::make(Shape::rectangle(rect), {}), 3, {20, 20, 20, 60}, screen);
    };
}

const Premul opaqueWhite{255, 255, 255, 255}, opaqueGrey{90, 100, 110, 255}, halfRed{0, 0, 128, 128};
const Element everything = fill({{0, 0}, {64, 48}}, {40, 30, 20, 255});
const Element band = fill({{0, 20}, {64, 12}}, opaqueWhite);            // full width, whole pixels
// The rectangle ends at 40.5 and 26.3, so only columns 11 to 39 and rows 6 to 25 are covered
// whole. The ring of pixels around them mixes with what lies beneath, which must therefore be
// drawn there.
const Element patch = fill({{10.3, 5.7}, {30.2, 20.6}}, opaqueGrey);    // edges part-covered
const Element rounded = fill({{30, 4}, {30, 30}}, opaqueGrey, 8);       // its corners show beneath
const Element turned = fill({{20, 10}, {20, 20}}, opaqueGrey, 0,
                            core::Affine::translation(-32, -24).concat(core::Affine::rotation(0.3)).concat(
                                core::Affine::translation(32, 24)));

// Each element played on its own over what came before it: nothing can hide anything.
img::Bitmap oneByOne(const std::vector<Element>& elements, Premul background) {
    img::Bitmap out(cv::Mat(height, width, CV_8UC4, cv::Scalar(background[0], background[1], background[2], background[3])));
    for (const auto& element : elements) {
        // A new list for each element keeps a later fill from being known when an earlier element
        // is drawn. execute draws over what out already holds, so a backdrop finds the earlier
        // elements there.
        DisplayList single;
        element(single);
        single.execute(out);
    }
    return out;
}

// A freed picture of the same size full of one byte, so a pixel left unwritten shows.
void leaveGarbage() {
    cv::Mat garbage(height, width, CV_8UC4, cv::Scalar::all(0x5A));
}

}  // namespace

TEST(DisplayList, WhatOpaqueFillsHideLeavesThePictureAsDrawingEverythingDoes) {
    // Many small opaque squares: more cuts than the list keeps apart.
    std::vector<Element> squares{everything};
    // The squares step by 3 and 2 pixels but measure 5 by 6, so they overlap like a staircase. The
    // last starts at x 61 and runs past the right edge at 64, where the screen rectangle cuts it.
    for (int k = 0; k < 20; ++k) squares.push_back(fill({{4.0 + 3 * k, 2.0 + 2 * k}, {5, 6}}, opaqueWhite));
    squares.push_back(fill({{0, 0}, {64, 48}}, halfRed));

    struct Case {
        const char* name;
        std::vector<Element> elements;
    };
    // In the group case, the picture of the second group spans x 20 to 40 and y 22 to 36. The band
    // ends at row 32, and it takes the last white fill, x 16 to 42 and y 20 to 36, to hide that
    // group whole. Moving either one would change what the case tests.
    const Case cases[] = {
        {"a band over pictures, a mask and translucent paint",
         {everything, blit(2, 15, false), blit(30, 18, true), mask(5, 10), fill({{0, 0}, {64, 48}}, halfRed), band}},
        {"part-covered edges and rounded corners show what lies under them",
         {everything, blit(5, 3, false), blit(28, 2, false), mask(8, 16), patch, rounded, blit(40, 0, false)}},
        {"a turned fill hides nothing",
         {everything, blit(22, 16, false), turned}},
        {"a group under a band, one hidden whole, one clipped by a rounded shape",
         {everything, group(128, {fill({{5, 18}, {40, 20}}, opaqueWhite), blit(10, 22, false)}),
          group(200, {blit(20, 22, true)}), group(255, {blit(30, 10, false), fill({{28, 8}, {30, 30}}, halfRed)},
                                                    Rect2D{{29, 9}, {28, 28}}),
          band, fill({{16, 20}, {26, 16}}, opaqueWhite)}},
        {"a backdrop reads what a fill above it hides",
         {everything, blit(5, 5, false), blit(30, 20, false), backdrop({{8, 8}, {40, 30}}), band, patch}},
        {"more opaque squares than the list keeps apart", squares},
        {"opaque fills over nothing beneath", {band, patch, blit(0, 0, false), fill({{0, 0}, {64, 20}}, opaqueWhite)}},
        {"nothing drawn", {}},
    };
    // Both backgrounds are needed: over a clear one the alpha of the result is compared as well,
    // and over an opaque one the colours blend down to a solid ground.
    for (const auto& c : cases)
        for (const Premul background : {Premul{0, 0, 0, 0}, Premul{0, 0, 0, 255}}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", background alpha " << int(background[3]));
            const img::Bitmap expected = oneByOne(c.elements, background);
            DisplayList list;
            for (const auto& element : c.elements) element(list);
            // This comes after the reference is made and right before the render, so that the
            // freed block is the one the new picture is likely to get.
            leaveGarbage();
            const img::Bitmap drawn = list.render(width, height, background);
            cv::Mat difference;
            cv::absdiff(drawn.mat(), expected.mat(), difference);
            EXPECT_EQ(cv::countNonZero(difference.reshape(1)), 0);
        }
}

// Where a group's content is opaque and its rounded clip covers whole, the group draws straight
// into what lies beneath; its corners and edges still go through a buffer. Either way the pixels
// are those of the content drawn apart and composited through the clip.
TEST(DisplayList, AGroupClippedByARoundedShapeDrawsAsThroughABuffer) {
    const Rect2D clip{{6, 4}, {50, 40}};
    // The nine opaque pictures, each 20 by 14, start at x 4, 22 and 40 and y 2, 16 and 30.
    // Together they cover x 4 to 60 and y 2 to 44, more than the clip's 6 to 56 and 4 to 44, so
    // the group is opaque wherever the clip lets it through.
    const std::vector<Element> content{blit(4, 2, true), blit(22, 2, true), blit(4, 16, true), blit(22, 16, true),
                                       blit(40, 2, true), blit(40, 16, true), blit(4, 30, true), blit(22, 30, true),
                                       blit(40, 30, true), fill({{20, 12}, {20, 20}}, halfRed), mask(10, 24)};
    DisplayList apart;
    for (const auto& element : content) element(apart);
    // The content is drawn over a clear ground, as in a buffer of its own, and only then laid over
    // the finished ground through the clip.
    img::Bitmap inside = apart.render(width, height, {0, 0, 0, 0});
    img::Bitmap expected = oneByOne({everything}, {0, 0, 0, 255});
    const Coverage rounded = Coverage::make(Shape::rectangle(clip, 3), {});
    raster::composite(raster::Surface::of(expected), screen, raster::Surface::of(inside), 255, &rounded);

    DisplayList list;
    everything(list);
    // group returns an element, which is played into the list at once. Its opacity of 255 matches
    // the one given to composite above; with another value the two pictures would differ.
    group(255, content, clip)(list);
    leaveGarbage();
    const img::Bitmap drawn = list.render(width, height, {0, 0, 0, 255});
    cv::Mat difference;
    cv::absdiff(drawn.mat(), expected.mat(), difference);
    EXPECT_EQ(cv::countNonZero(difference.reshape(1)), 0);
}
