#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pellix {

// Free space of the volume that holds the user's files.
class StorageSpace {
public:
    using Reader = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;

    // Free bytes on the volume of the folder; nothing when the file system cannot say.
    static std::optional<std::uint64_t> freeBytes(const std::filesystem::path& folder);
    // Replaces how free space is read (a full disk is hard to come by in a test); null restores
    // the file system's own answer.
    static void setReader(Reader reader);
};

// `minimumFreeSpaceToSave`: the photos' room-to-save rule (foundation/SpaceChecker.hpp); an
// unknown amount is not enough.
bool minimumFreeSpaceToSave(std::optional<std::uint64_t> freeBytes);

// What the user is told when there is no room to start a project.
struct StorageAlert {
    std::string title;
    std::string message;
};

// Where the room is checked: before the picker opens, or before the editor opens.
enum class StorageCheckPoint { beforePicker, beforeEditor };

// The storage alert for starting a project at that point, or nothing when there is room.
std::optional<StorageAlert> storageAlertForNewProject(StorageCheckPoint point);

}  // namespace pellix
