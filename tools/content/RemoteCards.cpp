/*
 * Draws the pictures for promotion cards and tutorial thumbnails and builds the records that point
 * to them. Both writers walk a fixed table, paint with cardPicture, save the result in the content
 * tree and put the URL for the same path into the record. The seed is counted up from card to
 * card, so a card's light circles depend on its place in the table. Promotions come back as an
 * array in table order, tutorials as an object with numbered keys.
 */
#include "tools/content/RemoteCards.hpp"

#include <cstdio>

#include <opencv2/imgproc.hpp>

#include "tools/content/AccessoryPacks.hpp"
#include "tools/content/Random.hpp"
#include "tools/content/StickerCanvas.hpp"

namespace pellix::tools {
namespace {

// The look of a card, shared by both tables. slug becomes the file name, so it must be unique
// within its table, or a later card would replace an earlier picture.
struct CardArt {
    const char* slug;
    const char* topColour;
    const char* bottomColour;
    const char* stickerPack;
    int sticker;
};

// A gradient with soft light circles and one sticker on the right.
cv::Mat cardPicture(int width, int height, const CardArt& art, std::uint64_t seed) {
    StickerCanvas canvas(width, height);
    canvas.fill(Polygon{{0, 0}, {double(width), 0}, {double(width), double(height)}, {0, double(height)}},
                linearGradient({0, 0}, fromHex(art.topColour), {double(width), double(height)}, fromHex(art.bottomColour)));
    Random random(seed);
    for (int i = 0; i < 9; ++i) {
        // Radii follow the height, from 5% to 20% of it, so cards of different sizes keep the same
        // proportions.
        const double r = random.range(0.05, 0.2) * height;
        canvas.fill(ellipse({random.range(0, width), random.range(0, height)}, r, r), solid({1, 1, 1}), random.range(0.08, 0.2));
    }
    // On a 640 × 450 card the sticker is 315 pixels square and goes to x = 640 - 315 - 45 = 280, y
    // = 67, which leaves a tenth of the height free on the right. A card narrower than about 0.8
    // of its height would push x below 0.
    const int side = static_cast<int>(height * 0.7);
    cv::Mat sticker;
    // INTER_AREA averages source pixels when shrinking, which keeps fine detail from turning
    // jagged.
    cv::resize(drawSticker(art.stickerPack, art.sticker), sticker, cv::Size(side, side), 0, 0, cv::INTER_AREA);
    canvas.place(sticker, cv::Point(width - side - height / 10, (height - side) / 2));
    return canvas.picture();
}

}  // namespace

Json writePromotions(const ContentTree& tree) {
    struct Card {
        CardArt art;
        const char* title;
        const char* subtitle;
        const char* actionTitle;
        const char* actionLink;
        int actionType;
        int fromLaunch;
        const char* titleColour;
        const char* buttonColour;
        const char* buttonTitleColour;
    };
    static const Card cards[] = {
        {{"crowns", "7B2FF7", "F107A3", "crowns", 0}, "New: Crowns", "Royal looks for every portrait", "Try now",
         "pellix://newcontent?category=Crowns", 0, 0, "FFFFFF", "FFFFFF", "7B2FF7"},
        {{"sunglasses", "1FA2FF", "12D8FA", "sunglasses", 3}, "Summer shades", "Six sunglasses, ready to wear", "Open",
         "pellix://newcontent?category=Sunglasses", 0, 2, "FFFFFF", "0B3D91", "FFFFFF"},
        {{"rate", "FF9A8B", "FF6A88", "hearts", 0}, "Loving Pellix?", "Tell us in a review", "Rate us", "pellix://rate", 4, 5,
         "FFFFFF", "FFFFFF", "FF6A88"},
    };
    Json records = Json::array();
    // Raised before use, so the first card is drawn with 0x9208. The tutorials count from a
    // different number, so the two sets do not reuse each other's seeds.
    std::uint64_t seed = 0x9207;
    for (const auto& card : cards) {
        const std::string picture = "Promotions/" + std::string(card.art.slug) + ".png";
        tree.writePNG(picture, cardPicture(640, 450, card.art, ++seed));
        // The keys are the format that readers see and differ from the field names, as with
        // buttonColour under actionBgColor. Fields can be renamed freely; a renamed key changes
        // the format.
        records.push_back(Json{{"title", card.title},
                               {"subtitle", card.subtitle},
                               {"actionTitle", card.actionTitle},
                               {"actionLink", card.actionLink},
                               {"actionType", card.actionType},
                               {"bgContentLink", tree.url(picture)},
                               {"promotion_from_launch_no", card.fromLaunch},
                               {"titleColor", card.titleColour},
                               {"actionBgColor", card.buttonColour},
                               {"actionTitleColor", card.buttonTitleColour}});
    }
    return records;
}

Json writeTutorialList(const ContentTree& tree) {
    struct Tutorial {
        CardArt art;
        const char* header;
        const char* description;
    };
    static const Tutorial tutorials[] = {
        {{"lips", "FF758C", "FF7EB3", "hearts", 1}, "Lips",
         "Adjust the slider value to set the size, height & width of your lips."},
        {{"eyes", "667EEA", "764BA2", "sunglasses", 1}, "Eyes",
         "Change the slider to adjust the size, width, height & distance of your eyes."},
        {{"accessories", "F7971E", "FFD200", "crowns", 0}, "Accessories",
         "Use your fingers to resize and rotate an accessory to put it where it fits the best."},
    };
    Json list = Json::object();
    std::uint64_t seed = 0x7070;
    for (std::size_t i = 0; i < std::size(tutorials); ++i) {
        const auto& tutorial = tutorials[i];
        const std::string thumbnail = "Tutorials/" + std::string(tutorial.art.slug) + ".png";
        tree.writePNG(thumbnail, cardPicture(360, 360, tutorial.art, ++seed));
        char key[16];
        // Numbering starts at 0 with two digits, tutorial00 first, so the keys sort as text in
        // table order up to 99. The buffer has room for seven digits.
        std::snprintf(key, sizeof key, "tutorial%02zu", i);
        // The video's address is built from the same slug as the thumbnail, but this function
        // writes just the thumbnail, not the .mp4. contentTypeVideo is the text YES, not a
        // boolean.
        list[key] = Json{{"videoUrl", tree.url("Tutorials/" + std::string(tutorial.art.slug) + ".mp4")},
                         {"thumbnailUrl", tree.url(thumbnail)},
                         {"header", tutorial.header},
                         {"description", tutorial.description},
                         {"contentTypeVideo", "YES"}};
    }
    return list;
}

}  // namespace pellix::tools
