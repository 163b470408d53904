#pragma once
#include <functional>
#include <mutex>
#include <vector>

#include "platform/image/Image.hpp"

namespace pellix {

// Makes the filter panel's icons (the photo's thumbnail through each filter's lookup) off the main
// queue. Requests that wait are taken together and spread over the cores; each answer comes back
// on the main queue.
class FilterIcons {
public:
    struct Request {
        img::ImagePtr thumbnail;
        img::ImagePtr lookup;
    };
    // The icon, or none when the lookup is not a lookup picture.
    using Completion = std::function<void(img::ImagePtr icon)>;

    static FilterIcons& shared();

    void make(Request request, Completion completion);
    // The icons of many requests at once, on the calling thread and the cores' workers.
    static std::vector<img::ImagePtr> render(const std::vector<Request>& requests);

private:
    void drain();

    std::mutex mutex_;
    std::vector<std::pair<Request, Completion>> waiting_;
    bool draining_ = false;
};

}  // namespace pellix
