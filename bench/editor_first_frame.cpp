// editor_first_frame: `pellix edit` on the group photo to its first frame that shows the photo (the
// photo read as the picker reads it, the window's screen made and drawn with the progress
// indicator over the photo while the faces are still to be found), against decoding the photo
// with OpenCV.
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "app/EditorWindow.hpp"
#include "bench/BenchSupport.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/host/HeadlessHost.hpp"

namespace {
using namespace pellix;

const std::filesystem::path kGroupPhoto = PELLIX_SHARED_TESTDATA "/faces/group-long-hair.jpg";

struct Window {
    host::HeadlessHost host;
    Window() { host.launch(); }

    void firstFrame() {
        const auto photo = EditorWindow::loadPhoto(kGroupPhoto);
        if (!photo) core::fatal("first frame bench: " + photo.error());
        if (!EditorWindow::showPhoto(host.window(), *photo, true).progressShown)
            core::fatal("first frame bench: the progress indicator is not shown");
        // Drawn as the desktop window draws it: a pixel a point (the window is the phone's size).
        sink = host.renderFrame(1.0).row(0)[0];
    }
    static inline volatile int sink = 0;
};

void decodeWithOpenCV() {
    if (cv::imread(kGroupPhoto.string(), cv::IMREAD_COLOR).empty()) core::fatal("first frame bench: cannot decode the photo");
}

const bench::Registrar firstFrame{
    {"editor_first_frame", 2.0, [] { bench::fixture<Window>().firstFrame(); }, decodeWithOpenCV}};

}  // namespace
