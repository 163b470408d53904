#pragma once
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/cloud/SearchAdsClient.hpp"

namespace pellix {

// Records how the user came to install the application, as the "Search ad" event of the first launch.
class SearchAdsEvents {
public:
    static SearchAdsEvents& sharedInstance();  // over this platform's attribution client
    explicit SearchAdsEvents(std::shared_ptr<cloud::SearchAdsClient> client);

    void shouldLogging(bool logging) { *boolLoging_ = logging; }
    bool boolLoging() const { return *boolLoging_; }

    // Asks the attribution client for the details; tags "Search ad" when they carry "iad-attribution".
    void trackSearchAdAttributes();

    // The key's value in the first of the dictionary's values (in its key order) that is a
    // dictionary holding the key.
    static std::optional<nlohmann::ordered_json> getValueForKey(const nlohmann::ordered_json& dictionary,
                                                                const std::string& key);

private:
    std::shared_ptr<cloud::SearchAdsClient> client_;
    // Shared with pending requests, which may answer after this object is gone.
    std::shared_ptr<std::atomic<bool>> boolLoging_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace pellix
