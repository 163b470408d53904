/*
 * One process-wide status answers both direct reads and requests; a request asks nobody and hands
 * back the value it found.
 */
#include "platform/media/TrackingAuthorization.hpp"

#include <atomic>

#include "platform/core/DispatchQueue.hpp"

namespace pellix::media {

namespace tracking_authorization {
// Created on first use and atomic, so threads may read and set it without a lock.
std::atomic<TrackingAuthorizationStatus>& configured() {
    static std::atomic<TrackingAuthorizationStatus> status{TrackingAuthorizationStatus::denied};
    return status;
}
}  // namespace tracking_authorization

TrackingAuthorizationStatus TrackingAuthorization::status() { return tracking_authorization::configured().load(); }

void TrackingAuthorization::setStatus(TrackingAuthorizationStatus status) { tracking_authorization::configured() = status; }

void TrackingAuthorization::requestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> completion) {
    // Read before queueing: a setStatus made after the request does not alter its answer.
    const auto answer = status();
    core::DispatchQueue::global().async([completion = std::move(completion), answer] {
        if (completion) completion(answer);
    });
}

}  // namespace pellix::media
