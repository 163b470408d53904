/*
 * Answers device questions by asking the platform anew at each call, and decides whether a picture
 * can be saved. The space check goes from the Documents path through readSpace, which uses an
 * installed reader if there is one and the file system otherwise, then applies the free-space
 * rule. The installed reader is the only state kept here, and a mutex guards it, so it can be
 * swapped while other threads read.
 */
#include "foundation/SpaceChecker.hpp"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "foundation/DeviceModelNames.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Paths.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"

namespace pellix {
namespace {

std::mutex readerMutex;
SpaceChecker::SpaceReader& installedReader() {
    static SpaceChecker::SpaceReader reader;
    return reader;
}

// The folder's file system; a folder not made yet is asked through the nearest folder above it.
std::variant<FileSystemSpace, FileSystemError> statFileSystem(const std::filesystem::path& folder) {
    std::filesystem::path probe = folder;
    std::error_code ec;
    // Climbs until something exists: with only /a present, /a/b/c is asked through /a. The root is
    // its own parent, which ends the loop there, and a relative path can run down to empty.
    while (!probe.empty() && !std::filesystem::exists(probe, ec) && probe != probe.parent_path())
        probe = probe.parent_path();
    struct statvfs info {};
    if (probe.empty() || statvfs(probe.c_str(), &info) != 0) return FileSystemError{"POSIX", static_cast<long>(errno)};
    // Block counts are in fragment-size units; the block size stands in when the file system
    // reports a fragment size of zero.
    const std::uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    // f_bavail counts the blocks open to ordinary processes, leaving out any reserved for root.
    return FileSystemSpace{static_cast<std::uint64_t>(info.f_blocks) * unit, static_cast<std::uint64_t>(info.f_bavail) * unit};
}

ui::EdgeInsets delegateWindowInsets() {
    const auto& delegate = ui::Application::shared().delegate();
    const auto window = delegate ? delegate->window() : nullptr;
    // No delegate or no window yields zero insets, so hasNotch is then false.
    return window ? window->safeAreaInsets() : ui::EdgeInsets{};
}

}  // namespace

void SpaceChecker::setSpaceReader(SpaceReader reader) {
    std::lock_guard lock(readerMutex);
    installedReader() = std::move(reader);
}

std::variant<FileSystemSpace, FileSystemError> SpaceChecker::readSpace(const std::filesystem::path& folder) {
    SpaceReader reader;
    {
        // Copied under the lock but called outside it, so a slow reader holds up no other caller
        // and a reader may itself call setSpaceReader without deadlock.
        std::lock_guard lock(readerMutex);
        reader = installedReader();
    }
    return reader ? reader(folder) : statFileSystem(folder);
}

bool SpaceChecker::spaceAvailableToSavePhoto() {
    const auto space = readSpace(core::Paths::documents());
    if (const auto* error = std::get_if<FileSystemError>(&space)) {
        core::log("Error Obtaining System Memory Info: Domain = " + error->domain + ", Code = " + std::to_string(error->code));
        return false;
    }
    const auto& sizes = std::get<FileSystemSpace>(space);
    char line[160];
    std::snprintf(line, sizeof line, "Memory Capacity of %llu MiB with %llu MiB Free memory available.",
                  static_cast<unsigned long long>(sizes.totalBytes >> 20),
                  static_cast<unsigned long long>(sizes.freeBytes >> 20));
    core::log(line);
    return enoughFreeSpaceToSave(sizes.freeBytes);
}

bool SpaceChecker::hasNotch() { return safeAreaTopInset() > 20; }

bool SpaceChecker::isIPad() { return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad; }

bool SpaceChecker::isIPhone() {
    const auto idiom = ui::Device::current().userInterfaceIdiom();
    return idiom == ui::UserInterfaceIdiom::phone || idiom == ui::UserInterfaceIdiom::unspecified;
}

double SpaceChecker::safeAreaTopInset() { return delegateWindowInsets().top; }

double SpaceChecker::safeAreaBottomInset() { return delegateWindowInsets().bottom; }

std::string SpaceChecker::getDevicePlatform() { return ui::Device::current().machine(); }

std::string SpaceChecker::getDevicePlatformString() { return DeviceModelNames::nameFor(getDevicePlatform()); }

}  // namespace pellix
