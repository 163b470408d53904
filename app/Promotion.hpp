#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/cloud/RealtimeDatabaseSnapshot.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/Color.hpp"

namespace pellix {

class AsynchImage;

// One remotely described promotion card: its texts, colours, picture, and the link its action
// opens. Links come from outside, so only web ("http", "https") and the app's own ("pellix")
// links are ever opened or asked about; a record naming any other link is not shown, and its
// picture is fetched only from a web address.
class Promotion {
public:
    std::optional<std::string> title, subtitle, actionTitle, actionLink, bgContentLink, appStoreLink;
    std::optional<std::string> titleColor, actionBgColor, actionTitleColor;
    long long actionType = 0;
    long long promotion_from_launch_no = 0;

    // Each key of the record sets the property of the same name; other keys and values of
    // another kind are ignored.
    static std::shared_ptr<Promotion> initWithInfo(const cloud::DatabaseValue& info);

    bool shouldAddPromotion() const;
    void performAction() const;
    unsigned promotionActionType() const { return static_cast<unsigned>(actionType); }

    ui::Color getTitleColor() const { return colorFromHexString(titleColor.value_or(""), 1); }
    ui::Color getSubtitleColor() const { return colorFromHexString(titleColor.value_or(""), 0.7); }
    ui::Color getActionButtonBGColor() const { return colorFromHexString(actionBgColor.value_or(""), 1); }
    ui::Color getActionTitleColor() const { return colorFromHexString(actionTitleColor.value_or(""), 1); }
    static ui::Color colorFromHexString(const std::string& text, double alpha);

    // The card's picture from its web address, ahead of other pictures waiting; none on failure
    // or without one. Answered on the main queue.
    void asynchFetch(std::function<void(img::ImagePtr)> completion) const;
    // The same picture redrawn at the size (points, at the screen's scale) away from the main
    // thread, answered on the main queue.
    void asynchFetchImageWithSize(core::Size2D size, std::function<void(img::ImagePtr)> completion) const;
    // A loader of its own for the card's picture, made on first use; without a web address it
    // loads nothing.
    const std::shared_ptr<AsynchImage>& imgLoader();
    // The picture's address when it is a web address.
    std::optional<std::string> pictureURL() const;
    // The longest side, in pixels, the picture is read at: a card never shows it larger than the
    // screen, whatever size the server's picture is.
    static double pictureLongestSide();

    // Links the app opens or asks about: "http", "https" and "pellix".
    static bool isAllowedLink(const std::string& link);
    // The launch counter the visibility rule reads.
    static constexpr const char* launchCountKey = "TotalApplicationLaunched";

private:
    // Whether the system can open the link (never asked for links that are not allowed).
    static bool canOpen(const std::optional<std::string>& link);
    static void open(const std::optional<std::string>& link);

    std::shared_ptr<AsynchImage> imgLoader_;
};

}  // namespace pellix
