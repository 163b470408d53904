#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/InstanceChannel.hpp"
#include "platform/core/Result.hpp"

namespace pellix {

// One running app per user and data folder: a later start, with a link or without, hands over to
// the running app (which comes to the front and opens the link) and goes no further; otherwise
// this start becomes the app that takes over from later starts.
class LinkHandover {
public:
    // What the running app does for a later start, on its main queue.
    struct RunningApp {
        std::function<void()> comeToFront;
        std::function<void(const std::string& link)> openLink;
    };

    // A link that cannot cross to the running app (not one printable line of at most
    // `longestLink` bytes) is refused here whether or not the app runs; a link the running app
    // refused (one it does not open), or a start it did not answer, is an error that says so.
    static core::Result<LinkHandover> start(const std::filesystem::path& socket, const std::optional<std::string>& link,
                                            RunningApp app);
    // The same at the user's own socket; when there is none, this start is alone and says why.
    static core::Result<LinkHandover> start(const std::optional<std::string>& link, RunningApp app);

    static const std::size_t longestLink;

    // The running app took over: this start ends here.
    bool handedOver() const { return handedOver_; }
    // True while later starts can hand over to this one.
    bool listening() const { return channel_ != nullptr; }
    // Why later starts cannot reach this one, when they cannot.
    const std::string& aloneBecause() const { return aloneBecause_; }

private:
    bool handedOver_ = false;
    std::unique_ptr<core::InstanceChannel> channel_;
    std::string aloneBecause_;
};

}  // namespace pellix
