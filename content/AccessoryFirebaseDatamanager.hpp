#pragma once
#include <memory>
#include <optional>
#include <string>

#include "content/ContentServer.hpp"
#include "content/CosmeticsType.hpp"
#include "platform/cloud/RealtimeDatabase.hpp"
#include "platform/core/NotificationCenter.hpp"

namespace pellix {

// The content-folder locations: read from the realtime database, cached in the standard user
// defaults under the same keys, and answered from that cache or from built-in defaults under the
// content server. A location outside the allowed content roots is never stored nor answered.
class AccessoryFirebaseDatamanager {
public:
    // The single instance over the default database and the configured content server; making it
    // starts the six reads.
    static AccessoryFirebaseDatamanager& shared();

    AccessoryFirebaseDatamanager(cloud::Database database, ContentServer server);
    ~AccessoryFirebaseDatamanager();
    AccessoryFirebaseDatamanager(const AccessoryFirebaseDatamanager&) = delete;
    AccessoryFirebaseDatamanager& operator=(const AccessoryFirebaseDatamanager&) = delete;

    const std::string key_FilterDirURL = "filterDirURL";
    const std::string key_LightFXDirURL = "lightFXDirURL";
    const std::string key_makeupURL = "makeupDirURL";
    const std::string key_AccessoriesDirURL = "accessoriesDirURL";

    // Absolute folder URLs without a trailing "/"; never empty.
    std::string filterDirURL() const;
    std::string getAccessoriesDirURL() const;
    std::string lightFXDirURL() const;
    std::string makeupDirURL(CosmeticsType type) const;
    std::string makeupDirKey(CosmeticsType type) const;  // "makeupDirURL/lip"

    // Reads filters, light effects, makeup lip, hair and eye, then accessories.
    void fetchAllDirURLs() const;
    // Any change of reachability, connected or not, reads everything again.
    void reachabilityChanged(const core::Notification& notification) const;
    void fetchFilterDirURL() const;
    void fetchAccessoriesDirURL() const;
    void fetchLightFXDirURL() const;
    void fetchMakeupDirURL(CosmeticsType type) const;

    // The content server these locations lie under, with the roots a location may point to.
    const ContentServer& contentServer() const { return server_; }

private:
    // The console lines of one kind's read.
    struct ReadLines {
        std::string success;
        std::string error;
        std::optional<std::string> notFound;
    };

    void fetchDirURL(const std::string& key, ReadLines lines) const;
    std::string cachedOrDefault(const std::string& key, const std::string& defaultFolder,
                                const std::optional<std::string>& cacheLine) const;

    cloud::Database database_;
    ContentServer server_;
    std::shared_ptr<core::ObserverToken> reachabilityToken_;
};

}  // namespace pellix
