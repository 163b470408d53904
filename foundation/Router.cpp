#include "foundation/Router.hpp"

#include <typeinfo>

#include "foundation/AppStoryboard.hpp"
#include "foundation/SpaceChecker.hpp"
#include "platform/core/Console.hpp"

namespace pellix {

void AttributeInfo::updateValue(std::any value, const std::string& key) {
    if (key != RouteKey::source) return ZVObject::updateValue(std::move(value), key);
    const auto* text = std::any_cast<std::string>(&value);
    if (value.has_value() && !text) core::log("AttributeInfo: a \"source\" that is not a text is not kept");
    source = text ? std::optional<std::string>(*text) : std::nullopt;
}

std::any AttributeInfo::valueForKey(const std::string& key) const {
    if (key != RouteKey::source) return ZVObject::valueForKey(key);
    return source ? std::any(*source) : std::any();
}

std::optional<std::string> routeText(const support::ZVObject* record, const std::string& key) {
    if (!record) return std::nullopt;
    const std::any value = record->valueForKey(key);
    if (const auto* text = std::any_cast<std::string>(&value)) return *text;
    return std::nullopt;
}

support::ZVObjectPtr RouterProtocol::updateRoutingCount(support::ZVObjectPtr info) {
    if (!info) info = std::make_shared<support::ZVObject>();
    const auto* count = info->value<long long>(RouteKey::routeCount);
    info->setValue(count ? *count + 1 : 0LL, RouteKey::routeCount);
    return info;
}

Router::~Router() { core::log(std::string("dealloc ") + typeid(*this).name()); }

void Router::routingViewController(ui::ViewController& from, const support::ZVObjectPtr& info) {
    const auto* screen = dynamic_cast<const RouterInfo*>(info.get());
    if (!screen) return;
    const auto& storyboard = AppStoryboard::load(screen->storyboard);
    auto next = storyboard.viewControllerByStoryboardID(SpaceChecker::isIPad() ? screen->viewControllerIPadID
                                                                                : screen->viewControllerID);
    from.showViewController(next, nullptr);
}

}  // namespace pellix
