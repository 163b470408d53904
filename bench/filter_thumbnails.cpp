// The filter panel's icons: the 84 built-in filters' looks over one 64-point thumbnail of a
// 2048 × 1536 photo, made together as the panel makes the icons its cells ask for, against one
// lookup of the full photo through the filter framework.
#include <vector>

#include "bench/BenchSupport.hpp"
#include "bench/PortraitPhoto.hpp"
#include "content/Filter.hpp"
#include "foundation/ImageHelpers.hpp"
#include "panels/FilterIcons.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/filters/LookupFilter.hpp"
#include "platform/filters/PictureSource.hpp"
#include "platform/image/DrawContext.hpp"

namespace {
using namespace pellix;

// Both sides of the benchmark share this fixture, so the photo, its thumbnail and the decoded
// lookups are prepared once and stay out of the per-run work.
struct Icons {
    img::ImagePtr photo = img::Image::make(bench::portraitPhoto());
    img::ImagePtr thumbnail;
    std::vector<img::ImagePtr> lookups;

    Icons() {
        img::setScreenScale(2);
        // The width keeps the photo's proportions: 2048 × 64 / 1536 gives about 85.3 by 64.
        thumbnail = zvr_resizeImageWithSize(*photo, {photo->size().width * 64 / photo->size().height, 64});
        for (const auto& category : FilterCategory::createFilterCategories()) {
            if (category->iCategoryNo == 0) continue;
            for (const auto& filter : category->filters) {
                char folder[16];
                // Folder names start with the category number padded to two digits, so 3 gives
                // "03." and, with the name B&W, "03.B&W".
                std::snprintf(folder, sizeof folder, "%02lld.", static_cast<long long>(filter->iCategoryNo));
                const auto file = core::Bundle::path("content/server/Filters/" + std::string(folder) +
                                                     filter->strCategoryName + "/" + filter->lookupImageName);
                if (!file) core::fatal("the generated lookups are missing");
                lookups.push_back(*img::Image::load(*file));
            }
        }
        // A different count would change the amount of work measured, and `lookUpPhoto` indexes
        // entry 40, so the run stops here.
        if (lookups.size() != 84) core::fatal("the catalogue has 84 filters");
    }
    // All the requests share one thumbnail and go to `render` in a single call, so the batch is
    // timed as a whole.
    void makeIcons() {
        std::vector<FilterIcons::Request> requests;
        for (const auto& lookup : lookups) requests.push_back({thumbnail, lookup});
        for (const auto& icon : FilterIcons::render(requests))
            if (!icon) core::fatal("no icon");
    }
    // The sources and the filter are built afresh on every call, so their set-up counts towards
    // the reference; the table stays the same from run to run.
    void lookUpPhoto() {
        auto picture = filters::PictureSource::make(photo);
        auto table = filters::PictureSource::make(lookups[40]);
        auto filter = std::make_shared<filters::LookupFilter>();
        picture->addTarget(filter);
        table->addTarget(filter);
        filter->useNextFrameForImageCapture();
        picture->processImage();
        table->processImage();
        if (!filter->imageFromCurrentFramebuffer()) core::fatal("no filtered photo");
    }
};

// Built on the first call, not during static initialisation when the registrar is made.
Icons& icons() {
    static Icons i;
    return i;
}

const bench::Registrar registrar{{"filter_thumbnails", 1.0, [] { icons().makeIcons(); }, [] { icons().lookUpPhoto(); }}};

}  // namespace
