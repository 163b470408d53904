#pragma once
#include <memory>

#include "content/AccessoryFirebaseDatamanager.hpp"
#include "content/FilterContentManager.hpp"
#include "content/LightFXContentManager.hpp"
#include "content/MakeupDataManager.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "projects/ProjectManager.hpp"

namespace pellix {

// Where the tool panels take their catalogues, content folders, network state and photo from: the
// process's shared instances for what is left empty, else what a test or another screen hands in.
// Each must outlive the panels made with it.
struct PanelServices {
    const AccessoryFirebaseDatamanager* locations = nullptr;
    net::ZVRInternetConnection* connection = nullptr;
    FilterContentManager* filters = nullptr;
    LightFXContentManager* lightEffects = nullptr;
    ProjectManager* projects = nullptr;
    std::shared_ptr<MakeupDataManager> makeup;  // empty: the shared holder at the time a panel asks

    const AccessoryFirebaseDatamanager& contentLocations() const {
        return locations ? *locations : AccessoryFirebaseDatamanager::shared();
    }
    net::ZVRInternetConnection& internet() const {
        return connection ? *connection : net::ZVRInternetConnection::sharedInstance();
    }
    FilterContentManager& filterContent() const { return filters ? *filters : FilterContentManager::shared(); }
    LightFXContentManager& lightFXContent() const { return lightEffects ? *lightEffects : LightFXContentManager::shared(); }
    ProjectManager& projectManager() const { return projects ? *projects : ProjectManager::shared(); }
    std::shared_ptr<MakeupDataManager> makeupData() const { return makeup ? makeup : MakeupDataManager::shared(); }
};

}  // namespace pellix
