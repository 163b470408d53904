/*
 * Carries key-value records between screens and shows the storyboard screen that a record names. A
 * record arrives as a general object, and the storyboard route checks its real type, picks the
 * identifier for the device, then either shows the screen or reports the failure by log,
 * notification and alert. The text helpers read the same records and treat a value of another type
 * as absent.
 */
#include "foundation/Router.hpp"

#include "foundation/AppStoryboard.hpp"
#include "foundation/SpaceChecker.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/AlertController.hpp"

namespace pellix {

void AttributeInfo::updateValue(std::any value, const std::string& key) {
    if (key != RouteKey::source) return ZVObject::updateValue(std::move(value), key);
    const auto* text = std::any_cast<std::string>(&value);
    if (value.has_value() && !text) core::log("AttributeInfo: a \"source\" that is not a text is not kept");
    // A value of the wrong type also clears an earlier text instead of leaving it in place.
    source = text ? std::optional<std::string>(*text) : std::nullopt;
}

std::any AttributeInfo::valueForKey(const std::string& key) const {
    if (key != RouteKey::source) return ZVObject::valueForKey(key);
    return source ? std::any(*source) : std::any();
}

std::optional<std::string> routeText(const support::ZVObject* record, const std::string& key) {
    if (!record) return std::nullopt;
    const std::any value = record->valueForKey(key);
    // The cast matches the exact type, so a stored character pointer reads as no text.
    if (const auto* text = std::any_cast<std::string>(&value)) return *text;
    return std::nullopt;
}

void alertMissingScreen(ui::ViewController& from, const std::string& reason) {
    core::log(core::LogLevel::error, "Pellix cannot show a screen: " + reason);
    core::NotificationCenter::defaultCenter().post(screenMissingNotification);
    auto alert = std::make_shared<ui::AlertController>(
        "Could Not Open", "This screen is missing from this build of Pellix.", ui::AlertControllerStyle::alert);
    alert->addAction({"OK", ui::AlertActionStyle::defaultStyle, {}});
    alert->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    from.present(alert, true);
}

support::ZVObjectPtr RouterProtocol::updateRoutingCount(support::ZVObjectPtr info) {
    if (!info) info = std::make_shared<support::ZVObject>();
    const auto* count = info->value<long long>(RouteKey::routeCount);
    // The first pass stores 0, the second 1 and the third 2, so the number counts repeats, not
    // passes.
    info->setValue(count ? *count + 1 : 0LL, RouteKey::routeCount);
    return info;
}

Router::~Router() { core::log("dealloc " + className_); }

void Router::routingViewController(ui::ViewController& from, const support::ZVObjectPtr& info) {
    // Casting a null record gives null as well, so one test covers both cases.
    const auto* screen = dynamic_cast<const RouterInfo*>(info.get());
    if (!screen) return;
    auto found = AppStoryboard::screen(screen->storyboard,
                                       SpaceChecker::isIPad() ? screen->viewControllerIPadID : screen->viewControllerID);
    if (!found) return alertMissingScreen(from, found.error());
    from.showViewController(*found, nullptr);
}

}  // namespace pellix
