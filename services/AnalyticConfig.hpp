#pragma once
#include <filesystem>
#include <string>

#include "platform/core/Result.hpp"

namespace pellix {

// What kind of build this is and which options file serves it: settings of the build, read from the
// bundle's "AnalyticsBuild.json".
struct AnalyticBuildSettings {
    std::string storeReceiptURL;   // where the store receipt lies; "…/sandboxReceipt" marks a test build
    bool simulatorBuild = false;   // a development build standing in for the simulator
    std::string testOptionsFile;   // options for test and simulator builds (bundle file name)
    std::string storeOptionsFile;  // options for store builds (bundle file name)

    static core::Result<AnalyticBuildSettings> load(const std::filesystem::path& file);
};

// Chooses the analytics configuration of the build and applies it at start-up.
class AnalyticConfig {
public:
    // Configures the analytics and database clients from the build's options file.
    static void configFirebase();
    static bool isTestFlightMode();
    static bool isSimulatorMode();

    // The build's settings, read from the bundle on first use.
    static AnalyticBuildSettings buildSettings();
    // Replaces them for the rest of the run (a packaging step or a test that plays another build).
    static void setBuildSettings(AnalyticBuildSettings settings);

    // The bundle name of the options file this build uses.
    static std::string optionsFileName();
};

}  // namespace pellix
