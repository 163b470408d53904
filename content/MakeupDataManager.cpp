/*
 * Reads a makeup catalogue from the database, turns its children into categories and puts a
 * "Favourites" category in front. The three public getters only choose a list and a path;
 * getCatalogue does the work and fetchSnapshot reduces each answer to a snapshot or nothing. The
 * mutex guards only the shared instance, not the lists, which are filled in the read's completion.
 * Favourite flags go through the shared manager's defaults suite.
 */
#include "content/MakeupDataManager.hpp"

#include <mutex>

#include "platform/core/Console.hpp"

namespace pellix {
namespace {
std::mutex sharedMutex;
// A function-local static is built on first use, so the slot does not depend on the order in which
// other files' globals are initialised.
std::shared_ptr<MakeupDataManager>& sharedSlot() {
    static std::shared_ptr<MakeupDataManager> instance;
    return instance;
}

// One overload per category lets getCatalogue work with three differently named lists. The
// optional is dereferenced unchecked, so the list must be present, as both constructors leave it.
auto& recordsOf(LipCategory& category) { return *category.arrLip; }
auto& recordsOf(HairCategory& category) { return *category.arrHairRecolorModel; }
auto& recordsOf(EyeCategory& category) { return *category.arrEye; }

}  // namespace

std::shared_ptr<MakeupDataManager> MakeupDataManager::shared() {
    std::lock_guard lock(sharedMutex);
    auto& slot = sharedSlot();
    // The manager is built while the mutex is held, so its constructor must not call shared():
    // that would lock the same mutex again.
    if (!slot) slot = std::make_shared<MakeupDataManager>();
    return slot;
}

void MakeupDataManager::setShared(std::shared_ptr<MakeupDataManager> instance) {
    std::lock_guard lock(sharedMutex);
    // Setting null empties the slot, and the next shared() makes a new manager. Holders of the old
    // one keep it alive through their own pointers.
    sharedSlot() = std::move(instance);
}

MakeupDataManager::MakeupDataManager() = default;

MakeupDataManager::MakeupDataManager(cloud::Database database, const AccessoryFirebaseDatamanager& locations)
    : database_(std::move(database)), locations_(&locations) {}

const AccessoryFirebaseDatamanager& MakeupDataManager::locations() const {
    // The shared locations are looked up at the time of use, so a default-made manager does not
    // touch them when it is constructed.
    return locations_ ? *locations_ : AccessoryFirebaseDatamanager::shared();
}

core::UserDefaults& MakeupDataManager::userDefault() const { return core::UserDefaults::suite("MakeupUserDefault"); }

bool MakeupDataManager::favouriteFlag(const std::string& favoriteKey) {
    return shared()->userDefault().boolForKey(favoriteKey + "Favourite");
}

void MakeupDataManager::setFavouriteFlag(const std::string& favoriteKey, bool favourite) {
    shared()->userDefault().setValue(favoriteKey + "Favourite", favourite);
}

void MakeupDataManager::fetchSnapshot(const std::string& path,
                                      std::function<void(std::optional<cloud::DataSnapshot>)> completion) {
    const cloud::Database& database = database_ ? *database_ : cloud::Database::database();
    database.reference().child(path).getData(
        [completion = std::move(completion)](std::optional<cloud::DatabaseError> error,
                                             std::optional<cloud::DataSnapshot> snapshot) {
            // An error wins over a snapshot that comes with it. Each branch calls the completion,
            // so a caller hears about failure as well as success.
            if (error) {
                core::log("database error " + error->localizedDescription());
                completion(std::nullopt);
            } else if (snapshot) {
                completion(std::move(snapshot));
            } else {
                core::log("database error snapshot nil");
                completion(std::nullopt);
            }
        });
}

// The lambda holds `this` and a reference to the cache, not copies, so both must still exist when
// the read completes.
template <class Category>
void MakeupDataManager::getCatalogue(std::vector<std::shared_ptr<Category>>& cache, const std::string& path,
                                     std::function<void(const std::vector<std::shared_ptr<Category>>&)> completion) {
    // One category means "Favourites" alone, as a failed or empty read leaves it. Such a list is
    // read again; two or more are answered from memory.
    if (cache.size() > 1) {
        completion(cache);
        return;
    }
    // The manager lives for the process (or, in tests, past the reads it starts).
    fetchSnapshot(path, [this, &cache, completion = std::move(completion)](std::optional<cloud::DataSnapshot> snapshot) {
        // Clearing here rather than at the request means that, when two requests overlap, the
        // later answer replaces the earlier list instead of adding to it.
        cache.clear();
        if (snapshot) {
            // Numbers start at 1 because 0 belongs to "Favourites". Children A and B get 1 and 2,
            // and stand at those positions once it is inserted.
            std::int64_t number = 1;
            for (const auto& child : snapshot->children())
                cache.push_back(std::make_shared<Category>(child, number++, locations()));
        }
        auto favourites = std::make_shared<Category>("Favourites", 0);
        // Favourites share the record objects of their own categories. Membership is decided here,
        // when the list is built.
        for (const auto& category : cache)
            for (const auto& record : recordsOf(*category))
                if (record->isFavorite()) recordsOf(*favourites).push_back(record);
        // The insertion waits until after the loop, so the favourites are not themselves scanned
        // for favourites.
        cache.insert(cache.begin(), std::move(favourites));
        completion(cache);
    });
}

void MakeupDataManager::getLipCategoryAfterDownload(std::function<void(const std::vector<LipCategoryPtr>&)> completion) {
    getCatalogue(dataLip, "Makeup/lip", std::move(completion));
}

void MakeupDataManager::getHairCategoryAfterDownload(std::function<void(const std::vector<HairCategoryPtr>&)> completion) {
    getCatalogue(dataHair, "Makeup/hair", std::move(completion));
}

void MakeupDataManager::getEyeCategoryAfterDownload(std::function<void(const std::vector<EyeCategoryPtr>&)> completion) {
    getCatalogue(dataEye, "Makeup/eye", std::move(completion));
}

// The three reads start without waiting for one another. "finished" means that the completion ran,
// which it also does after a failed read.
void MakeupDataManager::downloadAll() {
    getEyeCategoryAfterDownload([](const auto&) { core::log("finished eye"); });
    getLipCategoryAfterDownload([](const auto&) { core::log("finished lip"); });
    getHairCategoryAfterDownload([](const auto&) { core::log("finished hair"); });
}

}  // namespace pellix
