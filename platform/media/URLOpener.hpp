#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace pellix::media {

// The address of the app's page in the settings.
inline constexpr const char* openSettingsURLString = "app-settings:";

// Opens addresses by their scheme. The settings page opens the app's settings folder in the
// desktop's file manager (xdg-open); "http", "https" and "mailto" go to the desktop's handler,
// which has opened an address only when xdg-open says so. An app may put its own handler in place
// of any. An app's handlers run on the main queue; xdg-open is looked up, started and waited for on
// a queue of its own, so the window never waits for it.
class URLOpener {
public:
    using Handler = std::function<bool(const std::string& url)>;

    static URLOpener& shared();

    // Whether a handler exists for the address's scheme.
    bool canOpenURL(const std::string& url) const;
    // Hands the address to its scheme's handler on the main queue; the completion, on the main
    // queue, says whether it was taken (for the desktop's handler, once xdg-open has ended).
    void open(const std::string& url, std::function<void(bool)> completion = {});
    // Null removes the scheme's handler.
    void setHandler(const std::string& scheme, Handler handler);
    // Puts the desktop's own handler back for the scheme (none for a scheme it has none for).
    void restoreDesktopHandler(const std::string& scheme);

    static std::string schemeOf(const std::string& url);

private:
    // A handler that reports, once it knows, whether it opened the address.
    using Opening = std::function<void(const std::string& url, std::function<void(bool)> done)>;

    URLOpener();
    mutable std::mutex mutex_;
    std::map<std::string, Opening> handlers_;
};

}  // namespace pellix::media
