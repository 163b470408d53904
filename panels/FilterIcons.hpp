#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "content/LookupThumbnail.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// Makes the filter panel's icons (the photo's thumbnail through each filter's lookup) off the main
// queue. Requests that wait are taken together and spread over the cores; each answer comes back
// on the main queue. A thumbnail is prepared once for all the lookups it meets.
class FilterIcons {
public:
    struct Request {
        img::ImagePtr thumbnail;
        img::ImagePtr lookup;
    };
    // The icon, or none when the lookup is not a lookup picture.
    using Completion = std::function<void(img::ImagePtr icon)>;
    using Prepared = std::shared_ptr<const PreparedThumbnail>;

    static FilterIcons& shared();

    void make(Request request, Completion completion);
    // The icons of many requests at once, on the calling thread and the cores' workers. `kept` is
    // the thumbnail prepared last, used again when it is one of the requests' and replaced by the
    // last one prepared here.
    static std::vector<img::ImagePtr> render(const std::vector<Request>& requests, Prepared* kept = nullptr);

private:
    void drain();

    std::mutex mutex_;
    std::vector<std::pair<Request, Completion>> waiting_;
    bool draining_ = false;
    Prepared prepared_;  // used by the draining queue alone
};

}  // namespace pellix
