/*
 * Reads free disk space through a replaceable reader and turns a lack of room into the alert shown
 * to the user.
 */
#include "projects/StorageSpace.hpp"

#include <mutex>

#include "foundation/SpaceChecker.hpp"
#include "platform/core/Paths.hpp"
#include "projects/ProjectManager.hpp"

namespace pellix {

namespace {
std::mutex readerMutex;
StorageSpace::Reader& installedReader() {
    static StorageSpace::Reader reader;
    return reader;
}
}  // namespace

std::optional<std::uint64_t> StorageSpace::freeBytes(const std::filesystem::path& folder) {
    StorageSpace::Reader reader;
    {
        // Only the copying is done under the lock; the reader runs after it, so a slow one holds
        // up nobody and may itself call setReader without a deadlock.
        std::lock_guard lock(readerMutex);
        reader = installedReader();
    }
    return reader ? reader(folder) : core::freeDiskSpace(folder);
}

void StorageSpace::setReader(Reader reader) {
    std::lock_guard lock(readerMutex);
    installedReader() = std::move(reader);
}

bool minimumFreeSpaceToSave(std::optional<std::uint64_t> freeBytes) {
    return freeBytes && enoughFreeSpaceToSave(*freeBytes);
}

// The point changes only the message; whether there is room is ProjectManager's answer.
std::optional<StorageAlert> storageAlertForNewProject(StorageCheckPoint point) {
    if (ProjectManager::spaceAvailableToSaveProject()) return std::nullopt;
    return StorageAlert{"Not enough storage", point == StorageCheckPoint::beforePicker
                                                  ? "You can manage your storage in settings."
                                                  : "Your project contents may not save properly."};
}

}  // namespace pellix
