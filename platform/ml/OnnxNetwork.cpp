/*
 * Loads an ONNX file and lets several threads run it by giving each run a copy of the network to
 * itself. run takes a copy, feeds it, clones the output and gives the copy back. The mutex guards
 * the list of copies, their busy flags and the copying state, and is not held while a network runs
 * or a further copy loads.
 */
#include "platform/ml/OnnxNetwork.hpp"

namespace pellix::ml {

namespace {

core::Result<cv::dnn::Net> readNetwork(const std::filesystem::path& file) {
    try {
        cv::dnn::Net net = cv::dnn::readNetFromONNX(file.string());
        if (net.empty()) return core::Error{"model file holds no network: " + file.string()};
        return net;
    } catch (const std::exception& e) {
        return core::Error{"model file unreadable: " + file.string() + ": " + e.what()};
    }
}

}  // namespace

core::Result<std::unique_ptr<OnnxNetwork>> OnnxNetwork::load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return core::Error{"model file not found: " + file.string()};
    auto net = readNetwork(file);
    if (!net) return core::Error{net.error()};
    return std::unique_ptr<OnnxNetwork>(new OnnxNetwork(file, std::move(net).value()));
}

OnnxNetwork::OnnxNetwork(std::filesystem::path file, cv::dnn::Net net) : file_(std::move(file)) {
    copies_.push_back(std::make_unique<Copy>(Copy{std::move(net)}));
}

OnnxNetwork::Copy& OnnxNetwork::take() const {
    std::unique_lock lock(mutex_);
    for (;;) {
        for (const auto& copy : copies_)
            if (!copy->busy) {
                copy->busy = true;
                // The reference outlives the lock because copies_ holds pointers: the list may
                // grow without moving a Copy.
                return *copy;
            }
        if (!copying_ && copies_.size() < mostCopies_) {
            // Reserves the right to add a copy while the lock is released for the slow read.
            // Without it, two callers that both see one copy of two could each add one and exceed
            // the limit.
            copying_ = true;
            lock.unlock();
            auto net = readNetwork(file_);
            lock.lock();
            copying_ = false;
            if (net) {
                // Added as busy, so no other caller can take it before this one returns.
                copies_.push_back(std::make_unique<Copy>(Copy{std::move(net).value(), true}));
                return *copies_.back();
            }
            // The file that loaded once no longer does: the copies made so far serve.
            mostCopies_ = copies_.size();
            // If the second copy fails to load, the limit drops from 2 to 1 and nobody tries
            // again. The loop starts over because a copy may have been freed while the lock was
            // released.
            freed_.notify_all();
            continue;
        }
        // Waking proves nothing by itself; the loop looks again for a free copy.
        freed_.wait(lock);
    }
}

void OnnxNetwork::giveBack(Copy& copy) const {
    {
        std::lock_guard lock(mutex_);
        copy.busy = false;
    }
    // One freed copy can serve only one waiter, so one is woken.
    freed_.notify_one();
}

core::Result<cv::Mat> OnnxNetwork::run(const cv::Mat& blob, const std::string& inputName,
                                       const std::string& outputName) const {
    Copy& copy = take();
    core::Result<cv::Mat> out = core::Error{"network run failed"};
    try {
        copy.net.setInput(blob, inputName);
        // Copied: the network's output lives in buffers that the next run reuses.
        out = (outputName.empty() ? copy.net.forward() : copy.net.forward(outputName)).clone();
    } catch (const std::exception& e) {
        out = core::Error{std::string("network run failed: ") + e.what()};
    }
    // Reached after a failed run too, since the error was caught above: a copy left busy would be
    // lost to later runs.
    giveBack(copy);
    return out;
}

}  // namespace pellix::ml
