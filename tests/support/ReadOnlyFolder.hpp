#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>

namespace pellix::test {

// Makes a folder read-only (mode 0555) for the scope, as a user may find their Documents folder.
// Root writes through any mode, so when the tests run as root the calling thread also gives up
// its power to override file permissions for the scope; other threads keep theirs.
class ScopedReadOnlyFolder {
public:
    explicit ScopedReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        saved_ = std::filesystem::status(folder_).permissions();
        std::filesystem::permissions(folder_, std::filesystem::perms(0555));
        if (::geteuid() == 0 && ::syscall(SYS_capget, &header_, capabilities_) == 0) {
            overrides_ = capabilities_[0].effective & kOverrides;
            capabilities_[0].effective &= ~kOverrides;
            ::syscall(SYS_capset, &header_, capabilities_);
        }
    }
    ~ScopedReadOnlyFolder() {
        if (overrides_) {
            capabilities_[0].effective |= overrides_;
            ::syscall(SYS_capset, &header_, capabilities_);
        }
        std::filesystem::permissions(folder_, saved_);
    }
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder&) = delete;
    ScopedReadOnlyFolder& operator=(const ScopedReadOnlyFolder&) = delete;

private:
    static constexpr unsigned kOverrides = 1u << CAP_DAC_OVERRIDE;
    std::filesystem::path folder_;
    std::filesystem::perms saved_{};
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities_[2]{};
    unsigned overrides_ = 0;
};

}  // namespace pellix::test
