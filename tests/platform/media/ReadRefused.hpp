#pragma once
// Runs a check as a user whom a folder without permissions refuses: root reads any folder, so
// while the check runs this thread gives up that power.
#include <sys/syscall.h>
#include <unistd.h>
#include <linux/capability.h>

namespace pellix::test {

template <class Check>
auto withoutPowerToReadAnyFolder(Check check) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2]{};
    const bool root = ::geteuid() == 0 && ::syscall(SYS_capget, &header, caps) == 0;
    const unsigned powers = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    const unsigned saved = caps[0].effective;
    if (root) {
        caps[0].effective &= ~powers;
        ::syscall(SYS_capset, &header, caps);
    }
    auto result = check();
    if (root) {
        caps[0].effective = saved;
        ::syscall(SYS_capset, &header, caps);
    }
    return result;
}

}  // namespace pellix::test
