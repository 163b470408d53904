#pragma once
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/Result.hpp"

namespace pellix::cloud {

// The search-ads attribution client: how the user came to install the application.
class SearchAdsClient {
public:
    // Details are keyed by version, each holding the attribution keys ("iad-attribution", ...).
    using DetailsHandler = std::function<void(const core::Result<nlohmann::ordered_json>& details)>;

    virtual ~SearchAdsClient() = default;
    // Answers once, on the client's own queue.
    virtual void requestAttributionDetails(DetailsHandler handler) = 0;

    // This platform's client.
    static std::shared_ptr<SearchAdsClient> shared();
};

// No search-ads attribution exists on this platform: every request answers "unavailable".
class UnavailableSearchAdsClient final : public SearchAdsClient {
public:
    void requestAttributionDetails(DetailsHandler handler) override;
};

}  // namespace pellix::cloud
