#include "app/LinkHandover.hpp"

#include <string_view>
#include <utility>

#include "app/ZVRDeeplink.hpp"
#include "platform/core/Paths.hpp"

namespace pellix {

namespace link_handover {
// What a later start asks of the running app: to come to the front, or that and a link opened.
constexpr std::string_view frontRequest = "front";
constexpr std::string_view linkRequest = "open ";

std::string requestFor(const std::optional<std::string>& link) {
    return link ? std::string(linkRequest) + *link : std::string(frontRequest);
}

// Why the link cannot cross to a running app, if it cannot.
std::optional<core::Error> refusal(const std::optional<std::string>& link) {
    if (!link || (core::InstanceChannel::acceptable(*link) && link->size() <= LinkHandover::longestLink)) return std::nullopt;
    return core::Error{"a link is one printable line of at most " + std::to_string(LinkHandover::longestLink) + " bytes"};
}

// The running app's answer to a request, given at once on the channel's thread: the link handler's
// own verdict, which reads nothing but the link.
std::optional<std::string> judge(const std::string& request) {
    if (request == frontRequest) return std::nullopt;
    if (!request.starts_with(linkRequest)) return "not a request Pellix knows";
    if (!ZVRDeeplink::takes(request.substr(linkRequest.size())))
        return "it is not a link Pellix opens (pellix://newcontent, rate, contactus or notification)";
    return std::nullopt;
}
}  // namespace link_handover

const std::size_t LinkHandover::longestLink =
    core::InstanceChannel::maximumMessageBytes - link_handover::linkRequest.size();

core::Result<LinkHandover> LinkHandover::start(const std::filesystem::path& socket, const std::optional<std::string>& link,
                                               RunningApp app) {
    using core::InstanceChannel;
    namespace lh = link_handover;
    if (auto refused = lh::refusal(link)) return *refused;
    LinkHandover handover;
    auto forwarded = InstanceChannel::forward(socket, lh::requestFor(link));
    if (!forwarded)
        return core::Error{std::string(link ? "the running Pellix did not take the link: "
                                            : "could not hand over to the running Pellix: ") +
                           forwarded.error()};
    if (*forwarded) {
        handover.handedOver_ = true;
        return handover;
    }
    auto channel = InstanceChannel::listen(
        socket,
        [app = std::move(app)](const std::string& request) {
            if (app.comeToFront) app.comeToFront();
            if (request.starts_with(lh::linkRequest) && app.openLink) app.openLink(request.substr(lh::linkRequest.size()));
        },
        lh::judge);
    if (channel) {
        handover.channel_ = std::move(channel).value();
    } else {
        handover.aloneBecause_ = channel.error();
    }
    return handover;
}

core::Result<LinkHandover> LinkHandover::start(const std::optional<std::string>& link, RunningApp app) {
    auto socket = core::InstanceChannel::userSocketPath(core::Paths::documents());
    if (socket) return start(*socket, link, std::move(app));
    if (auto refused = link_handover::refusal(link)) return *refused;
    LinkHandover alone;
    alone.aloneBecause_ = socket.error();
    return alone;
}

}  // namespace pellix
