/*
 * Works out how many CPUs the process may keep busy, and from that a worker count.
 * currentCpuAllowance counts the affinity mask, then hands the texts of two /proc files to
 * cgroupCpuQuota, which matches the process's groups to the mounted cgroup file systems and keeps
 * the smallest quota on the way up to each mount point. The parsing works on given texts and a
 * given reader, so it can run without the real system files. Throughout, an empty optional means
 * that no limit was found, not a limit of zero.
 */
#include "platform/core/CpuAllowance.hpp"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/core/Files.hpp"

namespace pellix::core {
namespace fs = std::filesystem;
namespace {

// Keeps empty pieces: "0::/app" gives "0", "" and "/app", and the empty middle is what marks a v2
// line. The pieces are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    for (auto word : split(text, ' '))
        for (auto piece : split(word, '\n'))
            if (!piece.empty()) found.push_back(piece);
    return found;
}

// The whole text must be a number above zero. "max" and the "-1" of an unlimited v1 group
// therefore give none, which the callers read as no limit.
std::optional<long long> positiveNumber(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

std::optional<double> ratio(std::string_view quota, std::string_view period) {
    const auto q = positiveNumber(quota), p = positiveNumber(period);
    if (!q || !p) return std::nullopt;
    return static_cast<double>(*q) / static_cast<double>(*p);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// Mount points in mountinfo write space, tab, newline and backslash as octal escapes.
std::string unescaped(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash counts as an escape only with three octal digits after it: "/a\040b" becomes
        // "/a b", as octal 040 is 32, the space. Otherwise it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            int code = 0;
            bool octal = true;
            for (std::size_t k = 1; k <= 3; ++k) {
                const char c = field[i + k];
                octal = octal && c >= '0' && c <= '7';
                code = code * 8 + (c - '0');
            }
            if (octal) {
                out += static_cast<char>(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool contains(const std::vector<std::string_view>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// One cgroup file system mounted: v2, or v1 carrying the cpu controller.
struct CgroupMount {
    bool v2;
    std::string root;        // the group shown at the mount point
    fs::path mountPoint;
};

std::vector<CgroupMount> cgroupMounts(std::string_view mountInfo) {
    std::vector<CgroupMount> mounts;
    for (auto line : split(mountInfo, '\n')) {
        const auto fields = words(line);
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        // A varying number of optional fields comes before the "-", so the type and the options
        // are found from the dash, at 1 and 3 places after it. The root and the mount point come
        // earlier, at fixed places.
        if (fields.size() < 6 || dash == fields.end() || fields.end() - dash < 4) continue;
        const std::string_view type = dash[1];
        if (type == "cgroup2")
            mounts.push_back({true, unescaped(fields[3]), unescaped(fields[4])});
        else if (type == "cgroup" && contains(split(dash[3], ','), "cpu"))
            mounts.push_back({false, unescaped(fields[3]), unescaped(fields[4])});
    }
    return mounts;
}

// The folder of `group` under a mount that shows `root`. A group outside the root (another
// cgroup namespace's view) is the mount's own group.
fs::path groupFolder(const CgroupMount& mount, std::string_view group) {
    // A root of "/" is taken as empty, so that every absolute group lies below it. With root
    // "/docker/a", the group "/docker/a/b" leaves "/b" and maps to "b" under the mount point,
    // while "/docker/ab" leaves "b", which has no leading slash and so is not a child.
    const std::string_view root = mount.root == "/" ? std::string_view() : std::string_view(mount.root);
    if (group.substr(0, root.size()) != root) return mount.mountPoint;
    std::string_view relative = group.substr(root.size());
    if (!relative.empty() && relative.front() != '/') return mount.mountPoint;
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    const fs::path rel(relative);
    for (const auto& part : rel)
        if (part == "..") return mount.mountPoint;
    return relative.empty() ? mount.mountPoint : mount.mountPoint / rel;
}

std::optional<double> quotaIn(const fs::path& folder, bool v2, const SystemFileReader& read) {
    if (v2) {
        const auto max = read(folder / "cpu.max");
        return max ? quotaFromCpuMax(*max) : std::nullopt;
    }
    const auto quota = read(folder / "cpu.cfs_quota_us"), period = read(folder / "cpu.cfs_period_us");
    return quota && period ? quotaFromCfs(*quota, *period) : std::nullopt;
}

std::optional<double> tighter(std::optional<double> a, std::optional<double> b) {
    // A missing side must not win the comparison, since it stands for no limit.
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

int affinityCpus() {
    // Masks grow past the fixed set on machines with very many CPUs.
    for (int cpus = CPU_SETSIZE; cpus <= 1 << 16; cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set) break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        const int result = sched_getaffinity(0, size, set);
        const int count = result == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (result == 0) return std::max(1, count);
        // EINVAL says that the mask is too small for this kernel, and the next round doubles it. A
        // larger mask would not cure other errors, so they end the loop and the thread library's
        // count is used, raised to 1 if it is 0.
        if (errno != EINVAL) break;
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

// The setting wins even over a smaller allowance, up to 4096. "0" or "abc" is passed over: then 8
// affinity CPUs with a quota of 2.5 give 3 workers, and a quota of 0.5 gives 1.
int workerCountFor(const CpuAllowance& allowance, const char* threadsSetting) {
    if (threadsSetting)
        if (const auto n = positiveNumber(trimmed(threadsSetting))) return static_cast<int>(std::min(*n, 4096LL));
    int count = std::max(1, allowance.affinityCpus);
    if (allowance.quotaCpus) count = std::min(count, std::max(1, static_cast<int>(std::ceil(*allowance.quotaCpus))));
    return count;
}

std::optional<double> quotaFromCpuMax(std::string_view cpuMax) {
    const auto fields = words(cpuMax);
    if (fields.size() != 2) return std::nullopt;
    // "150000 100000" gives 1.5 CPUs; "max 100000" gives none, because "max" is not a number.
    return ratio(fields[0], fields[1]);
}

std::optional<double> quotaFromCfs(std::string_view quotaUs, std::string_view periodUs) {
    return ratio(trimmed(quotaUs), trimmed(periodUs));
}

std::optional<double> cgroupCpuQuota(std::string_view procSelfCgroup, std::string_view mountInfo,
                                     const SystemFileReader& read) {
    std::optional<std::string_view> v2Group, v1Group;
    for (auto line : split(procSelfCgroup, '\n')) {
        const auto fields = split(line, ':');
        if (fields.size() < 3) continue;
        // The path may hold colons itself: it is everything after the second one.
        const std::string_view group = line.substr(fields[0].size() + fields[1].size() + 2);
        // "0::/app" sets the v2 group and "4:cpu,cpuacct:/app" the v1 group. The controller list
        // is split first, so that "cpuacct" or "cpuset" alone is not taken for "cpu".
        if (fields[0] == "0" && fields[1].empty()) v2Group = group;
        else if (contains(split(fields[1], ','), "cpu")) v1Group = group;
    }
    std::optional<double> quota;
    for (const auto& mount : cgroupMounts(mountInfo)) {
        const auto group = mount.v2 ? v2Group : v1Group;
        if (!group) continue;
        // A parent's limit holds for every group below it.
        for (fs::path folder = groupFolder(mount, *group);; folder = folder.parent_path()) {
            // For the group "/a/b" this reads the limits in a/b, then a, then the mount point
            // itself, where the walk stops. The other two stop conditions keep it from circling at
            // the file system's root, whose parent is itself.
            quota = tighter(quota, quotaIn(folder, mount.v2, read));
            if (folder == mount.mountPoint || !folder.has_relative_path() || folder == folder.parent_path()) break;
        }
    }
    return quota;
}

CpuAllowance currentCpuAllowance() {
    CpuAllowance allowance;
    allowance.affinityCpus = affinityCpus();
    const auto cgroup = readTextFile("/proc/self/cgroup");
    const auto mountInfo = readTextFile("/proc/self/mountinfo");
    // Both texts are needed to find a group's folder; without either one the quota stays empty and
    // the affinity alone decides.
    if (cgroup && mountInfo)
        allowance.quotaCpus = cgroupCpuQuota(*cgroup, *mountInfo, [](const fs::path& p) { return readTextFile(p); });
    return allowance;
}

}  // namespace pellix::core
