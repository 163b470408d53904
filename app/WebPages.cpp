/*
 * Opens pages in the user's browser and shows a notice when that fails; the store page goes the
 * same way once it has a url.
 */
#include "app/WebPages.hpp"

#include "app/Notice.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {

void WebPages::open(const std::string& url, std::weak_ptr<ui::ViewController> screen, Answered answered) {
    // The screen is held weakly: if it has gone by then, no notice shows, but `answered` still
    // runs.
    media::URLOpener::shared().open(url, [screen = std::move(screen), url, answered = std::move(answered)](bool taken) {
        if (!taken)
            if (auto shown = screen.lock()) presentNotice(*shown, "The page could not be opened", "Open " + url + " in a web browser.");
        if (answered) answered(taken);
    });
}

void WebPages::openStorePage(const std::optional<std::string>& url, std::weak_ptr<ui::ViewController> screen,
                             Answered answered) {
    // `open` takes over the callback here, so it is not run twice.
    if (url) return open(*url, std::move(screen), std::move(answered));
    if (auto shown = screen.lock())
        presentNotice(*shown, "The store page cannot be opened", "This copy of Pellix has no page on the store.");
    if (answered) answered(false);
}

}  // namespace pellix
