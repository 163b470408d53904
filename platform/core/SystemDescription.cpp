/*
 * Builds readable names for the system and the machine. systemName and machineModel gather raw
 * text from system files and uname, then hand it to systemNameFrom and machineModelFrom, which
 * choose among the sources without touching the system themselves. An empty string means that a
 * source has nothing to offer, and the choice then falls to the next one.
 */
#include "platform/core/SystemDescription.hpp"

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/core/Files.hpp"

namespace pellix::core {

namespace system_description {

// Without blanks, line ends and the NULs a device-tree string ends with at either end.
std::string trimmed(std::string_view text) {
    // isspace is undefined for negative values, which bytes of UTF-8 text are where char is
    // signed; hence the cast.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\0'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// What boards whose maker filled in nothing say in place of a name.
std::string named(std::string value) {
    static constexpr std::array placeholders{"To be filled by O.E.M.", "System manufacturer", "System Product Name",
                                             "Default string", "Not Applicable", "None", "Unknown"};
    // Trimmed before comparing, so a line end after the text cannot hide a placeholder. The empty
    // answer sends the caller on to its next source.
    value = trimmed(value);
    for (const char* placeholder : placeholders)
        if (sameLetters(value, placeholder)) return {};
    return value;
}

// KEY's value in os-release's text (shell-like assignments; the last one counts), its quotes taken
// off and backslash escapes undone.
std::string osReleaseValue(std::string_view text, std::string_view key) {
    std::string found;
    for (std::size_t start = 0; start < text.size();) {
        // On a last line without a line end, find gives npos and min turns that into the text's
        // size; start then lies past the end and the loop stops.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // The '=' must follow the key directly: asking for VERSION passes over VERSION_ID=12,
        // where '_' comes next. The size check keeps that look inside the line.
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') continue;
        std::string_view raw = line.substr(key.size() + 1);
        while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back()))) raw.remove_suffix(1);
        char quote = 0;
        // Blanks at the end are gone by now, so a closing quote is the last character.
        if (!raw.empty() && (raw.front() == '"' || raw.front() == '\'')) {
            quote = raw.front();
            raw.remove_prefix(1);
            if (!raw.empty() && raw.back() == quote) raw.remove_suffix(1);
        }
        found.clear();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // The backslash is dropped and the character after it kept as it is, so a\$b becomes
            // a$b. Inside single quotes a backslash stands for itself, as in a shell, and one at
            // the very end has nothing to escape and is kept.
            if (raw[i] == '\\' && quote != '\'' && i + 1 < raw.size()) ++i;
            found += raw[i];
        }
    }
    return trimmed(found);
}

std::string fileText(const char* path) { return readTextFile(path).value_or(""); }

}  // namespace system_description

namespace sd = system_description;

std::string SystemDescription::systemNameFrom(std::string_view osRelease, const std::string& kernel) {
    if (std::string pretty = sd::osReleaseValue(osRelease, "PRETTY_NAME"); !pretty.empty()) return pretty;
    const std::string name = sd::osReleaseValue(osRelease, "NAME"), version = sd::osReleaseValue(osRelease, "VERSION");
    // A VERSION without a NAME is passed over in favour of the kernel's name.
    if (!name.empty()) return version.empty() ? name : name + " " + version;
    return sd::trimmed(kernel);
}

std::string SystemDescription::machineModelFrom(std::string vendor, std::string product, std::string deviceTreeModel,
                                                const std::string& architecture) {
    vendor = sd::named(std::move(vendor));
    product = sd::named(std::move(product));
    if (!product.empty()) {
        // Many makers repeat their name in the product's ("LENOVO" and "LENOVO ThinkPad ...").
        const bool namesMaker = !vendor.empty() && product.size() >= vendor.size() &&
                                sd::sameLetters(std::string_view(product).substr(0, vendor.size()), vendor) &&
                                (product.size() == vendor.size() || product[vendor.size()] == ' ');
        // The maker must be a whole word of the product to be left out: "ABC" with "ABC 5" gives
        // "ABC 5", but with "ABCD 5" it gives "ABC ABCD 5".
        return vendor.empty() || namesMaker ? product : vendor + " " + product;
    }
    if (std::string model = sd::named(std::move(deviceTreeModel)); !model.empty()) return model;
    // A maker alone ranks below the device tree's model, which names the board itself.
    if (!vendor.empty()) return vendor;
    return sd::trimmed(architecture);
}

std::string SystemDescription::systemName() {
    std::string osRelease = sd::fileText("/etc/os-release");
    // The copy under /etc takes precedence; the one under /usr/lib serves when that gives no text.
    if (osRelease.empty()) osRelease = sd::fileText("/usr/lib/os-release");
    utsname kernel{};
    const bool known = ::uname(&kernel) == 0;
    return systemNameFrom(osRelease, known ? std::string(kernel.sysname) + " " + kernel.release : "Linux");
}

std::string SystemDescription::machineModel() {
    utsname kernel{};
    const bool known = ::uname(&kernel) == 0;
    // If uname fails and no file gives a usable name, the answer is empty.
    return machineModelFrom(sd::fileText("/sys/class/dmi/id/sys_vendor"), sd::fileText("/sys/class/dmi/id/product_name"),
                            sd::fileText("/proc/device-tree/model"), known ? kernel.machine : "");
}

}  // namespace pellix::core
