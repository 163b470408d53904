#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pellix {

namespace ui {
class ViewController;
}

// Pages of the web opened in the user's browser for a screen. When no browser opens one, or the
// build names no store page to open, the user is told in an alert over that screen (when it is
// still shown).
struct WebPages {
    // `answered` runs once, when a browser took the page (true) or the user was told it did not.
    using Answered = std::function<void(bool opened)>;

    static void open(const std::string& url, std::weak_ptr<ui::ViewController> screen, Answered answered = {});
    // The app's page on the store, which the build names only with a store identifier.
    static void openStorePage(const std::optional<std::string>& url, std::weak_ptr<ui::ViewController> screen,
                              Answered answered = {});
};

}  // namespace pellix
