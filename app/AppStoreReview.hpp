#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pellix {

namespace ui {
class ViewController;
}

// Counts the pictures saved to the photo library and asks for a store review at most once per
// process: at the first save of the process that is not the very first save ever.
class AppStoreReview {
public:
    static constexpr const char* savedImageCountKey = "NUMBER_OF_SAVED_IMAGE";
    void checkReviewOption();
    // Lets a test start a new "process".
    static void resetOnceTokenForTesting();
};

// The shared rate object: the review request, the store's review page, and a rate alert.
class Rateus {
public:
    static constexpr const char* isRatedKey = "IsRated";
    static constexpr const char* visitReviewPageKey = "VISITREVIEWPAGE";
    static constexpr int rateAlertTag = 101;

    static Rateus& sharedInstance();

    std::function<void()> rateUsClickedBlock;

    // The platform's in-app review request.
    void showRateUsAlertWithOption();
    // Opens the app's review page; the two flags are stored once the page really opened. When it
    // cannot be opened the given screen (else the visible one) says so.
    void openRateUsPage(ui::ViewController* on = nullptr);
    // The review page's address: the store host and the app's identifier are settings of the build
    // ("StoreHost" and "AppStoreIdentifier" in the standard settings); none without an identifier.
    static std::optional<std::string> reviewPageURL();
    // "Later" and "Rate Now" over the visible screen (or the one given); "Rate Now" opens the page,
    // then runs the block.
    void showRateUsAlertWithCompletion(std::function<void()> block, ui::ViewController* on = nullptr);
    void alertViewClickedButtonAtIndex(int tag, int index);
};

}  // namespace pellix
