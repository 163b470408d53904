/*
 * Turns one database record into a card, decides whether the card may show, opens its link and
 * fetches its picture. Links pass a scheme check before use: isAllowedLink guards showing and
 * opening, while the stricter pictureURL guards both ways of loading the picture. Picture work
 * hops between queues, but its completions come back on the main one.
 */
#include "app/Promotion.hpp"

#include <algorithm>
#include <cctype>

#include "foundation/ImageHelpers.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/net/ImageDownloader.hpp"
#include "projects/AsynchImage.hpp"

namespace pellix {

namespace promotion_record {

// A missing key or a value that is not text leaves the optional empty, so later code can tell an
// absent link from a present one.
void readText(const cloud::DatabaseValue& info, const char* key, std::optional<std::string>& into) {
    if (const auto it = info.find(key); it != info.end() && it->is_string()) into = it->get<std::string>();
}

// A float within the bounds is cut toward zero, so 2.7 reads as 2. The bounds lie inside the range
// of long long (about 9.22e18), which keeps the cast defined, and NaN fails both comparisons.
void readNumber(const cloud::DatabaseValue& info, const char* key, long long& into) {
    const auto it = info.find(key);
    if (it == info.end()) return;
    if (it->is_number_integer()) into = it->get<long long>();
    // Fractions and numbers beyond the integers' range keep the default rather than wrap.
    else if (it->is_number_float() && it->get<double>() >= -9e18 && it->get<double>() <= 9e18) into = static_cast<long long>(it->get<double>());
}

}  // namespace promotion_record

std::shared_ptr<Promotion> Promotion::initWithInfo(const cloud::DatabaseValue& info) {
    namespace record = promotion_record;
    auto promotion = std::make_shared<Promotion>();
    // A value that is no object still gives a promotion, with the defaults, so callers get no null
    // pointer.
    if (!info.is_object()) return promotion;
    record::readText(info, "title", promotion->title);
    record::readText(info, "subtitle", promotion->subtitle);
    record::readText(info, "actionTitle", promotion->actionTitle);
    record::readText(info, "actionLink", promotion->actionLink);
    record::readText(info, "bgContentLink", promotion->bgContentLink);
    record::readText(info, "appStoreLink", promotion->appStoreLink);
    record::readText(info, "titleColor", promotion->titleColor);
    record::readText(info, "actionBgColor", promotion->actionBgColor);
    record::readText(info, "actionTitleColor", promotion->actionTitleColor);
    record::readNumber(info, "actionType", promotion->actionType);
    record::readNumber(info, "promotion_from_launch_no", promotion->promotion_from_launch_no);
    return promotion;
}

bool Promotion::isAllowedLink(const std::string& link) {
    const std::string scheme = media::URLOpener::schemeOf(link);
    return scheme == "http" || scheme == "https" || scheme == "pellix";
}

bool Promotion::canOpen(const std::optional<std::string>& link) {
    return link && isAllowedLink(*link) && media::URLOpener::shared().canOpenURL(*link);
}

void Promotion::open(const std::optional<std::string>& link) {
    if (canOpen(link)) media::URLOpener::shared().open(*link);
}

bool Promotion::shouldAddPromotion() const {
    // Missing and empty links pass here. The picture's address is not looked at, so a bad one
    // costs the card its picture but does not hide it.
    for (const auto* link : {&actionLink, &appStoreLink})
        if (*link && !(*link)->empty() && !isAllowedLink(**link)) {
            core::log("Promotion:: not shown: it links to \"" + **link + "\"");
            return false;
        }
    // Types 2 and 6 are opposites: type 2 shows only while the system cannot open actionLink, type
    // 6 only while it can. Types 1 and 5 never show.
    switch (actionType) {
        case 2:
            if (canOpen(actionLink)) return false;
            break;
        case 1:
        case 5:
            return false;
        case 6:
            if (!canOpen(actionLink)) return false;
            break;
        default:
            break;
    }
    const auto launches = core::UserDefaults::standard().integerForKey(launchCountKey);
    // With a threshold of 5, a count of 4 hides the card and a count of 5 shows it.
    return launches >= promotion_from_launch_no;
}

void Promotion::performAction() const {
    if (actionType == 5) return;
    // Type 2 shows only when actionLink could not be opened, so the store link goes first; without
    // one, actionLink is tried after all.
    if (actionType == 2 && appStoreLink) return open(appStoreLink);
    open(actionLink);
}

// Reads hex digits up to the first other character. "#FF8000" gives 0xFF8000, so red 1, green
// 128/255 and blue 0. Fewer than six digits fill the low bits ("FF" is pure blue), the top byte of
// eight digits is ignored, and a lone "#" gives black.
ui::Color Promotion::colorFromHexString(const std::string& text, double alpha) {
    std::string digits = text.empty() ? "#FFFFFF" : text;
    if (digits.front() == '#') digits.erase(0, 1);
    unsigned long long x = 0;
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) break;
        const unsigned long long digit = std::isdigit(static_cast<unsigned char>(c))
                                             ? static_cast<unsigned long long>(c - '0')
                                             : static_cast<unsigned long long>(std::tolower(c) - 'a' + 10);
        // Capping at each step keeps x within 32 bits before the next shift, so the 64-bit
        // arithmetic cannot overflow however long the text is.
        x = std::min(x << 4 | digit, 0xFFFFFFFFull);  // a number too large for 32 bits reads as the largest
    }
    return {((x >> 16) & 255) / 255.0, ((x >> 8) & 255) / 255.0, (x & 255) / 255.0, alpha};
}

std::optional<std::string> Promotion::pictureURL() const {
    if (!bgContentLink) return std::nullopt;
    const std::string scheme = media::URLOpener::schemeOf(*bgContentLink);
    if (scheme != "http" && scheme != "https") return std::nullopt;
    return bgContentLink;
}

double Promotion::pictureLongestSide() { return screenLongestSidePixels(); }

void Promotion::asynchFetch(std::function<void(img::ImagePtr)> completion) const {
    const auto url = pictureURL();
    if (!url) {
        // Queued rather than called here, so the completion does not run inside this call even
        // when there is nothing to load.
        core::DispatchQueue::main().async([completion = std::move(completion)] { completion(nullptr); });
        return;
    }
    net::ImageDownloader::shared().loadImage(
        url, pictureLongestSide(), {.retryFailed = true, .highPriority = true}, nullptr,
        [completion = std::move(completion)](const net::ImageDownloadResult& result) { completion(result.image); });
}

void Promotion::asynchFetchImageWithSize(core::Size2D size, std::function<void(img::ImagePtr)> completion) const {
    // The lambdas are mutable so that the picture and the completion are moved from queue to
    // queue; in a const lambda std::move would copy them.
    asynchFetch([size, completion = std::move(completion)](img::ImagePtr picture) mutable {
        if (!picture) return completion(nullptr);
        core::DispatchQueue::global().async([size, picture = std::move(picture), completion = std::move(completion)]() mutable {
            auto resized = zvr_resizeImageWithSize(*picture, size);
            core::DispatchQueue::main().async([resized = std::move(resized), completion = std::move(completion)] { completion(resized); });
        });
    });
}

const std::shared_ptr<AsynchImage>& Promotion::imgLoader() {
    // Only a web address: a record naming a file must not make the loader read it.
    if (!imgLoader_) imgLoader_ = AsynchImage::initWithLink(pictureURL().value_or(""));
    return imgLoader_;
}

}  // namespace pellix
