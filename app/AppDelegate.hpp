#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/Application.hpp"
#include "projects/HomeLaunchSequence.hpp"

namespace pellix {

class AccessoriesDataFetcher;
class AppOpenAdTrigger;

// What the application was launched with, in order: launch-option keys and their values. On this
// desktop the only one is a URL given on the command line.
using LaunchOptions = std::vector<std::pair<std::string, std::string>>;
inline constexpr const char* launchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";

// The application's delegate: puts the main storyboard's first screen into the window, runs the
// launch sequence in its fixed order, counts and tags the launch, hands opened URLs to the link
// handler, and each time the app opens (its launch, a return from the background) asks for tracking
// authorisation and then tries the app-open ad.
class AppDelegate : public ui::ApplicationDelegate {
public:
    static constexpr const char* launchCountKey = HomeLaunchSequence::launchCountKey;

    // The window is the key window at launch.
    explicit AppDelegate(LaunchOptions options = {});
    ~AppDelegate() override;

    // The storyboards of the whole application: "Main", "AllProjectVC", the launch video's and
    // the editor's.
    static void registerStoryboards();
    // The storyboards the editing screen reaches (the tutorials), for `pellix edit` alone.
    static void registerEditorStoryboards();

    std::shared_ptr<ui::Window> window() const override { return window_; }
    void applicationDidFinishLaunching(ui::Application& application) override;
    // The launch sequence; always true.
    bool didFinishLaunchingWithOptions(const LaunchOptions& options);
    // Counts the launch and tags "App launched" with its number and where it came from.
    static void tagLaunchSource(const LaunchOptions& options);
    void appDidBecomeActive();
    // True when the link handler took the URL; the console says when it did not.
    bool openURL(const std::string& url);

private:
    std::shared_ptr<ui::Window> window_;
    LaunchOptions options_;
    std::unique_ptr<AccessoriesDataFetcher> accessories_;
    std::unique_ptr<AppOpenAdTrigger> appOpening_;
};

}  // namespace pellix
