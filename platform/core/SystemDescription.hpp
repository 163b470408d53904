#pragma once
#include <string>
#include <string_view>

namespace pellix::core {

// How this machine and its system name themselves to people (the support mail tells support).
struct SystemDescription {
    // The system's PRETTY_NAME from os-release, else its NAME and VERSION, else the kernel's name
    // and release ("Linux 6.1.0").
    static std::string systemName();
    // The maker and product the firmware gives (DMI), else the device tree's model (boards without
    // a PC firmware), else the processor's architecture.
    static std::string machineModel();

    // The same from what those files hold: os-release's text and the kernel's name and release;
    // the firmware's maker and product names, the device tree's model and the architecture.
    static std::string systemNameFrom(std::string_view osRelease, const std::string& kernel);
    static std::string machineModelFrom(std::string vendor, std::string product, std::string deviceTreeModel,
                                        const std::string& architecture);
};

}  // namespace pellix::core
