#pragma once
// Picked pictures read as slowly as a test wants: each read waits until the test lets it go.
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "foundation/MediaPickerPresenter.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/image/PictureFitting.hpp"

namespace pellix::test {

// Replaces how the picker reads a picked picture while alive: each read waits for `letOneGo`
// before it reads the file as the picker does. A read on the main thread would stop the window
// (and the test with it): it waits for nothing and is counted instead.
class GatedPictureReader {
public:
    GatedPictureReader() {
        MediaPickerPresenter::setPictureReader([this](const std::filesystem::path& file, double side) {
            {
                std::unique_lock lock(mutex_);
                ++inside_;
                if (core::isMainThread()) {
                    ++onMainThread_;
                } else {
                    ++held_;
                    changed_.notify_all();
                    changed_.wait(lock, [&] { return allowed_ > 0; });
                    --allowed_;
                    --held_;
                }
            }
            auto picture = img::loadFitting(file, side);
            std::lock_guard lock(mutex_);
            ++finished_;
            --inside_;
            changed_.notify_all();
            return picture;
        });
    }
    // Lets every read go and waits until none is left inside.
    ~GatedPictureReader() {
        MediaPickerPresenter::setPictureReader(nullptr);
        std::unique_lock lock(mutex_);
        allowed_ += held_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return inside_ == 0; });
    }
    GatedPictureReader(const GatedPictureReader&) = delete;
    GatedPictureReader& operator=(const GatedPictureReader&) = delete;

    // Reads waiting to be let go.
    int held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    // Reads done, let go or not.
    int finished() const {
        std::lock_guard lock(mutex_);
        return finished_;
    }
    int readsOnTheMainThread() const {
        std::lock_guard lock(mutex_);
        return onMainThread_;
    }
    void letOneGo() {
        std::lock_guard lock(mutex_);
        ++allowed_;
        changed_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int inside_ = 0, held_ = 0, allowed_ = 0, finished_ = 0, onMainThread_ = 0;
};

}  // namespace pellix::test
