// What a user waits for in the main job on a group photo (6 faces, 1280 × 886).
// main_job_group: the photo decoded, its faces found, every face's masks built and the tinted photo
// written, against dlib's face detector alone on the photo at full size.
// main_job_edit: the scripted edit of the same photo (retouch, lip and hair colour on every face,
// the lookup filter, one eye step) written, against OpenCV's PNG encode of its result.
// main_job_rss_mb: the peak resident memory of the whole job (both halves) run as the program,
// in megabytes.
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "app/PortraitJob.hpp"
#include "bench/BenchSupport.hpp"
#include "bench/ScratchRoot.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"

extern char** environ;

namespace {
using namespace pellix;

const std::filesystem::path kGroupPhoto = PELLIX_SHARED_TESTDATA "/faces/group-long-hair.jpg";

struct Outputs {
    std::filesystem::path folder = bench::scratchPath("pellix-bench-main-job");
    std::filesystem::path tinted = folder / "group.png";
    Outputs() { std::filesystem::create_directories(folder); }
    ~Outputs() { std::filesystem::remove_all(folder); }
};

struct MainJob {
    // The job's own result lines would bury the figures: only its warnings and errors are shown.
    bool quiet = (core::setLogLevel(core::LogLevel::warning), true);
    Outputs outputs;
    PortraitJob job{kGroupPhoto, outputs.tinted};
    img::ImagePtr picture = masked();
    cv::Mat edited;  // the edit's result as written, for the reference's encode

    img::ImagePtr masked() const {
        core::StagedFiles written;
        auto done = job.writeMaskedPhoto(written);
        if (!done) core::fatal("main job bench: " + done.error());
        return *done;
    }
    void edit() {
        core::StagedFiles written;
        if (auto done = job.writeEditedPhoto(picture, written); !done) core::fatal("main job bench: " + done.error());
        if (auto moved = written.commit(); !moved) core::fatal("main job bench: " + moved.error());
        if (edited.empty()) edited = cv::imread(PortraitJob::editedPath(outputs.tinted).string(), cv::IMREAD_UNCHANGED);
    }
    void encodeEdited() {
        if (edited.empty()) edit();
        std::vector<std::uint8_t> png;
        if (!cv::imencode(".png", edited, png)) core::fatal("main job bench: the edit's result does not encode");
    }
};

void detectGroupWithDlib() {
    static dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    static const cv::Mat grey = cv::imread(kGroupPhoto.string(), cv::IMREAD_GRAYSCALE);
    if (grey.empty()) core::fatal("main job bench: cannot read " + kGroupPhoto.string());
    if (detector(dlib::cv_image<unsigned char>(grey)).empty()) core::fatal("dlib found no face");
}

// The program run on the group photo as a user runs it, in megabytes at its peak.
double peakMegabytesOfTheProgram() {
    Outputs outputs;
    const std::string program = PELLIX_APP_PROGRAM, photo = kGroupPhoto.string(), out = outputs.tinted.string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(photo.c_str()),
                            const_cast<char*>(out.c_str()), nullptr};
    // Its result lines go nowhere; its warnings and errors still show.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) core::fatal("main job bench: cannot run " + program);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        core::fatal("main job bench: the program failed on " + photo);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

MainJob& mainJob() { return bench::fixture<MainJob>(); }

const bench::Registrar group{{"main_job_group", 18.0, [] { mainJob().masked(); }, detectGroupWithDlib}};
const bench::Registrar editing{{"main_job_edit", 4.0, [] { mainJob().edit(); }, [] { mainJob().encodeEdited(); }}};
const bench::FigureRegistrar memory{{"main_job_rss_mb", 600, peakMegabytesOfTheProgram}};

}  // namespace
