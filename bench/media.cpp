// Picking a photo and showing a movie frame. pick_photo: a 4032 × 3024 JPEG (the real portrait,
// enlarged) read as a picked photo is (decoded, turned upright, fitted to 2048) against OpenCV
// reading the same file. video_frame: one frame of a looping 720p clip decoded and drawn by the
// compositor into a 1280 × 720 player view, against copying the frame's bytes.
#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/BenchSupport.hpp"
#include "bench/ByteCopy.hpp"
#include "bench/ScratchRoot.hpp"
#include "foundation/ImageHelpers.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/image/PictureFitting.hpp"
#include "platform/media/PlayerLayer.hpp"
#include "platform/ui/Compositor.hpp"
#include "platform/ui/View.hpp"

namespace {
using namespace pellix;
namespace fs = std::filesystem;

const fs::path& photoFile() {
    // The JPEG is made on the first call and reused, so both sides of the comparison read the same
    // file.
    static const fs::path file = [] {
        auto portrait = img::Image::load(PELLIX_SOURCE_DIR "/tests/data/portrait.png");
        if (!portrait) core::fatal(portrait.error());
        cv::Mat large;
        cv::resize((*portrait)->uprightBitmap().mat(), large, {4032, 3024}, 0, 0, cv::INTER_CUBIC);
        const auto jpeg = img::Image::make(img::Bitmap(large))->encodeJPEG(0.9);
        if (!jpeg) core::fatal(jpeg.error());
        // Static, because the path returned from this lambda is used long after the lambda has
        // ended, and its folder has to last as long.
        static const bench::ScratchRoot root{"pellix-bench-media"};
        const fs::path path = root.folder() / "photo-4032x3024.jpg";
        // The stream is a temporary, closed at the end of this statement, so the file is flushed
        // before its path is handed out.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
        return path;
    }();
    return file;
}

void pickPhoto() {
    auto picked = img::loadFitting(photoFile(), img::kPickedPictureLongestSide);
    if (!picked) core::fatal(picked.error());
    auto upright = upOrientationImage(picked.value());
    // The width checks fitting and orientation together: 4032 × 3024 scaled to a longest side of
    // 2048 gives 2048 × 1536, while a picture left on its side would be 1536 wide and fail.
    if (!upright || upright->size().width != 2048) core::fatal("the picked photo is not fitted");
}

void readWithOpenCV() {
    // imread reports failure by an empty matrix, not an exception, so without this check a missing
    // file would pass as a very fast read.
    if (cv::imread(photoFile().string()).empty()) core::fatal("OpenCV read nothing");
}

struct Movie {
    Movie() {
        const auto file = core::Bundle::path("landingLoopVideo.mp4");
        if (!file) core::fatal("no landingLoopVideo.mp4: build the clips first");
        auto asset = media::VideoAsset::open(*file);
        if (!asset) core::fatal(asset.error());
        player = std::make_shared<media::Player>(std::make_shared<media::PlayerItem>(asset.value()));
        // The loop turns back 0.07 s before the clip's end: a 10 s clip would play from 0 to 9.93
        // s.
        player->setLoopRange(media::TimeRange{0, asset.value()->duration() - 0.07});
        layer = std::make_shared<media::PlayerLayer>();
        view = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {1280, 720}}, layer);
        layer->setPlayer(player);
        layer->setVideoGravity(ui::ContentsGravity::resizeAspectFill);
        player->play();
    }
    // Declared first, so the manual clock is in place before the constructor body makes the
    // player, and is destroyed after the player, layer and view.
    core::ScopedManualClock clock;
    std::shared_ptr<media::Player> player;
    std::shared_ptr<media::PlayerLayer> layer;
    std::shared_ptr<ui::View> view;
};

Movie& movie() {
    static Movie m;
    return m;
}

void showNextFrame() {
    auto& m = movie();
    // Moves time on by exactly one frame of the clip, 0.04 s at 25 frames per second, so the pace
    // does not depend on how long a run takes.
    m.clock.clock().advance(1.0 / m.player->currentItem()->asset()->frameRate());
    m.layer->setNeedsDisplay();
    // A render that reports nothing drawn is fatal, so that an idle pass is not timed as a frame.
    if (!ui::Compositor::render(*m.view, 1, true)) core::fatal("nothing drawn");
}

bench::Registrar pick{{"pick_photo", 1.5, pickPhoto, readWithOpenCV}};
// The reference copies 1280 × 720 pixels of 4 bytes, 3,686,400 bytes, matching the view at scale
// 1.
bench::Registrar frame{{"video_frame", 20.0, showNextFrame, bench::copying(std::size_t(1280) * 720 * 4)}};

}  // namespace
