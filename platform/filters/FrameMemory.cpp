#include "platform/filters/FrameMemory.hpp"

#include <sys/mman.h>

#include <iterator>
#include <mutex>
#include <vector>

namespace pellix::filters {
namespace {

// Below this a frame comes from the ordinary heap.
constexpr std::size_t kLargeFrame = std::size_t(2) << 20;
// Memory of large frames kept for the next ones once their frames are gone: a chain's worth of
// whole-picture frames at the editor's largest picture size.
constexpr std::size_t kKeptBytes = std::size_t(100) << 20;

// OpenCV's matrix memory for large frames: anonymous mappings with huge pages advised (first touch
// of fresh memory is paid page by page, and huge pages make that a fraction), and the mappings of
// frames that are gone kept for frames of the same size. Counted and freed by OpenCV's own reference
// counting like any matrix.
class FrameAllocator final : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, std::size_t* step, cv::AccessFlag,
                           cv::UMatUsageFlags) const override {
        std::size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data && step[i] != cv::Mat::AUTO_STEP) total = step[i];
                else step[i] = total;
            }
            total *= std::size_t(sizes[i]);
        }
        void* memory = data ? data : take(total);
        auto* u = new cv::UMatData(this);
        u->data = u->origdata = static_cast<uchar*>(memory);
        u->size = total;
        if (data) u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }

    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

    void deallocate(cv::UMatData* u) const override {
        if (!u) return;
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) give(u->origdata, u->size);
        delete u;
    }

private:
    void* take(std::size_t size) const {
        {
            std::lock_guard lock(mutex_);
            // The last one given back first: its pages are the likeliest to be in the caches.
            for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
                if (it->size == size) {
                    void* memory = it->memory;
                    keptBytes_ -= size;
                    kept_.erase(std::next(it).base());
                    return memory;
                }
        }
        void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) CV_Error(cv::Error::StsNoMem, "no memory for a frame");
        madvise(memory, size, MADV_HUGEPAGE);
        return memory;
    }

    // Kept, making room by letting the longest kept go: sizes change with the picture edited.
    void give(void* memory, std::size_t size) const {
        std::vector<Kept> dropped;
        {
            std::lock_guard lock(mutex_);
            if (size > kKeptBytes) {
                dropped.push_back({memory, size});
            } else {
                while (keptBytes_ + size > kKeptBytes) {
                    dropped.push_back(kept_.front());
                    keptBytes_ -= kept_.front().size;
                    kept_.erase(kept_.begin());
                }
                kept_.push_back({memory, size});
                keptBytes_ += size;
            }
        }
        for (const Kept& k : dropped) munmap(k.memory, k.size);
    }

    struct Kept {
        void* memory;
        std::size_t size;
    };
    mutable std::mutex mutex_;
    mutable std::vector<Kept> kept_;
    mutable std::size_t keptBytes_ = 0;
};

}  // namespace

cv::Mat newFrameMatrix(int rows, int cols) {
    static FrameAllocator* const allocator = new FrameAllocator();  // outlives every frame
    cv::Mat frame;
    if (std::size_t(rows) * std::size_t(cols) * 4 >= kLargeFrame) frame.allocator = allocator;
    frame.create(rows, cols, CV_8UC4);
    return frame;
}

}  // namespace pellix::filters
