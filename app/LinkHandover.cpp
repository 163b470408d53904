#include "app/LinkHandover.hpp"

#include <utility>

namespace pellix {

namespace link_handover {
// Why the link cannot cross to a running app, if it cannot.
std::optional<core::Error> refusal(const std::optional<std::string>& link) {
    if (!link || core::InstanceChannel::acceptable(*link)) return std::nullopt;
    return core::Error{"a link is one printable line of at most " +
                       std::to_string(core::InstanceChannel::maximumMessageBytes) + " bytes"};
}
}  // namespace link_handover

core::Result<LinkHandover> LinkHandover::start(const std::filesystem::path& socket, const std::optional<std::string>& link,
                                               LinkOpener openLink) {
    using core::InstanceChannel;
    if (auto refused = link_handover::refusal(link)) return *refused;
    LinkHandover handover;
    if (link) {
        auto forwarded = InstanceChannel::forward(socket, *link);
        if (!forwarded) return core::Error{"the running Pellix did not take the link: " + forwarded.error()};
        if (*forwarded) {
            handover.handedOver_ = true;
            return handover;
        }
    }
    auto channel = InstanceChannel::listen(socket, std::move(openLink));
    if (channel) {
        handover.channel_ = std::move(channel).value();
    } else {
        handover.aloneBecause_ = channel.error();
    }
    return handover;
}

core::Result<LinkHandover> LinkHandover::start(const std::optional<std::string>& link, LinkOpener openLink) {
    auto socket = core::InstanceChannel::userSocketPath();
    if (socket) return start(*socket, link, std::move(openLink));
    if (auto refused = link_handover::refusal(link)) return *refused;
    LinkHandover alone;
    alone.aloneBecause_ = socket.error();
    return alone;
}

}  // namespace pellix
