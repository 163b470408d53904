// Writes the app's short movie clips: the launch clips (a main clip and a loop, for phones and
// for pads, and the main clip's first frame), the landing loop with its still picture, the
// remote tutorials' clips in the content server's tree, and the built-in tutorials' archives ("TutorialVideos/TutorialVideoNN.zip", each
// holding "TutorialVideoNN.mov") with their thumbnails. Every frame is drawn here: gradients, moving discs and a title.
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/image/Image.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/TextLayout.hpp"

namespace {
using namespace pellix;
namespace fs = std::filesystem;

struct ClipLook {
    ui::Color from, to;  // the background's colours
    std::string title;
};

struct Clip {
    std::string file;  // relative to the output folder
    int width, height;
    double seconds;
    ClipLook look;
};

constexpr double framesPerSecond = 24;

ui::Color mix(const ui::Color& a, const ui::Color& b, double t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t, 1};
}

// One frame at a fraction of the clip: the gradient turns, three discs circle the middle, the
// title stays. The last frame leads back into the first, so loops run smoothly.
img::Bitmap drawFrame(const Clip& clip, double phase) {
    img::Bitmap pixels(clip.width, clip.height);
    auto context = ui::GraphicsContext::forBitmap(pixels, 1);
    const core::Rect2D all{{0, 0}, {double(clip.width), double(clip.height)}};
    const double angle = 2 * std::numbers::pi * phase;
    const double wave = 0.5 + 0.5 * std::sin(angle);
    context.fillLinearGradient(all, 0, {mix(clip.look.from, clip.look.to, wave), mix(clip.look.to, clip.look.from, wave)},
                               {}, {0, 0}, {all.width() * (0.5 + 0.5 * std::cos(angle)), all.height()});
    const double side = std::min(all.width(), all.height());
    for (int i = 0; i < 3; ++i) {
        const double a = angle + i * 2 * std::numbers::pi / 3;
        const double r = side * (0.10 + 0.03 * i);
        const core::Point2D c{all.midX() + std::cos(a) * side * 0.28, all.midY() + std::sin(a) * side * 0.28};
        context.fillEllipse({{c.x - r, c.y - r}, {2 * r, 2 * r}}, ui::Color::white().withAlpha(0.25 + 0.15 * i));
    }
    const auto font = ui::Font::named("Quicksand-Bold", side * 0.11).value_or(ui::Font::boldSystemFont(side * 0.11));
    const ui::TextLayout title(clip.look.title, font, all.width() * 0.9, 2);
    const core::Size2D size = title.size();
    context.drawText(title, {{all.midX() - all.width() * 0.45, all.midY() - size.height / 2}, {all.width() * 0.9, size.height}},
                     ui::TextAlignment::center, ui::Color::white());
    return pixels;
}

bool writeClip(const fs::path& folder, const Clip& clip) {
    const fs::path file = folder / clip.file;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    cv::VideoWriter writer;
    // H.264 where the encoder is there, else MPEG-4 part 2: both play wherever the app's decoder runs.
    for (const char* codec : {"avc1", "mp4v"}) {
        const int fourcc = cv::VideoWriter::fourcc(codec[0], codec[1], codec[2], codec[3]);
        if (writer.open(file.string(), cv::CAP_FFMPEG, fourcc, framesPerSecond, {clip.width, clip.height})) break;
    }
    if (!writer.isOpened()) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    const int frames = static_cast<int>(std::lround(clip.seconds * framesPerSecond));
    cv::Mat bgr;
    for (int i = 0; i < frames; ++i) {
        const img::Bitmap frame = drawFrame(clip, double(i) / frames);
        cv::cvtColor(frame.toStraightBGRA(), bgr, cv::COLOR_BGRA2BGR);
        writer.write(bgr);
    }
    writer.release();
    return fs::file_size(file, ec) > 0 && !ec;
}

bool writeStill(const fs::path& folder, const Clip& clip, const std::string& name) {
    const auto picture = img::Image::make(drawFrame(clip, 0));
    const auto jpeg = picture->encodeJPEG(0.85);
    if (!jpeg) return false;
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(jpeg.value().data()), static_cast<std::streamsize>(jpeg.value().size()));
    return static_cast<bool>(out);
}

// An archive holding one file under its own name.
bool writeArchive(const fs::path& archive, const fs::path& member) {
    std::ifstream in(member, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    zip_fileinfo info{};
    bool ok = zipOpenNewFileInZip(zip, member.filename().c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <resources folder> <content server folder>\n", argv[0]);
        return 2;
    }
    const fs::path resources(argv[1]), content(argv[2]);
    const ClipLook launch{{0.91, 0.25, 0.48, 1}, {0.40, 0.25, 0.75, 1}, "Pellix"};
    const ClipLook landing{{0.98, 0.55, 0.45, 1}, {0.91, 0.25, 0.48, 1}, "Edit a photo"};
    const std::vector<Clip> bundle = {
        {"splash_video_main.mp4", 360, 780, 2.0, launch},
        {"splash_video_main_ipad.mp4", 540, 720, 2.0, launch},
        {"splash_video_loop.mp4", 360, 780, 3.0, launch},
        {"splash_video_loop_ipad.mp4", 540, 720, 3.0, launch},
        {"landingLoopVideo.mp4", 1280, 720, 4.0, landing},
    };
    for (const auto& clip : bundle)
        if (!writeClip(resources, clip)) return 1;
    if (!writeStill(resources, bundle.back(), "landingLoopVideo.jpg")) return 1;
    // The launch screen shows the main clip's first frame until the clip plays.
    if (!writeStill(resources, bundle.front(), "splash_video_first_frame.jpg")) return 1;

    // The remote tutorial list names these clips.
    const std::vector<Clip> remote = {
        {"Tutorials/lips.mp4", 480, 480, 2.0, {{1.0, 0.46, 0.55, 1}, {1.0, 0.49, 0.70, 1}, "Lips"}},
        {"Tutorials/eyes.mp4", 480, 480, 2.0, {{0.40, 0.49, 0.92, 1}, {0.46, 0.29, 0.64, 1}, "Eyes"}},
        {"Tutorials/accessories.mp4", 480, 480, 2.0, {{0.97, 0.59, 0.12, 1}, {1.0, 0.82, 0.0, 1}, "Accessories"}},
    };
    for (const auto& clip : remote)
        if (!writeClip(content, clip)) return 1;

    // The eleven built-in tutorials, each an archive on the content server, and their first
    // frames as the bundle's thumbnails. Numbered as their archives are.
    const std::pair<const char*, const char*> tutorials[] = {
        {"Smooth", "smooth"}, {"Whiten", "whiten"}, {"Heal", "heal"},   {"Reshape", "reshape"},
        {"Lens Blur", "lens_blur"}, {"Adjust", "adjust"}, {"Face", "face"}, {"Eyes", "eyes"},
        {"Nose", "nose"},     {"Lips", "lips"},     {"Accessories", "accessories"}};
    for (int n = 1; n <= 11; ++n) {
        char id[32];
        std::snprintf(id, sizeof id, "TutorialVideo%02d", n);
        const auto& [title, slug] = tutorials[n - 1];
        const Clip clip{std::string("TutorialVideos/") + id + ".mov", 360, 640, 2.0,
                        {{0.25, 0.3 + n * 0.05, 0.7, 1}, {0.91, 0.25, 0.48, 1}, title}};
        if (!writeClip(content, clip) || !writeStill(resources, clip, std::string(slug) + "_thumb.jpg")) return 1;
        const fs::path movie = content / clip.file;
        const bool archived = writeArchive(content / "TutorialVideos" / (std::string(id) + ".zip"), movie);
        std::error_code ec;
        fs::remove(movie, ec);
        if (!archived) {
            std::fprintf(stderr, "cannot archive %s\n", movie.c_str());
            return 1;
        }
    }
    std::ofstream(resources / "clips.txt") << "generated\n";
    return 0;
}
