#pragma once
#include <functional>
#include <memory>

namespace pellix {

// Joins running downloads: `notify` runs its task on the main queue once no member is running
// (at the next turn of the main queue when none is). A group dropped before then runs nothing.
class DownloadGroup {
public:
    DownloadGroup();
    void enter();
    void leave();
    void notify(std::function<void()> task);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace pellix
