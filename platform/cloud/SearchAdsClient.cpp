/*
 * Hands out one process-wide attribution client, which answers a request with an error from a task
 * on a named queue.
 */
#include "platform/cloud/SearchAdsClient.hpp"

#include "platform/core/DispatchQueue.hpp"

namespace pellix::cloud {

std::shared_ptr<SearchAdsClient> SearchAdsClient::shared() {
    static const std::shared_ptr<SearchAdsClient> client = std::make_shared<UnavailableSearchAdsClient>();
    return client;
}

void UnavailableSearchAdsClient::requestAttributionDetails(DetailsHandler handler) {
    // The handler moves into the task, which owns it once this call has returned.
    core::DispatchQueue::named("pellix.searchads").async([handler = std::move(handler)] {
        handler(core::Error{"search-ads attribution is unavailable on this platform"});
    });
}

}  // namespace pellix::cloud
