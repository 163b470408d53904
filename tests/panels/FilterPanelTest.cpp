// The filter panel's own ways: one thumbnail of the photo being edited for every filter item, the
// icons made from it through each filter's lookup, the panel without a photo, and the run's shared
// items met again by the next panel.
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "content/LookupThumbnail.hpp"
#include "platform/image/DrawContext.hpp"
#include "platform/ui/Application.hpp"
#include "projects/MakeupProject.hpp"
#include "tests/panels/PanelFixture.hpp"

namespace pellix {
namespace {

using test::PanelFixture;

// Adds the filter-specific helpers to the shared panel fixture. The cast in showFilters is
// unchecked, so it holds only while showPanel returns a FilterPanelView for Tool::Filters.
class FilterPanel : public PanelFixture {
protected:
    std::shared_ptr<FilterPanelView> showFilters() { return std::static_pointer_cast<FilterPanelView>(showPanel(Tool::Filters)); }

    // The lookup of a filter as the generated tree holds it.
    static img::ImagePtr lookupOf(const Filter& filter) {
        // Category number 2 becomes "02.", so its lookups are read from a folder named "02."
        // followed by the category name. The buffer holds up to 14 digits, the dot and the
        // terminating zero.
        char folder[16];
        std::snprintf(folder, sizeof folder, "%02lld.", static_cast<long long>(filter.iCategoryNo));
        return *img::Image::load(*core::Bundle::path("content/server/Filters/" + std::string(folder) +
                                                     filter.strCategoryName + "/" + filter.lookupImageName));
    }
    static bool samePixels(const img::Image& a, const img::Image& b) {
        // Sizes are compared first because absdiff throws on matrices of different size. Only
        // pixels count here: two images that differ in scale alone are still the same.
        if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
        cv::Mat difference;
        cv::absdiff(a.pixels()->mat(), b.pixels()->mat(), difference);
        // countNonZero takes a single channel only, so reshape(1) lays the channels side by side:
        // a four-channel matrix 200 pixels wide becomes 800 columns. One differing channel in one
        // pixel is enough to fail.
        return cv::countNonZero(difference.reshape(1)) == 0;
    }
};

TEST_F(FilterPanel, TheThumbnailKeepsThePhotosShapeWithItsShorterSide64Points) {
    struct Case {
        core::Size2D photo;
        std::optional<core::Size2D> thumbnail;
    };
    // The shorter side sets the factor: 1000 x 500 is scaled by 64 / 500 to 128 x 64, and 2048 x
    // 1536 gives a width of about 85.33, which is not rounded. A zero side has no usable factor
    // and gives no size. NaN has its own case because every ordered comparison with it is false,
    // so a plain test for zero or less would let it through.
    const Case cases[] = {
        {{1000, 500}, core::Size2D{128, 64}}, {{500, 1000}, core::Size2D{64, 128}}, {{300, 300}, core::Size2D{64, 64}},
        {{2048, 1536}, core::Size2D{2048 * 64 / 1536.0, 64}}, {{0, 400}, std::nullopt}, {{400, 0}, std::nullopt},
        {{NAN, 400}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.photo.width) + " x " + std::to_string(c.photo.height));
        EXPECT_EQ(FilterPanelView::thumbnailSize(c.photo), c.thumbnail);
    }
}

TEST_F(FilterPanel, EachIconIsTheThumbnailThroughItsOwnLookup) {
    givePortraitProject();
    const auto panel = showFilters();
    ASSERT_TRUE(waitFor([&] { return categoryOneShown(*panel); }));
    // The optional can be set and still hold a null pointer, which is how a panel without a photo
    // answers, so both levels are checked before the dereference.
    ASSERT_TRUE(panel->thumbImage() && *panel->thumbImage());
    const img::ImagePtr thumbnail = *panel->thumbImage();
    EXPECT_EQ(thumbnail->size(), *FilterPanelView::thumbnailSize(test::portraitImage()->size()));
    EXPECT_EQ(thumbnail->scale(), img::screenScale());

    tapCategory(*panel, 2);  // DuoTone: looks far from the photo's own colours
    ASSERT_TRUE(waitFor([&] { return cellsComplete(*panel); }));
    const auto shown = cells(*panel);
    // The loop below would pass on an empty list, and the comparison after it reads cells 1 and 2,
    // so a minimum is asserted first.
    ASSERT_GE(shown.size(), 4u);
    for (const auto& cell : shown) {
        const auto& item = *cell->model();
        SCOPED_TRACE(*item.title);
        // This compares pointers, not pixels: every item must share the one thumbnail object
        // instead of holding its own copy.
        EXPECT_EQ(item.icon, thumbnail) << "one thumbnail for all";
        ASSERT_TRUE(item.filterAppliedIcon);
        EXPECT_EQ(cell->imageView()->image(), item.filterAppliedIcon);
        // The expected icon is made again here from the thumbnail and the lookup file, so an item
        // given its neighbour's lookup fails even though it has an icon.
        EXPECT_TRUE(samePixels(*item.filterAppliedIcon, *lookupThumbnail(thumbnail, lookupOf(*item.filter))));
        EXPECT_TRUE(item.filter->lookupImage);
    }
    // Two filters of the category must look different; otherwise lookups that all had the same
    // effect would satisfy the loop above.
    EXPECT_FALSE(samePixels(*shown[1]->model()->filterAppliedIcon, *shown[2]->model()->filterAppliedIcon));
    render(*panel, "panel_filters_duotone.png");
    tapCategory(*panel, 3);
    ASSERT_TRUE(waitFor([&] { return cellsComplete(*panel); }));
    render(*panel, "panel_filters_bw.png");
}

TEST_F(FilterPanel, AnEditedPictureIsPreferredToTheOriginal) {
    auto project = std::dynamic_pointer_cast<MakeupProject>(projects->createProjectForType(ProjectTypeMakeup).value());
    ASSERT_TRUE(project);
    project->setOriginalImage(test::portraitImage());
    // The matrix takes rows before columns, so this picture is 200 wide and 300 high. Its
    // thumbnail is 64 wide and 300 * 64 / 200 = 96 high.
    cv::Mat green(300, 200, CV_8UC4, cv::Scalar(40, 200, 60, 255));
    ASSERT_TRUE(project->setEditedImage(img::Image::make(img::Bitmap(green))).value());
    const auto panel = showFilters();
    ASSERT_TRUE(waitFor([&] { return categoryOneShown(*panel); }));
    const img::ImagePtr thumbnail = *panel->thumbImage();
    EXPECT_EQ(thumbnail->size(), (core::Size2D{64, 96}));
    // The position comes from the pixel size, not from the 64 x 96 points, since the two differ
    // when the scale is not 1. In a picture of one colour, scaling leaves the middle pixel exactly
    // as it was, so equality can be strict.
    const cv::Vec4b middle = thumbnail->pixels()->mat().at<cv::Vec4b>(thumbnail->pixelHeight() / 2, thumbnail->pixelWidth() / 2);
    EXPECT_EQ(middle, cv::Vec4b(40, 200, 60, 255));
}

TEST_F(FilterPanel, WithoutAPhotoTheCategoriesShowAndAFilterCanStillBeChosen) {
    struct Case {
        const char* name;
        std::function<void()> project;
    };
    const Case cases[] = {
        {"no project", [] {}},
        {"a project of another kind",
         [&] { projects->createProjectForType(ProjectTypePhotoEdit).value()->setOriginalImage(test::portraitImage()); }},
        {"a makeup project without pictures", [&] { (void)projects->createProjectForType(ProjectTypeMakeup).value(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The run starts before the case makes its project: the lambdas capture by reference and
        // use whatever projects holds when they are called.
        startRun();
        c.project();
        // Emptied for each case, so that the single choice expected further down belongs to this
        // pass of the loop.
        owner->chosen.clear();
        const auto panel = showFilters();
        settle();
        // A set optional holding null is expected, not an empty optional: the panel has been told
        // that there is no photo, which differs from not having been told yet.
        EXPECT_EQ(panel->thumbImage(), std::optional<img::ImagePtr>(img::ImagePtr()));
        EXPECT_EQ(panel->categories().size(), 7u);
        EXPECT_FALSE(tabs(*panel).selectedCategory) << "nothing to show a look on, so nothing is chosen for the user";
        EXPECT_FALSE(items(*panel).models());

        tapCategory(*panel, 1);
        ASSERT_TRUE(waitFor([&] {
            const auto shown = cells(*panel);
            // all_of is true for an empty range, so the check for no cells comes first; without it
            // the wait could end before a single cell is on show.
            return !shown.empty() && std::all_of(shown.begin(), shown.end(), [](const auto& cell) {
                return AccessoryCategoryItemView::isReady(*cell->model()) && cell->activityView()->isHidden();
            });
        }));
        tapItem(*panel, 1);
        settle();
        ASSERT_EQ(owner->chosen.size(), 1u);
        EXPECT_EQ(owner->lastRecord(), (*items(*panel).models())[1]->filter.get());
        panel->removeFromSuperview();
    }
}

TEST_F(FilterPanel, TheNextPanelOfTheRunShowsItsOwnPhotoAndNoStaleChoice) {
    givePortraitProject();
    auto first = showFilters();
    ASSERT_TRUE(waitFor([&] { return categoryOneShown(*first) && cellsComplete(*first); }));
    // The item is held beyond the life of the first panel, so the checks after the second one
    // opens look at the same shared object.
    const auto chosen = (*items(*first).models())[2];
    tapItem(*first, 2);
    settle();
    ASSERT_TRUE(chosen->isSelected);
    // Holding the old image keeps its address from being reused, which makes the later pointer
    // comparison reliable.
    const img::ImagePtr firstLook = chosen->filterAppliedIcon;
    // The editor closes without applying or cancelling: nobody clears the choice.
    first->removeFromSuperview();
    first.reset();

    cv::Mat flipped;
    // A flip code of 1 mirrors left to right: the size stays the same while the pixels change, so
    // a look left over from the first photo shows up in the comparison.
    cv::flip(test::portraitBitmap().mat(), flipped, 1);
    projects->createProjectForType(ProjectTypeMakeup).value()->setOriginalImage(img::Image::make(img::Bitmap(flipped)));
    const auto second = showFilters();
    ASSERT_TRUE(waitFor([&] { return categoryOneShown(*second) && cellsComplete(*second); }));
    EXPECT_FALSE(chosen->isSelected);
    EXPECT_EQ(chosen->icon, *second->thumbImage());
    EXPECT_NE(chosen->filterAppliedIcon, firstLook) << "made afresh from the new photo";
    EXPECT_FALSE(samePixels(*chosen->filterAppliedIcon, *firstLook));
    tapItem(*second, 2);
    settle();
    // One choice came from the first panel and one from this tap, both recorded by the same owner.
    EXPECT_EQ(owner->chosen.size(), 2u) << "the same filter can be chosen again at once";
    EXPECT_TRUE(chosen->isSelected);
}

TEST_F(FilterPanel, BecomingActiveAgainRemakesTheLooksOfTheCellsInSight) {
    givePortraitProject();
    const auto panel = showFilters();
    ASSERT_TRUE(waitFor([&] { return categoryOneShown(*panel) && cellsComplete(*panel); }));
    // These pointers keep the old looks alive, so a different address afterwards proves that a new
    // image was made.
    std::vector<img::ImagePtr> before;
    for (const auto& cell : cells(*panel)) before.push_back(cell->model()->filterAppliedIcon);
    core::NotificationCenter::defaultCenter().post(ui::applicationDidBecomeActiveNotification);
    ASSERT_TRUE(waitFor([&] {
        const auto shown = cells(*panel);
        return std::all_of(shown.begin(), shown.end(), [](const auto& cell) { return cell->model()->filterAppliedIcon != nullptr; });
    }));
    const auto shown = cells(*panel);
    // The loop indexes both lists together, so their lengths must agree first.
    ASSERT_EQ(shown.size(), before.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ASSERT_TRUE(shown[i]->model()->filterAppliedIcon);
        EXPECT_NE(shown[i]->model()->filterAppliedIcon, before[i]);
        // Photo and lookup are unchanged, so the new image must equal the old one pixel for pixel
        // although it is another object.
        EXPECT_TRUE(samePixels(*shown[i]->model()->filterAppliedIcon, *before[i]));
        EXPECT_EQ(shown[i]->imageView()->image(), shown[i]->model()->filterAppliedIcon);
    }
}

}  // namespace
}  // namespace pellix
