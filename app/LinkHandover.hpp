#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/InstanceChannel.hpp"
#include "platform/core/Result.hpp"

namespace pellix {

// One running app per user for its links: a start with a link while the app runs hands the link to
// it and goes no further; otherwise this start becomes the app that takes the links of later starts.
class LinkHandover {
public:
    // Opens a link in the running app, on its main queue.
    using LinkOpener = core::InstanceChannel::Receiver;

    // A link that cannot cross to the running app (not one printable line of at most
    // `core::InstanceChannel::maximumMessageBytes` bytes) is refused here whether or not the app
    // runs, and so is one the running app refused or did not answer.
    static core::Result<LinkHandover> start(const std::filesystem::path& socket, const std::optional<std::string>& link,
                                            LinkOpener openLink);
    // The same at the user's own socket; when there is none, this start is alone and says why.
    static core::Result<LinkHandover> start(const std::optional<std::string>& link, LinkOpener openLink);

    // The link went to the running app: this start ends here.
    bool handedOver() const { return handedOver_; }
    // True while later starts can hand their links to this one.
    bool listening() const { return channel_ != nullptr; }
    // Why later starts cannot reach this one, when they cannot.
    const std::string& aloneBecause() const { return aloneBecause_; }

private:
    bool handedOver_ = false;
    std::unique_ptr<core::InstanceChannel> channel_;
    std::string aloneBecause_;
};

}  // namespace pellix
