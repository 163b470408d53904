#pragma once
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace pellix::test {

// Holds the file's lock as another program does (`flock FILE sleep ...`) until `release`: a lock
// taken through an open file of its own keeps out every other open file, this process's too.
// Should the code under test wait for the lock on the thread that was to release it, the test
// would hang: a failsafe lets go after a minute instead, and `releasedByFailsafe` says so.
class HeldFileLock {
public:
    explicit HeldFileLock(const std::filesystem::path& file)
        : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)),
          held_(fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0),
          failsafe_([this] {
              std::unique_lock lock(mutex_);
              if (!released_.wait_for(lock, std::chrono::minutes(1), [this] { return !held_; }))
                  releasedByFailsafe_ = true;
              letGo(lock);
          }) {}
    ~HeldFileLock() {
        release();
        failsafe_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    HeldFileLock(const HeldFileLock&) = delete;
    HeldFileLock& operator=(const HeldFileLock&) = delete;

    bool held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    void release() {
        std::unique_lock lock(mutex_);
        letGo(lock);
        released_.notify_all();
    }
    bool releasedByFailsafe() const {
        std::lock_guard lock(mutex_);
        return releasedByFailsafe_;
    }

private:
    void letGo(std::unique_lock<std::mutex>&) {
        if (held_) ::flock(fd_, LOCK_UN);
        held_ = false;
    }

    const int fd_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_;
    bool releasedByFailsafe_ = false;
    std::thread failsafe_;
};

}  // namespace pellix::test
