/*
 * Builds a temporary ad catalogue on disk together with the JSON that describes it. The
 * constructor writes four small pictures under a temporary root, and description() returns a
 * document whose picture references name those files with the same sizes. The description is
 * static and touches no file, so a test can change its JSON before using it.
 */
#pragma once
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/image/Image.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::test {

// A catalogue folder with small pictures, and descriptions built over them.
struct HouseAdFolder {
    // These names and sizes are repeated by hand in description(), so change both together or the
    // references no longer match the files.
    HouseAdFolder() {
        picture("full.png", 9, 16);
        picture("media.png", 20, 10);
        picture("icon.png", 4, 4);
        picture("banner.png", 32, 5);
    }
    void picture(const std::string& name, int width, int height) const {
        img::Image::make(img::Bitmap(width, height))->writePNG(root.path() / name);
    }
    static nlohmann::json pictureRef(const std::string& file, int width, int height) {
        // nlohmann turns a list of pairs that each start with a string into an object, so this is
        // one JSON object and not an array.
        return {{"file", file}, {"width", width}, {"height", height}};
    }
    // One unit and one ad of each kind, answered after `delay` seconds.
    static nlohmann::json description(double delay = 0.25, double failureRate = 0) {
        // Both interstitial ads share a picture, so only the headline tells them apart.
        return {{"loadDelay", delay},
                {"failureRate", failureRate},
                {"units",
                 {{{"id", "i"}, {"kind", "interstitial"}},
                  {{"id", "o"}, {"kind", "appOpen"}},
                  {{"id", "n"}, {"kind", "native"}},
                  {{"id", "b"}, {"kind", "banner"}}}},
                {"ads",
                 {{{"kind", "interstitial"}, {"picture", pictureRef("full.png", 9, 16)}, {"headline", "First"}},
                  {{"kind", "interstitial"}, {"picture", pictureRef("full.png", 9, 16)}, {"headline", "Second"}},
                  {{"kind", "appOpen"}, {"picture", pictureRef("full.png", 9, 16)}, {"headline", "Welcome"}},
                  {{"kind", "native"},
                   {"picture", pictureRef("media.png", 20, 10)},
                   {"icon", pictureRef("icon.png", 4, 4)},
                   {"headline", "Native"},
                   {"starRating", 4.5},
                   {"advertiser", "Maker"},
                   {"link", "pellix://newcontent?category=Party"}},
                  {{"kind", "banner"}, {"picture", pictureRef("banner.png", 32, 5)}, {"headline", "Banner"}}}}};
    }
    // Constructed before the constructor's body runs, so the path is ready when the pictures are
    // written.
    TempRoot root;
};

}  // namespace pellix::test
