// What a face chosen again in a colour tool takes up of the look it keeps in the picture, and the
// picture the faces' masks are found on.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "app/FaceLooks.hpp"

namespace pellix {
namespace {

// One opaque pixel per case, in a row; the face's look drawn on `under` gave `with`, and the
// picture shows `now`.
TEST(FaceLooks, AFacesLookIsTakenUpOnlyWhereThePictureStillShowsIt) {
    const cv::Vec4b skin{120, 140, 200, 255}, lips{60, 40, 180, 255}, otherLips{200, 50, 90, 255};
    struct Case {
        const char* what;
        cv::Vec4b under, with, now, expected;
    };
    const Case cases[] = {
        {"the look, still shown", skin, lips, lips, skin},
        {"another face's look drawn over it since", skin, lips, otherLips, otherLips},
        {"untouched by the look, another face's look drawn there", skin, skin, otherLips, otherLips},
        {"untouched by the look", skin, skin, skin, skin},
    };
    const int n = static_cast<int>(std::size(cases));
    img::Bitmap under(n, 1), with(n, 1), now(n, 1);
    for (int x = 0; x < n; ++x) {
        under.mat().at<cv::Vec4b>(0, x) = cases[x].under;
        with.mat().at<cv::Vec4b>(0, x) = cases[x].with;
        now.mat().at<cv::Vec4b>(0, x) = cases[x].now;
    }
    FaceLooks looks;
    looks.keep(0, img::Image::make(std::move(under)), img::Image::make(std::move(with)));
    const img::ImagePtr picture = img::Image::make(std::move(now));
    EXPECT_FALSE(looks.pictureUnderLook(1, picture)) << "a face that keeps no look takes none up";
    const img::ImagePtr taken = looks.pictureUnderLook(0, picture);
    ASSERT_TRUE(taken);
    const img::Bitmap result = taken->uprightBitmap();
    ASSERT_EQ(result.width(), n);
    for (int x = 0; x < n; ++x) EXPECT_EQ(result.mat().at<cv::Vec4b>(0, x), cases[x].expected) << cases[x].what;
}

// The masks are found on the picture the first look kept was drawn on, whichever face keeps a look
// after it or keeps one again, and on the picture as it is once the tool has ended.
TEST(FaceLooks, TheFacesMasksAreFoundOnThePictureWithoutAnyLook) {
    const auto picture = [] { return img::Image::make(img::Bitmap(1, 1)); };
    const img::ImagePtr tool = picture(), withB = picture(), withBAndA = picture(), now = picture();
    FaceLooks looks;
    EXPECT_EQ(looks.pictureWithoutLooks(now), now) << "before any face keeps a look";
    looks.keep(1, tool, withB);
    EXPECT_EQ(looks.pictureWithoutLooks(now), tool);
    looks.keep(0, withB, withBAndA);
    looks.keep(1, withBAndA, picture());
    EXPECT_EQ(looks.pictureWithoutLooks(now), tool) << "after other faces' looks, and the first face's again";
    looks.endTool();
    EXPECT_EQ(looks.pictureWithoutLooks(now), now) << "the next time the tool is used";
}

}  // namespace
}  // namespace pellix
