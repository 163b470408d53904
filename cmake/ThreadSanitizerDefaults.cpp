// Linked into every program of a ThreadSanitizer build (PELLIX_TSAN): what the system's libraries
// do that the sanitizer cannot see through, so that what it reports is ours.

// OpenCV hands its loops to TBB, whose own synchronisation is invisible to the sanitizer. On one
// thread, what OpenCV does with our pictures shows on our threads, where a race is ours. Weak:
// some programs do not link OpenCV at all.
namespace cv {
void setNumThreads(int threads) __attribute__((weak));
}

namespace {
const bool openCvOnTheCallingThread = [] {
    if (cv::setNumThreads) cv::setNumThreads(1);
    return true;
}();
}  // namespace

extern "C" const char* __tsan_default_suppressions() {
    return "race:libtbb.so\n"       // TBB's bookkeeping of its own threads
           "race:libopencv_imgcodecs.so\n"  // its encoders' shared state, synchronised where the sanitizer cannot see
           "race:libavcodec.so\n"   // FFmpeg's frame threads hand frames over by its own atomics
           "race:libavutil.so\n"
           "deadlock:libgdal.so\n";  // GDAL takes its two mutexes in either order, by design
}
