/*
 * Checks the order of life-cycle notifications and the nesting of ignored interaction on the
 * shared application object. That object outlives each test, so a test first brings it into a
 * known state or leaves it balanced.
 */
#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/Application.hpp"

using namespace pellix;
using namespace pellix::ui;

namespace {

// Every life-cycle notification, in order, while alive.
class LifeCycleLog {
public:
    LifeCycleLog() {
        for (const char* name : {applicationDidBecomeActiveNotification, applicationWillResignActiveNotification,
                                 applicationDidEnterBackgroundNotification, applicationWillEnterForegroundNotification,
                                 applicationWillTerminateNotification})
            tokens_.push_back(core::NotificationCenter::defaultCenter().addObserver(
                name, [this](const core::Notification& n) { seen.push_back(n.name); }));
    }
    std::vector<std::string> seen;

private:
    // The callbacks capture this object, so their registrations must not outlive it. Being
    // declared last, the tokens are released before the list the callbacks write to.
    std::vector<std::shared_ptr<core::ObserverToken>> tokens_;
};

}  // namespace

TEST(Application, StepsThroughTheStatesItNeedsOnTheWay) {
    Application& app = Application::shared();
    // The state may be left over from elsewhere. It is settled before the log exists, so these
    // steps are not recorded.
    app.becomeActive();
    LifeCycleLog log;
    app.becomeActive();
    EXPECT_TRUE(log.seen.empty()) << "already active";
    app.enterBackground();
    EXPECT_EQ(app.state(), ApplicationState::background);
    // From the background it must first enter the foreground, and terminating while active must
    // first resign, so three direct requests give six notifications.
    app.becomeActive();
    app.terminate();
    EXPECT_EQ(log.seen, (std::vector<std::string>{applicationWillResignActiveNotification,
                                                  applicationDidEnterBackgroundNotification,
                                                  applicationWillEnterForegroundNotification,
                                                  applicationDidBecomeActiveNotification,
                                                  applicationWillResignActiveNotification,
                                                  applicationWillTerminateNotification}));
}

TEST(Application, IgnoringInteractionNests) {
    Application& app = Application::shared();
    app.beginIgnoringInteractionEvents();
    app.beginIgnoringInteractionEvents();
    app.endIgnoringInteractionEvents();
    EXPECT_TRUE(app.isIgnoringInteractionEvents());
    app.endIgnoringInteractionEvents();
    // One end more than there were begins; the surplus call must leave interaction on.
    app.endIgnoringInteractionEvents();
    EXPECT_FALSE(app.isIgnoringInteractionEvents());
}
