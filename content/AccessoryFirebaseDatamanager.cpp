/*
 * Keeps the content-folder locations in the user defaults up to date and answers them from there.
 * The two halves meet only in that store: fetchDirURL writes a location when a database read
 * completes, and cachedOrDefault looks it up whenever a getter is called, so a getter does not
 * wait for a read. Both halves apply the allow list. Reads start at construction and again at each
 * reachability notification.
 */
#include "content/AccessoryFirebaseDatamanager.hpp"

#include "platform/core/Console.hpp"
#include "platform/core/UserDefaults.hpp"

namespace pellix {
namespace {

// The read completions use this text without capturing it, which works because it has static
// storage and does not belong to the instance.
const std::string prefix = "AccessoryFirebaseDatamanager:: ";
const std::string reachabilityChangedNotification = "kReachabilityChangedNotification";

}  // namespace

AccessoryFirebaseDatamanager& AccessoryFirebaseDatamanager::shared() {
    // Lives for the whole process, registered for reachability changes.
    static auto* instance = new AccessoryFirebaseDatamanager(cloud::Database::database(), ContentServer::configured());
    return *instance;
}

AccessoryFirebaseDatamanager::AccessoryFirebaseDatamanager(cloud::Database database, ContentServer server)
    : database_(std::move(database)), server_(std::move(server)) {
    // Needs the keys, the database and the server; all are members and so are ready before the
    // constructor's body runs.
    fetchAllDirURLs();
    reachabilityToken_ = core::NotificationCenter::defaultCenter().addObserver(
        reachabilityChangedNotification, [this](const core::Notification& notification) { reachabilityChanged(notification); });
}

AccessoryFirebaseDatamanager::~AccessoryFirebaseDatamanager() = default;

std::string AccessoryFirebaseDatamanager::filterDirURL() const {
    return cachedOrDefault(key_FilterDirURL, "Filters", prefix + "filterDirURL:: fetched from cache");
}

std::string AccessoryFirebaseDatamanager::getAccessoriesDirURL() const {
    return cachedOrDefault(key_AccessoriesDirURL, "Accessories", std::nullopt);
}

std::string AccessoryFirebaseDatamanager::lightFXDirURL() const {
    return cachedOrDefault(key_LightFXDirURL, "lightFX", prefix + "lightFXDirURL:: fetched from cache");
}

std::string AccessoryFirebaseDatamanager::makeupDirURL(CosmeticsType type) const {
    return cachedOrDefault(makeupDirKey(type), "makeup/" + std::string(rawValue(type)), std::nullopt);
}

// In the database the "/" makes this a path, so child() goes down to the type's entry below
// "makeupDirURL"; in the user defaults the same text is simply one key.
std::string AccessoryFirebaseDatamanager::makeupDirKey(CosmeticsType type) const {
    return key_makeupURL + "/" + std::string(rawValue(type));
}

// Starts six independent reads. One that fails does not hold up the others, and each updates its
// own key.
void AccessoryFirebaseDatamanager::fetchAllDirURLs() const {
    fetchFilterDirURL();
    fetchLightFXDirURL();
    fetchMakeupDirURL(CosmeticsType::Lip);
    fetchMakeupDirURL(CosmeticsType::Hair);
    fetchMakeupDirURL(CosmeticsType::Eye);
    fetchAccessoriesDirURL();
}

void AccessoryFirebaseDatamanager::reachabilityChanged(const core::Notification&) const { fetchAllDirURLs(); }

void AccessoryFirebaseDatamanager::fetchFilterDirURL() const {
    fetchDirURL(key_FilterDirURL,
                {prefix + "filterDirURL:: ", prefix + "ERR:: filter ", prefix + "ERR:: filter dir url not found"});
}

// Without a third line, a missing accessories location passes silently, unlike one of the other
// kinds.
void AccessoryFirebaseDatamanager::fetchAccessoriesDirURL() const {
    fetchDirURL(key_AccessoriesDirURL, {prefix + "accessoryDirURL:: ", prefix + "ERR:: accessory ", std::nullopt});
}

void AccessoryFirebaseDatamanager::fetchLightFXDirURL() const {
    fetchDirURL(key_LightFXDirURL,
                {prefix + "lightFXDir:: ", prefix + "ERR:: lightFX ", prefix + "ERR:: lightFX dir url not found"});
}

void AccessoryFirebaseDatamanager::fetchMakeupDirURL(CosmeticsType type) const {
    const std::string key = makeupDirKey(type);
    fetchDirURL(key, {prefix + key + ":: ", prefix + "ERR:: " + key + " ", prefix + "ERR:: " + key + " dir url not found"});
}

void AccessoryFirebaseDatamanager::fetchDirURL(const std::string& key, ReadLines lines) const {
    // The completion needs nothing of this object, so it may outlive it.
    database_.reference().child(key).getData(
        [key, lines = std::move(lines), allowList = server_.allowList](std::optional<cloud::DatabaseError> error,
                                                                        std::optional<cloud::DataSnapshot> snapshot) {
            // The stored location is left as it is, so the getters go on answering the last
            // accepted one after a failed read.
            if (error) {
                core::log(lines.error + error->localizedDescription());
                return;
            }
            // A value that is not text, such as a number or a map, is treated like a missing node
            // and falls through to the not-found line.
            if (snapshot && snapshot->value().is_string()) {
                const auto location = snapshot->value().get<std::string>();
                if (!allowList.allows(location)) {
                    // Quoted as JSON, so a hostile value cannot write control characters to the console.
                    core::log(prefix + "ERR:: " + key + " refused, not an allowed content location: " +
                              snapshot->value().dump());
                    return;
                }
                // Stored under the database key, the very key cachedOrDefault looks up, so the
                // getters pick up the new location at their next call.
                core::UserDefaults::standard().setValue(key, location);
                core::log(lines.success + location);
                return;
            }
            if (lines.notFound) core::log(*lines.notFound);
        });
}

std::string AccessoryFirebaseDatamanager::cachedOrDefault(const std::string& key, const std::string& defaultFolder,
                                                          const std::optional<std::string>& cacheLine) const {
    if (const auto stored = core::UserDefaults::standard().stringForKey(key)) {
        // Checked again although only allowed locations are stored: the allowed roots come from
        // the settings and may have changed since the value was saved.
        if (server_.allowList.allows(*stored)) {
            if (cacheLine) core::log(*cacheLine);
            return *stored;
        }
        core::log(prefix + "ERR:: cached " + key + " is not an allowed content location, using the default");
    }
    // The base URL ends in "/", so the folder name follows directly: for lip makeup the base is
    // followed by "makeup/lip".
    return server_.baseURL + defaultFolder;
}

}  // namespace pellix
