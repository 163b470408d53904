#include "foundation/AppInfo.hpp"

#include "foundation/WindowHelpers.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Files.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/NavigationController.hpp"

namespace pellix {

std::string AppInfo::stringValueForKey(int keyIndex) {
    if (keyIndex != 2) return {};
    const char* key = "CFBundleDisplayName";
    nlohmann::json info = {{key, "Sorvane"}};
    if (const auto file = core::Bundle::path("Info.json")) {
        if (auto read = core::readJsonObject(*file)) info.update(read.value());
    }
    const auto it = info.find(key);
    if (it == info.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

ui::ViewController* AppStoryboard::visibleViewController() {
    std::shared_ptr<ui::Window> window;
    if (const auto& delegate = ui::Application::shared().delegate()) window = delegate->window();
    if (!window) window = currentKeyWindow();
    if (!window) return nullptr;
    ui::ViewController* root = window->rootViewController().get();
    if (auto* navigation = dynamic_cast<ui::NavigationController*>(root)) return navigation->visibleViewController();
    return root;
}

}  // namespace pellix
