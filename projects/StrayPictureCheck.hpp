#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "projects/StrayPictures.hpp"

namespace pellix {

// Checks the projects a start found only as pictures (`checkStrayProject`) off the main thread,
// several at once as background work, so that the window draws and answers meanwhile however many
// and large their pictures are, and hands those that pass to the main queue. A stopped check hands
// nothing over and checks no further project; the pictures in hand are finished off the main
// thread (each written whole or not at all), so stopping never waits, and a check cut short is
// done again at a later start. Asked from the main thread.
class StrayPictureCheck {
public:
    // The serial queue the checks run on, one after the other.
    static constexpr const char* queueLabel = "pellix.projects.stray-pictures";
    using Checked = std::function<void(std::vector<StrayProject> passed)>;

    StrayPictureCheck();
    ~StrayPictureCheck();
    StrayPictureCheck(const StrayPictureCheck&) = delete;
    StrayPictureCheck& operator=(const StrayPictureCheck&) = delete;

    // Checks the projects; `done` runs on the main queue with those that pass, unless the check
    // was stopped by then.
    void check(std::vector<StrayProject> found, Checked done);
    // No check asked for so far hands anything over from now on.
    void stop();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace pellix
