#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/support/ZVObject.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

// The route record's keys and the texts it carries.
struct RouteKey {
    static constexpr const char* type = "TYPE";
    static constexpr const char* primaryTool = "PrimaryTool";
    static constexpr const char* secondaryTool = "SecondaryTool";
    static constexpr const char* source = "source";
    static constexpr const char* artWorkPicked = "ArtWorkPicked";
    static constexpr const char* media = "media";  // an img::ImagePtr
    static constexpr const char* routeCount = "RouteCountKey";  // a long long
    static constexpr const char* tutorial = "tutorial";
};

// The route record the home screen builds: its "source" is a typed text of its own; every other
// key lives in the record's base. A value under "source" that is not a text leaves it empty.
class AttributeInfo : public support::ZVObject {
public:
    std::optional<std::string> source;

    void updateValue(std::any value, const std::string& key) override;
    std::any valueForKey(const std::string& key) const override;

protected:
    std::vector<std::string> declaredProperties() const override { return {RouteKey::source}; }
};

// A text value of a route record; none when absent or not a text.
std::optional<std::string> routeText(const support::ZVObject* record, const std::string& key);

// Posted on the default centre when a screen the user asked for cannot be found, before the alert
// that says so: a screen holding unsaved work saves it.
inline constexpr const char* screenMissingNotification = "kScreenMissingNotification";
// A route that cannot show its screen (`reason` says what is missing): the notification above,
// then an alert over the screen the route started from. The program goes on.
void alertMissingScreen(ui::ViewController& from, const std::string& reason);

// What moves the user from one screen to the next, with a record of what the next screen is to do.
class RouterProtocol {
public:
    virtual ~RouterProtocol() = default;
    virtual void routingViewController(ui::ViewController& from, const support::ZVObjectPtr& info) = 0;
    // "RouteCountKey" + 1 when the record holds it, else 0; a missing record is made. The same
    // (or the new) record comes back.
    virtual support::ZVObjectPtr updateRoutingCount(support::ZVObjectPtr info);
};

// A screen of a storyboard, for the storyboard route.
class RouterInfo : public support::ZVObject {
public:
    std::string storyboard, viewControllerID, viewControllerIPadID;
};

// The base of every router: it may hand on to a next one. Its own route shows the storyboard
// screen that a `RouterInfo` names; other records do nothing. Its end is logged with its kind.
class Router : public RouterProtocol {
public:
    explicit Router(std::shared_ptr<RouterProtocol> next = nullptr) : Router("Router", std::move(next)) {}
    ~Router() override;

    std::shared_ptr<RouterProtocol> nextRouter;

    void routingViewController(ui::ViewController& from, const support::ZVObjectPtr& info) override;

protected:
    // A kind of router names itself here: by the time the base's destructor runs, the object is
    // only a `Router`.
    Router(std::string className, std::shared_ptr<RouterProtocol> next)
        : nextRouter(std::move(next)), className_(std::move(className)) {}

private:
    std::string className_;
};

}  // namespace pellix
