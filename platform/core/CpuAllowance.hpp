#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pellix::core {

// The CPUs this process may keep busy, as the system states them: the CPUs of its affinity mask
// (taskset, container cpusets) and the CPU time its control groups grant per period, in CPUs.
struct CpuAllowance {
    int affinityCpus = 1;
    std::optional<double> quotaCpus;  // none when no group limits it
};

// How many threads to keep busy: `threadsSetting` (PELLIX_THREADS) when it is a positive
// number, else the affinity's CPUs, fewer when the quota grants less (a part-CPU counts as one).
int workerCountFor(const CpuAllowance& allowance, const char* threadsSetting);

// A cgroup v2 "cpu.max" ("max 100000" or "<quota> <period>"), in CPUs; none for no limit or
// text that is not a limit.
std::optional<double> quotaFromCpuMax(std::string_view cpuMax);
// A cgroup v1 "cpu.cfs_quota_us" and "cpu.cfs_period_us", in CPUs; none for -1 or bad text.
std::optional<double> quotaFromCfs(std::string_view quotaUs, std::string_view periodUs);

// Reads a file of the system, none when it is missing or unreadable.
using SystemFileReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// The tightest CPU quota on the process's control group and its ancestors, v2 and v1 alike,
// found through "/proc/self/cgroup" and "/proc/self/mountinfo" (their texts given), the limit
// files read through `read`.
std::optional<double> cgroupCpuQuota(std::string_view procSelfCgroup, std::string_view mountInfo,
                                     const SystemFileReader& read);

// This process's allowance, read from the running system.
CpuAllowance currentCpuAllowance();

}  // namespace pellix::core
