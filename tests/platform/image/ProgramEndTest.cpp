#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <opencv2/core/utils/tls.hpp>

#include "platform/core/DispatchQueue.hpp"
#include "platform/image/DrawContext.hpp"
#include "platform/image/Image.hpp"
#include "tests/support/HeldQueue.hpp"

using namespace pellix;

namespace {

// Waits, as it goes, until the queued work is gone: a process whose work still runs then ends with
// what that work does.
struct WorkAwaited {
    std::future<void> gone;
    ~WorkAwaited() { gone.wait(); }
};

// A picture drawn smaller off the main thread, as a panel's thumbnails are, one after the other:
// each hands the next to the queue, so that one is always queued, and each first reads OpenCV
// thread-local storage, as OpenCV's parallel loops read the library's own.
void drawThumbnailsOneAfterTheOther(core::DispatchQueue& queue, const cv::TLSData<int>& librarysStorage,
                                    const img::ImagePtr& picture, std::shared_ptr<test::TasksGone> held) {
    queue.async([&queue, &librarysStorage, picture, held] {
        ++librarysStorage.getRef();
        img::DrawContext thumbnail({32, 24}, 1, false);
        thumbnail.drawImage(*picture, {{0, 0}, {32, 24}});
        drawThumbnailsOneAfterTheOther(queue, librarysStorage, picture, held);
    });
}

// Exits, as a return from main does, while its queue has OpenCV work queued. OpenCV's own static
// objects (its loops' thread-local storage among them) go with the library, after every exit
// handler of the program: the storage here stands for them, made before the queue so that it goes
// after the exit's end of the queue's work. The wait for that work, made first, goes last.
[[noreturn]] void endWhileOpenCvWorkIsQueued() {
    static WorkAwaited awaited;
    static cv::TLSData<int> librarysStorage;
    auto& queue = core::DispatchQueue::named("test.thumbnails-as-the-program-ends");
    auto held = std::make_shared<test::TasksGone>();
    awaited.gone = held->gone.get_future();
    const cv::Mat pixels(96, 128, CV_8UC4, cv::Scalar(40, 90, 160, 255));
    const auto picture = img::Image::make(img::Bitmap::fromStraight(pixels));
    drawThumbnailsOneAfterTheOther(queue, librarysStorage, picture, std::move(held));
    std::exit(0);
}

}  // namespace

// A program ends while a queue has OpenCV work queued: the work not started is dropped before the
// static objects go, so that none of it meets OpenCV's storage gone ("Can't fetch data from
// terminated TLS container", which aborts the process), and the program ends with its status.
TEST(ProgramEnd, AProgramThatEndsWithOpenCvWorkQueuedEndsWithItsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endWhileOpenCvWorkIsQueued(), ::testing::ExitedWithCode(0), "");
}
