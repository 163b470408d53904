// The main job on one photo: what it refuses to write, and what it builds of a rotated photo.
#include "app/PortraitJob.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "face/FaceData.hpp"
#include "face/MaskManager.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/Threads.hpp"
#include "platform/filters/ProcessingQueue.hpp"
#include "platform/image/PictureFitting.hpp"
#include "platform/net/ImageDownloader.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/ReadOnlyFolder.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {
namespace fs = std::filesystem;

// Outputs the job must refuse, each found out before the photo is read: the photo is left as it
// was, byte for byte, and a FIFO stays a FIFO.
TEST(PortraitJobTest, AnOutputThatWouldLoseThePhotoOrNotBeAFileIsRefusedFirst) {
    test::TempRoot root;
    const fs::path photo = root.path() / "shot-edited.png";
    fs::copy_file(test::dataPath("portrait.png"), photo);
    const auto bytes = core::readTextFile(photo).value();
    fs::create_symlink(photo, root.path() / "link.png");
    fs::create_hard_link(photo, root.path() / "hard.png");
    ASSERT_EQ(::mkfifo((root.path() / "fifo.png").c_str(), 0600), 0);
    fs::create_directories(root.path() / "folder");
    const struct {
        const char* name;
        fs::path output;
        const char* error;
    } cases[] = {
        {"the photo itself", photo, "is the photo"},
        {"the photo by another name", root.path() / "sub" / ".." / "shot-edited.png", "is the photo"},
        {"a symbolic link to the photo", root.path() / "link.png", "is the photo"},
        {"a hard link to the photo", root.path() / "hard.png", "is the photo"},
        {"an output whose edited copy is the photo", root.path() / "shot.png", "is the photo"},
        {"a FIFO", root.path() / "fifo.png", "is not a regular file"},
        {"a folder", root.path() / "folder", "is not a regular file"},
        {"a new folder", root.path() / "newfolder/", "names a folder"},
        {"the folder above", root.path() / "folder" / "..", "names a folder"},
    };
    fs::create_directories(root.path() / "sub");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto done = PortraitJob(photo, c.output).run();
        EXPECT_FALSE(done);
        EXPECT_NE(done.error().find(c.error), std::string::npos) << done.error();
        EXPECT_EQ(core::readTextFile(photo), bytes);
    }
    EXPECT_TRUE(fs::is_fifo(root.path() / "fifo.png"));
    EXPECT_FALSE(fs::exists(root.path() / "newfolder"));
}

// With a mask folder, every file there named as a mask may be written: one that is the photo (by
// any name or link) or no regular file is refused before the photo is read, and nothing changes.
TEST(PortraitJobTest, AMaskFileThatWouldLoseThePhotoOrNotBeAFileIsRefusedFirst) {
    test::TempRoot root;
    const fs::path masks = root.path() / "masks";
    fs::create_directories(masks);
    const struct {
        const char* name;
        std::function<fs::path()> arrange;  // the photo
        const char* error;
    } cases[] = {
        {"the photo named as a mask",
         [&] {
             fs::copy_file(test::dataPath("portrait.png"), masks / "face-1-hair.png");
             return masks / "face-1-hair.png";
         },
         "is the photo"},
        {"a hard link to the photo named as a mask",
         [&] {
             fs::copy_file(test::dataPath("portrait.png"), root.path() / "photo.png");
             fs::create_hard_link(root.path() / "photo.png", masks / "face-12-lip-lower.png");
             return root.path() / "photo.png";
         },
         "is the photo"},
        {"a symbolic link to the photo named as a mask",
         [&] {
             fs::copy_file(test::dataPath("portrait.png"), root.path() / "photo.png");
             fs::create_symlink(root.path() / "photo.png", masks / "face-2-teeth.png");
             return root.path() / "photo.png";
         },
         "is the photo"},
        {"a FIFO named as a mask",
         [&] {
             fs::copy_file(test::dataPath("portrait.png"), root.path() / "photo.png");
             EXPECT_EQ(::mkfifo((masks / "face-1-beard.png").c_str(), 0600), 0);
             return root.path() / "photo.png";
         },
         "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(root.path()))
            if (entry.path() != masks) fs::remove_all(entry.path());
        for (const auto& entry : fs::directory_iterator(masks)) fs::remove(entry.path());
        const fs::path photo = c.arrange();
        const auto bytes = core::readTextFile(photo).value();
        const fs::path output = root.path() / "out.png";
        const auto done = PortraitJob(photo, output, masks).run();
        ASSERT_FALSE(done);
        EXPECT_NE(done.error().find(c.error), std::string::npos) << done.error();
        EXPECT_EQ(core::readTextFile(photo), bytes);
        EXPECT_FALSE(fs::exists(output));
    }
}

// A job that stops leaves the disk as it found it: no folder it made, nor anything it wrote in
// one, and no folder where a link to nowhere points. Folders that were there stay.
TEST(PortraitJobTest, AJobThatStopsLeavesNoFolderItMade) {
    test::TempRoot root;
    const fs::path notAPicture = root.path() / "notes.png";
    std::ofstream(notAPicture) << "not a picture";
    fs::create_directories(root.path() / "kept");
    fs::create_symlink(root.path() / "nowhere" / "deeper" / "out.png", root.path() / "dangling.png");
    const struct {
        const char* name;
        fs::path output;
        std::optional<fs::path> masks;
        const char* error;
    } cases[] = {
        {"new folders for the output", root.path() / "new" / "deeper" / "out.png", std::nullopt, "neither PNG nor JPEG"},
        {"new folders for the masks", root.path() / "kept" / "out.png", root.path() / "masks" / "deeper",
         "neither PNG nor JPEG"},
        {"a link into folders that do not exist", root.path() / "dangling.png", std::nullopt,
         "in a folder that does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto done = PortraitJob(notAPicture, c.output, c.masks).run();
        ASSERT_FALSE(done);
        EXPECT_NE(done.error().find(c.error), std::string::npos) << done.error();
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(root.path())) left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"dangling.png", "kept", "notes.png"}));
        EXPECT_TRUE(fs::is_empty(root.path() / "kept"));
    }
}

TEST(PortraitJobTest, AnOutputFolderThatMayNotBeWrittenIsFoundOutBeforeThePhotoIsRead) {
    test::TempRoot root;
    fs::create_directories(root.path() / "out");
    test::ScopedReadOnlyFolder readOnly(root.path() / "out");
    // The photo does not even exist: the output is looked at first.
    const auto done = PortraitJob(root.path() / "missing.png", root.path() / "out" / "result.png").run();
    EXPECT_FALSE(done);
    EXPECT_NE(done.error().find("Permission denied"), std::string::npos) << done.error();
}

// The pixels to store so that a picture tagged with the EXIF orientation shows `upright`.
cv::Mat storedFor(const cv::Mat& upright, int orientation) {
    cv::Mat stored, flipped;
    switch (orientation) {
        case 2: cv::flip(upright, stored, 1); break;
        case 3: cv::rotate(upright, stored, cv::ROTATE_180); break;
        case 4: cv::flip(upright, stored, 0); break;
        case 5: cv::transpose(upright, stored); break;
        case 6: cv::rotate(upright, stored, cv::ROTATE_90_COUNTERCLOCKWISE); break;
        case 7:
            cv::flip(upright, flipped, -1);
            cv::transpose(flipped, stored);
            break;
        case 8: cv::rotate(upright, stored, cv::ROTATE_90_CLOCKWISE); break;
        default: stored = upright;
    }
    return stored;
}

// A JPEG of the stored pixels with an EXIF block that holds the orientation.
void writeOriented(const fs::path& file, const cv::Mat& stored, int orientation) {
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", stored, jpeg, {cv::IMWRITE_JPEG_QUALITY, 100}));
    const std::vector<std::uint8_t> app1 = {
        0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3,
        0,    0,    0,    1,    0,   std::uint8_t(orientation), 0, 0, 0, 0, 0, 0};
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    ASSERT_TRUE(core::writeFileAtomically(file, std::string(jpeg.begin(), jpeg.end())));
}

// Every mask of the first face as coverage from 0 to 1, upright.
std::vector<cv::Mat> firstFaceMasks() {
    std::vector<cv::Mat> masks;
    const auto& faces = MaskManager::shared().faceDataArr;
    if (faces.empty()) return masks;
    for (const auto& mask : {faces[0]->mask_hair, faces[0]->mask_lip_up, faces[0]->mask_lip_lower, faces[0]->mask_teeth}) {
        cv::Mat coverage;
        if (mask) coverage = mask->channel(2);
        if (!coverage.empty()) coverage.convertTo(coverage, CV_32F, 1.0 / 255);
        masks.push_back(coverage);
    }
    return masks;
}

// A photo stored turned or mirrored and tagged so is shown upright; its masks are the masks of the
// same photo stored upright, each step having worked on upright pixels.
TEST(PortraitJobTest, EveryOrientationOfAPhotoGivesTheMasksOfTheUprightPhoto) {
    test::TempRoot root;
    const cv::Mat photo = cv::imread(test::dataPath("faces/closeup-hair.jpg").string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(photo.empty());
    // Half size: the turns are what is tested, and eight whole analyses of the full photo cost minutes
    // under the sanitizers.
    cv::Mat upright;
    cv::resize(photo, upright, {}, 0.5, 0.5, cv::INTER_AREA);
    std::vector<cv::Mat> expected;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("EXIF orientation " + std::to_string(orientation));
        const fs::path file = root.path() / ("oriented-" + std::to_string(orientation) + ".jpg");
        writeOriented(file, storedFor(upright, orientation), orientation);
        const auto photo = img::loadFitting(file, img::kPickedPictureLongestSide);
        ASSERT_TRUE(photo) << photo.error();
        ASSERT_EQ(photo.value()->size(), (core::Size2D{double(upright.cols), double(upright.rows)}));
        PortraitJob::findFacesAndMasks(*photo);
        const auto masks = firstFaceMasks();
        ASSERT_EQ(masks.size(), 4u) << "one face";
        if (orientation == 1) {
            expected = masks;
            for (const auto& mask : masks) EXPECT_GT(cv::countNonZero(mask > 0.5f), 50) << "every mask covers something";
            continue;
        }
        const char* names[] = {"hair", "upper lip", "lower lip", "teeth"};
        for (std::size_t i = 0; i < masks.size(); ++i) {
            ASSERT_EQ(masks[i].size(), expected[i].size()) << names[i];
            const double rmse = cv::norm(masks[i], expected[i], cv::NORM_L2) / std::sqrt(double(masks[i].total()));
            EXPECT_LT(rmse, 0.03) << names[i];
        }
    }
}

// Jobs killed while writing leave their half-written files; the next job writing the same
// outputs removes those beside its outputs and among its masks, while what a running job writes
// and files of other names stay.
TEST(PortraitJobTest, HalfWrittenFilesOfKilledJobsGoWhileThoseOfARunningJobStay) {
    test::TempRoot root;
    const fs::path photo = root.path() / "levels.png", folder = root.path() / "out", masks = root.path() / "masks";
    cv::Mat levels(48, 64, CV_8UC3);
    cv::RNG(3).fill(levels, cv::RNG::UNIFORM, 0, 256);
    ASSERT_TRUE(cv::imwrite(photo.string(), levels));
    fs::create_directories(folder);
    fs::create_directories(masks);
    const std::string killed = std::to_string(test::endedProcess()), running = std::to_string(::getppid());
    const struct {
        fs::path file;
        bool stays;
    } cases[] = {
        {folder / ("shot.png." + killed + "-3.partial"), false},
        {folder / ("shot-edited.png." + killed + "-4.partial"), false},
        {masks / ("face-1-hair.png." + killed + "-5.partial"), false},
        {masks / ("face-12-lip-lower.png." + killed + "-9.partial"), false},
        {folder / ("shot.png." + running + "-3.partial"), true},
        {masks / ("face-2-teeth.png." + running + "-7.partial"), true},
        {folder / ("other.png." + killed + "-3.partial"), true},
        {masks / ("notes.txt." + killed + "-1.partial"), true},
        {masks / ("face-1-nose.png." + killed + "-2.partial"), true},
    };
    for (const auto& c : cases) std::ofstream(c.file) << "half a picture";

    const auto done = PortraitJob(photo, folder / "shot.png", masks).run();
    ASSERT_TRUE(done) << done.error();
    for (const auto& c : cases) EXPECT_EQ(fs::exists(c.file), c.stays) << c.file.filename();
}

// Every file under the folder, by its path there, with its bytes.
std::map<fs::path, std::string> filesIn(const fs::path& folder) {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder)] = core::readTextFile(entry.path()).value_or("");
    return files;
}

// The queues the job hands work to, started as an app that has run a while has them: their threads
// are their own, and what the job does on the pool's threads and beside its own work is what is
// refused. OpenCV's workers are the library's own, started as it likes: it works on the caller.
void startTheJobsQueues() {
    FaceData::maskProcessingQueue();
    filters::ProcessingQueue::queue();
    net::ImageDownloader::shared();
    cv::setNumThreads(0);
}

// 0 when a job that may start no thread writes, on the calling thread alone, the bytes a job with
// every thread writes, and starts no thread meanwhile. In a process of its own: no worker of the
// pool may have started before.
int jobWithoutThreads() {
    test::TempRoot root;
    startTheJobsQueues();
    const fs::path photo = test::dataPath("portrait.png"), alone = root.path() / "alone", many = root.path() / "many";
    const int threads = test::threadsRunning();
    core::refuseThreadStarts(true);
    const auto refused = PortraitJob(photo, alone / "shot.png", alone / "masks").run();
    core::refuseThreadStarts(false);
    if (!refused) return std::fprintf(stderr, "%s\n", refused.error().c_str()), 2;
    if (test::threadsRunning() != threads) return std::fprintf(stderr, "a thread was started\n"), 3;
    const auto done = PortraitJob(photo, many / "shot.png", many / "masks").run();
    if (!done) return std::fprintf(stderr, "%s\n", done.error().c_str()), 4;
    const auto fromOne = filesIn(alone), fromAll = filesIn(many);
    if (fromOne.size() < 4) return std::fprintf(stderr, "%zu files written\n", fromOne.size()), 5;
    if (fromOne != fromAll) return std::fprintf(stderr, "other bytes than with every thread\n"), 6;
    return 0;
}

TEST(PortraitJobTest, WithoutThreadsTheCallingThreadWritesTheSameBytes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(jobWithoutThreads()), ::testing::ExitedWithCode(0), "");
}

// 0 when a job that needs a queue's thread of its own, refused once the tinted photo is written,
// ends with the system's reason and leaves nothing: no output, no half-written file, no mask folder.
int jobRefusedAQueuesThread() {
    test::TempRoot root;
    FaceData::maskProcessingQueue();
    core::refuseThreadStarts(true);
    const fs::path folder = root.path() / "out";
    fs::create_directories(folder);
    const auto done = PortraitJob(test::dataPath("portrait.png"), folder / "shot.png", root.path() / "masks").run();
    core::refuseThreadStarts(false);
    if (done) return std::fprintf(stderr, "the job went on\n"), 2;
    if (done.error() != "cannot start a thread: Resource temporarily unavailable")
        return std::fprintf(stderr, "%s\n", done.error().c_str()), 3;
    if (!fs::is_empty(folder) || fs::exists(root.path() / "masks")) return std::fprintf(stderr, "files were left\n"), 4;
    return 0;
}

TEST(PortraitJobTest, AJobRefusedAThreadItCannotGoOnWithoutEndsWithTheReasonAndLeavesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(jobRefusedAQueuesThread()), ::testing::ExitedWithCode(0), "");
}

// The folder a job refused memory writes into, shared by the test and its process.
fs::path refusedMemoryFolder() { return test::outputPath("portrait-job-without-memory"); }

// A job on a large photo in a process that may map no more memory, once a job on a small one
// loaded every network: it ends as the program ends it, on whichever thread the memory was refused.
[[noreturn]] void jobWithoutMemory() {
    test::TempRoot root;
    const fs::path small = test::dataPath("portrait.png"), large = root.path() / "large.png";
    cv::Mat pixels = cv::imread(small.string(), cv::IMREAD_COLOR);
    cv::resize(pixels, pixels, {2048, 2048}, 0, 0, cv::INTER_LINEAR);
    if (!cv::imwrite(large.string(), pixels) || !PortraitJob(small, root.path() / "first.png").run()) std::_Exit(2);
    if (!test::limitAddressSpaceTo(0)) std::_Exit(3);
    const auto done = PortraitJob(large, refusedMemoryFolder() / "shot.png", refusedMemoryFolder() / "masks").run();
    if (done) std::_Exit(0);
    std::fprintf(stderr, "pellix: %s\n", done.error().c_str());
    std::_Exit(1);
}

// Memory refused, wherever the job's work needed it, ends the job with the reason and status 1,
// leaving none of its files.
TEST(PortraitJobTest, AJobRefusedMemoryEndsWithTheReasonAndLeavesNothing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers map their own memory, which a limit on the address space breaks";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fs::remove_all(refusedMemoryFolder());
    fs::create_directories(refusedMemoryFolder());
    EXPECT_EXIT(jobWithoutMemory(), ::testing::ExitedWithCode(1), "pellix: .*(memory|allocate)");
    EXPECT_TRUE(fs::is_empty(refusedMemoryFolder()));
    fs::remove_all(refusedMemoryFolder());
}

}  // namespace
}  // namespace pellix

namespace pellix {
namespace {

// The grey coverage of a mask (any colour channel of its premultiplied white).
cv::Mat coverageOf(const FaceMaskPtr& mask) { return mask->channel(2); }

// The tinted photo the job writes is the photo wherever no mask covers anything, pixel for pixel,
// and tinted wherever a mask covers its pixel fully: each tint reaches all of its mask and nothing
// else, and no pass undoes an earlier one.
TEST(PortraitJobTest, TheTintedPhotoIsThePhotoOutsideTheMasksAndTintedAllOverThem) {
    test::TempRoot root;
    const fs::path photoFile = test::dataPath("faces/closeup-hair.jpg"), tinted = root.path() / "tinted.png";
    core::StagedFiles outputs;
    const auto written = PortraitJob(photoFile, tinted).writeMaskedPhoto(outputs);
    ASSERT_TRUE(written) << written.error();
    ASSERT_TRUE(outputs.commit());
    const auto& faces = MaskManager::shared().faceDataArr;
    ASSERT_EQ(faces.size(), 1u);
    const FaceData& face = *faces.front();

    const cv::Mat photo = (*written)->uprightBitmap().toStraightBGRA();
    const cv::Mat shown = cv::imread(tinted.string(), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(shown.size(), photo.size());
    cv::Mat anyMask = cv::Mat::zeros(photo.size(), CV_8U);
    for (const auto& mask : {face.mask_hair, face.mask_lip_up, face.mask_lip_lower, face.mask_teeth})
        if (mask) anyMask |= coverageOf(mask) > 0;
    cv::Mat difference, changed = cv::Mat::zeros(photo.size(), CV_8U);
    cv::absdiff(shown, photo, difference);
    std::vector<cv::Mat> channels;
    cv::split(difference, channels);
    for (const cv::Mat& channel : channels) changed |= channel > 0;
    EXPECT_EQ(cv::countNonZero(changed & ~anyMask), 0) << "a pixel no mask covers was changed";

    struct Part {
        const char* name;
        FaceMaskPtr mask;
    };
    for (const auto& [name, mask] : {Part{"hair", face.mask_hair}, Part{"upper lip", face.mask_lip_up},
                                     Part{"lower lip", face.mask_lip_lower}, Part{"teeth", face.mask_teeth}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(mask);
        const cv::Mat full = coverageOf(mask) == 255;
        ASSERT_GT(cv::countNonZero(full), 0);
        EXPECT_EQ(cv::countNonZero(full & ~changed), 0) << "a fully covered pixel kept its colour";
    }
}

}  // namespace
}  // namespace pellix

#ifdef PELLIX_APP_PROGRAM
namespace pellix {
namespace {

// The program under `ulimit -f`: the write that crosses the limit, the last of the job's outputs,
// fails with the system's reason instead of the process ending by SIGXFSZ, and the job leaves none
// of its outputs: no temporary file, no folder it made, and the earlier picture it would have
// replaced as it was.
TEST(PortraitJobProgramTest, AWritePastTheFileSizeLimitFailsWithItsReasonAndLeavesNothing) {
    test::TempRoot root;
    // Noise of sixteen levels a channel: the photo's neighbours differ by few amounts, the edit's
    // by many more once its lookup filter moved each level its own way, so the edited picture is
    // the larger file by far (a half more) and a limit that takes the tinted picture stops it.
    cv::Mat levels(96, 128, CV_8UC3);
    cv::RNG(7).fill(levels, cv::RNG::UNIFORM, 0, 16);
    levels *= 16;
    const fs::path photo = root.path() / "levels.png", folder = root.path() / "out", output = folder / "levels.png";
    ASSERT_TRUE(cv::imwrite(photo.string(), levels));
    // Without faces the tinted picture is the photo as read.
    const auto read = img::loadFitting(photo, img::kPickedPictureLongestSide);
    ASSERT_TRUE(read) << read.error();
    const auto tinted = read.value()->encodePNG();
    ASSERT_TRUE(tinted) << tinted.error();
    fs::create_directories(folder);
    std::ofstream(output) << "an earlier run's picture";

    // Ignored here, the signal would stay ignored in the program whatever it did itself.
    const auto saved = std::signal(SIGXFSZ, SIG_DFL);
    // The shell's `ulimit -f` counts blocks of 512 bytes.
    const std::string command = "ulimit -f " + std::to_string((tinted->size() + 511) / 512) + " && HOME='" +
                                (root.path() / "home").string() + "' exec '" PELLIX_APP_PROGRAM "' --masks '" +
                                (root.path() / "masks").string() + "' '" + photo.string() + "' '" + output.string() +
                                "' 2>&1";
    std::FILE* program = ::popen(command.c_str(), "r");
    ASSERT_NE(program, nullptr);
    std::string said;
    for (char buffer[256]; std::fgets(buffer, sizeof buffer, program);) said += buffer;
    const int status = ::pclose(program);
    std::signal(SIGXFSZ, saved);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << said;
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_NE(said.find("cannot write " + PortraitJob::editedPath(output).string() + ": File too large"),
              std::string::npos)
        << said;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"levels.png"});
    EXPECT_TRUE(core::readTextFile(output) == "an earlier run's picture") << "the earlier picture was replaced";
    EXPECT_FALSE(fs::exists(root.path() / "masks"));
    for (const auto& entry : fs::recursive_directory_iterator(root.path()))
        EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
}

}  // namespace
}  // namespace pellix
#endif
