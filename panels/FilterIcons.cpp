#include "panels/FilterIcons.hpp"

#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Parallel.hpp"

namespace pellix {

FilterIcons& FilterIcons::shared() {
    static FilterIcons* icons = new FilterIcons;  // its queue's work may run until the process ends
    return *icons;
}

std::vector<img::ImagePtr> FilterIcons::render(const std::vector<Request>& requests, Prepared* kept) {
    std::vector<Prepared> prepared(requests.size());
    Prepared last = kept ? *kept : nullptr;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (!last || last->picture() != requests[i].thumbnail)
            last = std::make_shared<const PreparedThumbnail>(requests[i].thumbnail);
        prepared[i] = last;
    }
    if (kept) *kept = last;
    std::vector<img::ImagePtr> icons(requests.size());
    // One icon is a few thousand pixels: each is made whole by one core. Each lookup is a fresh
    // megabyte the cache has not seen: the parts the next icon reads are fetched while one is made.
    core::parallelFor(0, static_cast<int>(requests.size()), 1, [&](int begin, int end) {
        prepared[begin]->fetch(requests[begin].lookup);
        for (int i = begin; i < end; ++i) {
            const bool nextShares = i + 1 < end && prepared[i + 1] == prepared[i];
            icons[i] = prepared[i]->through(requests[i].lookup, nextShares ? requests[i + 1].lookup : nullptr);
        }
    });
    return icons;
}

void FilterIcons::make(Request request, Completion completion) {
    {
        std::lock_guard lock(mutex_);
        waiting_.emplace_back(std::move(request), std::move(completion));
        if (draining_) return;
        draining_ = true;
    }
    core::DispatchQueue::named("pellix.panels.filter-icons").async([this] { drain(); });
}

void FilterIcons::drain() {
    for (;;) {
        std::vector<std::pair<Request, Completion>> batch;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty()) {
                draining_ = false;
                return;
            }
            batch.swap(waiting_);
        }
        std::vector<Request> requests;
        for (const auto& entry : batch) requests.push_back(entry.first);
        auto icons = render(requests, &prepared_);
        for (std::size_t i = 0; i < batch.size(); ++i)
            core::DispatchQueue::main().async(
                [completion = std::move(batch[i].second), icon = std::move(icons[i])] { completion(icon); });
    }
}

}  // namespace pellix
