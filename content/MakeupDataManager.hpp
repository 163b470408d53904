#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/AccessoryFirebaseDatamanager.hpp"
#include "content/MakeupCategories.hpp"
#include "platform/cloud/RealtimeDatabase.hpp"
#include "platform/core/UserDefaults.hpp"

namespace pellix {

// The process-wide holder of the makeup catalogues ("Makeup/lip", "Makeup/hair", "Makeup/eye"),
// each read once and kept as a list whose entry 0 is the "Favourites" category (number 0) and
// whose entry i is the database's i-th category (number i); and the way to the favourite flags of
// lip, hair and eyelash items. Used from the main queue, where the database delivers its reads.
class MakeupDataManager {
public:
    // The single instance, made on first access; it may be replaced.
    static std::shared_ptr<MakeupDataManager> shared();
    static void setShared(std::shared_ptr<MakeupDataManager> instance);

    // Over the default database, with the shared content-folder locations.
    MakeupDataManager();
    // Over another database and locations; the locations must outlive the manager.
    MakeupDataManager(cloud::Database database, const AccessoryFirebaseDatamanager& locations);

    std::vector<EyeCategoryPtr> dataEye;
    std::vector<HairCategoryPtr> dataHair;
    std::vector<LipCategoryPtr> dataLip;

    // A list of more than one category is answered at once, before returning; otherwise the
    // catalogue is read (every time: requests are not merged) and rebuilt, and the completion
    // receives the new list. A failed read gives the "Favourites" category alone.
    void getLipCategoryAfterDownload(std::function<void(const std::vector<LipCategoryPtr>&)> completion);
    void getHairCategoryAfterDownload(std::function<void(const std::vector<HairCategoryPtr>&)> completion);
    void getEyeCategoryAfterDownload(std::function<void(const std::vector<EyeCategoryPtr>&)> completion);
    // Asks for the three catalogues, printing "finished eye", "finished lip", "finished hair".
    void downloadAll();
    // One read of a path; no snapshot after an error (printed as "database error <description>").
    void fetchSnapshot(const std::string& path, std::function<void(std::optional<cloud::DataSnapshot>)> completion);

    // The suite "MakeupUserDefault", opened afresh at every call; a missing flag reads as false.
    core::UserDefaults& userDefault() const;
    // The flag stored under the key followed by "Favourite".
    static bool favouriteFlag(const std::string& favoriteKey);
    static void setFavouriteFlag(const std::string& favoriteKey, bool favourite);

private:
    template <class Category>
    void getCatalogue(std::vector<std::shared_ptr<Category>>& cache, const std::string& path,
                      std::function<void(const std::vector<std::shared_ptr<Category>>&)> completion);
    const AccessoryFirebaseDatamanager& locations() const;

    std::optional<cloud::Database> database_;
    const AccessoryFirebaseDatamanager* locations_ = nullptr;
};

}  // namespace pellix
