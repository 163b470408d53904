#include "projects/StrayPictureCheck.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Parallel.hpp"
#include "platform/core/Threads.hpp"

namespace pellix {

struct StrayPictureCheck::State {
    // Counts the stops: a check asked for before the last one is over.
    std::atomic<std::uint64_t> stops{0};
};

namespace {
// Those of the projects that pass their check. A project's original is decoded whole, which takes
// as long as the picture is large, and on one core: the projects are checked several at once, on
// threads of their own (this queue's one of them) whose work is background work, so that however
// many and large they are, the window draws and answers as fast as without them.
std::vector<StrayProject> checked(std::vector<StrayProject> found, const std::function<bool()>& stopped) {
    std::vector<char> whole(found.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        core::lowerThisThreadsPriority();
        for (std::size_t n = next++; n < found.size() && !stopped(); n = next++) whole[n] = checkStrayProject(found[n]);
    };
    std::vector<std::thread> helpers;
    const std::size_t threads = std::min<std::size_t>(found.size(), std::size_t(core::workerCount()));
    // Threads the system refuses leave the work to those it gave.
    for (std::size_t n = 1; n < threads; ++n)
        if (auto started = core::startThread(work)) helpers.push_back(std::move(started).value());
    work();
    for (auto& helper : helpers) helper.join();
    std::vector<StrayProject> passed;
    for (std::size_t n = 0; n < found.size(); ++n)
        if (whole[n]) passed.push_back(std::move(found[n]));
    return passed;
}
}  // namespace

StrayPictureCheck::StrayPictureCheck() : state_(std::make_shared<State>()) {}

StrayPictureCheck::~StrayPictureCheck() { stop(); }

void StrayPictureCheck::check(std::vector<StrayProject> found, Checked done) {
    if (found.empty()) return;
    const std::uint64_t asked = state_->stops.load();
    core::DispatchQueue::named(queueLabel)
        .async([state = state_, asked, found = std::move(found), done = std::move(done)]() mutable {
            const auto stopped = [&] { return state->stops.load() != asked; };
            auto whole = checked(std::move(found), stopped);
            if (stopped()) return;
            core::DispatchQueue::main().async([state, asked, whole = std::move(whole), done = std::move(done)] {
                if (state->stops.load() == asked) done(whole);
            });
        });
}

void StrayPictureCheck::stop() { ++state_->stops; }

}  // namespace pellix
