#include "app/WebPages.hpp"

#include "app/Notice.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

void WebPages::open(const std::string& url, std::weak_ptr<ui::ViewController> screen, std::function<void()> opened) {
    media::URLOpener::shared().open(url, [screen = std::move(screen), url, opened = std::move(opened)](bool taken) {
        if (taken) {
            if (opened) opened();
        } else if (auto shown = screen.lock()) {
            presentNotice(*shown, "The page could not be opened", "Open " + url + " in a web browser.");
        }
    });
}

void WebPages::openStorePage(const std::optional<std::string>& url, std::weak_ptr<ui::ViewController> screen,
                             std::function<void()> opened) {
    if (url) return open(*url, std::move(screen), std::move(opened));
    if (auto shown = screen.lock())
        presentNotice(*shown, "The store page cannot be opened", "This copy of Pellix has no page on the store.");
}

}  // namespace pellix
