#include "foundation/Router.hpp"

#include <typeinfo>

#include "foundation/AppStoryboard.hpp"
#include "foundation/SpaceChecker.hpp"
#include "platform/core/Console.hpp"
#include "platform/ui/NavigationController.hpp"

namespace pellix {

std::optional<std::string> routeText(const support::ZVObject* record, const std::string& key) {
    if (!record) return std::nullopt;
    if (const auto* text = record->value<std::string>(key)) return *text;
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
    if (auto* navigation = dynamic_cast<ui::NavigationController*>(&from)) {
        navigation->pushViewController(next, true);
    } else if (auto* inNavigation = from.navigationController()) {
        inNavigation->pushViewController(next, true);
    } else {
        from.present(next, true);
    }
}

}  // namespace pellix
