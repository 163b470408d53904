#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

namespace pellix {

// The size of a file system and what of it is free, in bytes.
struct FileSystemSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
};

// Why a file system's sizes could not be read.
struct FileSystemError {
    std::string domain;
    long code = 0;
};

// The room-to-save rule of photos and projects: more than 200 whole MiB free (the byte count
// shifted right by 20), so 210,763,776 bytes are enough and one byte fewer is not.
constexpr bool enoughFreeSpaceToSave(std::uint64_t freeBytes) { return (freeBytes >> 20) > 200; }

// What screens ask about the device they run on: room to save a picture, the notch and the
// window's safe-area insets, the kind of device, and its hardware model and readable name.
class SpaceChecker {
public:
    using SpaceReader = std::function<std::variant<FileSystemSpace, FileSystemError>(const std::filesystem::path&)>;

    // More than 200 whole MiB free on the file system of the Documents folder. Writes the total
    // and free MiB to the console, or the error (and then answers false).
    static bool spaceAvailableToSavePhoto();
    // The application delegate's window has a top safe-area inset above 20 points.
    static bool hasNotch();
    static bool isIPad();
    // True as well when the device does not tell its idiom.
    static bool isIPhone();
    static double safeAreaTopInset();
    static double safeAreaBottomInset();

    // The hardware model identifier ("x86_64" on a desktop PC).
    static std::string getDevicePlatform();
    // Its readable name from the model table ("Simulator" on a desktop PC).
    static std::string getDevicePlatformString();

    // How file-system sizes are read (the file system's own answer by default; null restores it).
    static void setSpaceReader(SpaceReader reader);
    static std::variant<FileSystemSpace, FileSystemError> readSpace(const std::filesystem::path& folder);
};

}  // namespace pellix
