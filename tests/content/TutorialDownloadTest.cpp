// A tutorial's video archive downloaded from a local HTTP server, resumed with a range request,
// unpacked and marked; and what bad answers, bad archives, a stall and a full disk leave behind.
#include <minizip/zip.h>

#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "content/ContentServer.hpp"
#include "content/Downloader.hpp"
#include "content/UnZipper.hpp"
#include "platform/cloud/LocationAllowList.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/media/VideoAsset.hpp"
#include "platform/ui/Application.hpp"
#include "tests/content/ArchiveServer.hpp"
#include "tests/support/FileSizeLimit.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;

struct ZipEntry {
    std::string name;
    std::string bytes;
    bool isLink = false;
};

// An archive written the way a server might hand one over, links included.
void writeZip(const fs::path& file, const std::vector<ZipEntry>& entries) {
    fs::create_directories(file.parent_path());
    zipFile zip = zipOpen(file.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        if (entry.isLink) info.external_fa = (0120777ul << 16);
        constexpr uLong madeOnUnix = (3 << 8) | 20;
        ASSERT_EQ(zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                       madeOnUnix, 0),
                  ZIP_OK);
        zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

std::string randomBytes(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    return bytes;
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under a folder, relative to it.
std::vector<std::string> filesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        files.push_back(fs::relative(it->path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

struct Heard {
    std::optional<bool> ok;
    std::string reason;
};

class TutorialDownloadTest : public ::testing::Test {
protected:
    test::TempRoot root;
    core::ConsoleCapture console;
    fs::path serverFolder = root.path() / "server";
    const std::string movie = randomBytes(300 * 1024);
    std::unique_ptr<test::ArchiveServer> server;
    std::unique_ptr<test::ScopedContentServer> options;
    bool online = true;
    net::ZVRInternetConnection connection{[this] { return online; }};

    void SetUp() override {
        writeZip(serverFolder / "TutorialVideos/TutorialVideo01.zip", {{"TutorialVideo01.mov", movie}});
        serve(serverFolder);
    }

    void serve(const fs::path& folder) {
        options.reset();
        server = std::make_unique<test::ArchiveServer>(folder);
        options = std::make_unique<test::ScopedContentServer>(server->baseURL());
    }

    std::shared_ptr<Downloader> downloader(double stallSeconds = 60, const std::string& uuid = "TutorialVideo01") {
        return Downloader::initWithUuid(uuid, Downloader::Settings{&connection, stallSeconds});
    }

    // Starts a download and runs the main queue until the caller has heard.
    Heard run(Downloader& d) {
        auto heard = std::make_shared<Heard>();
        d.startDownload([heard](bool ok, const std::string& reason) {
            heard->ok = ok;
            heard->reason = reason;
        });
        EXPECT_TRUE(core::RunLoop::runUntil([&] { return heard->ok.has_value(); }));
        return *heard;
    }

    fs::path folder() const { return core::Paths::documents() / "TutorialVideos"; }
    bool flag(const std::string& uuid = "TutorialVideo01") const {
        return core::UserDefaults::standard().boolForKey("TutorialVideoDownload:" + uuid);
    }
    bool hasResumeData() const {
        return core::UserDefaults::suite("DownloaderNewQuillon").hasKey(server->baseURL() + "TutorialVideos/TutorialVideo01.zip_data");
    }
};

// The generated tree's archive, fetched through the real HTTP path: the movie is unpacked and
// plays, the archive and the partial file are gone, the flag is set; the next start answers at
// once even with the server gone.
TEST_F(TutorialDownloadTest, TheGeneratedArchiveDownloadsUnpacksAndPlays) {
    options.reset();
    const auto generated = cloud::parseLocation(contentServerBaseURL());
    ASSERT_TRUE(generated);
    serve(generated->path);

    const auto d = downloader(60, "TutorialVideo03");
    const Heard heard = run(*d);
    ASSERT_TRUE(heard.ok.value()) << heard.reason;
    const auto asset = media::VideoAsset::open(folder() / "TutorialVideo03.mov");
    ASSERT_TRUE(asset) << asset.error();
    EXPECT_GT(asset.value()->frameCount(), 10);
    EXPECT_EQ(filesUnder(folder()), std::vector<std::string>{"TutorialVideo03.mov"});
    EXPECT_TRUE(flag("TutorialVideo03"));
    EXPECT_TRUE(d->isUrlDownloaded());
    EXPECT_FALSE(d->isDownloadGoingOn());

    server->stop();
    bool answered = false;
    downloader(60, "TutorialVideo03")->startDownload([&](bool ok, const std::string&) { answered = ok; });
    EXPECT_TRUE(answered) << "answered at once, without the server";
}

TEST_F(TutorialDownloadTest, ACutTransferResumesWithARangeAndTheMovieIsWhole) {
    const auto archiveSize = fs::file_size(serverFolder / "TutorialVideos/TutorialVideo01.zip");
    server->cutOnceAfter(archiveSize / 2);
    const auto d = downloader();
    const Heard cut = run(*d);
    ASSERT_FALSE(cut.ok.value());
    EXPECT_NE(cut.reason.find(server->baseURL()), std::string::npos) << cut.reason;
    const auto kept = fs::file_size(folder() / "TutorialVideo01.zip.part");
    EXPECT_GT(kept, 0u);
    EXPECT_TRUE(hasResumeData());
    EXPECT_FALSE(flag());

    const Heard resumed = run(*d);
    ASSERT_TRUE(resumed.ok.value()) << resumed.reason;
    EXPECT_EQ(server->ranges(), (std::vector<std::string>{"", "bytes=" + std::to_string(kept) + "-"}));
    EXPECT_TRUE(fileBytes(folder() / "TutorialVideo01.mov") == movie) << "the movie is byte-identical";
    EXPECT_EQ(filesUnder(folder()), std::vector<std::string>{"TutorialVideo01.mov"});
    EXPECT_FALSE(hasResumeData());
    EXPECT_TRUE(flag());
}

// Going to the background stops the transfer keeping what came, quitting then starts nothing,
// and coming back resumes it; the caller waits through it and hears once.
TEST_F(TutorialDownloadTest, TheBackgroundStopsTheTransferAndTheForegroundResumesIt) {
    server->holdAfter(100 * 1024);
    const auto d = downloader();
    int answers = 0;
    bool ok = false;
    d->startDownload([&](bool result, const std::string&) { ++answers, ok = result; });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return server->isHolding(); }));

    auto& center = core::NotificationCenter::defaultCenter();
    center.post(ui::applicationDidEnterBackgroundNotification);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return !d->isDownloadGoingOn(); }));
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(answers, 0) << "a stop for the background is not a failure";
    EXPECT_TRUE(hasResumeData());
    center.post(ui::applicationWillTerminateNotification);
    EXPECT_FALSE(d->isDownloadGoingOn()) << "quitting does not start the transfer again";
    server->release();

    const auto kept = fs::file_size(folder() / "TutorialVideo01.zip.part");
    center.post(ui::applicationWillEnterForegroundNotification);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return answers > 0; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(server->ranges(), (std::vector<std::string>{"", "bytes=" + std::to_string(kept) + "-"}));
    EXPECT_TRUE(fileBytes(folder() / "TutorialVideo01.mov") == movie);
}

// A second start while a transfer runs joins it: one request, both callers hear.
TEST_F(TutorialDownloadTest, StartsDuringATransferJoinIt) {
    server->holdAfter(0);
    const auto d = downloader();
    std::vector<bool> heard;
    d->startDownload([&](bool ok, const std::string&) { heard.push_back(ok); });
    d->startDownload([&](bool ok, const std::string&) { heard.push_back(ok); });
    server->release();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<bool>{true, true}));
    EXPECT_EQ(server->ranges().size(), 1u);
}

TEST_F(TutorialDownloadTest, AMovieDeletedAfterItsFlagWasSetIsDownloadedAgain) {
    const auto d = downloader();
    ASSERT_TRUE(run(*d).ok.value());
    fs::remove(folder() / "TutorialVideo01.mov");
    EXPECT_FALSE(d->isAlreadyDownloaded());
    const Heard again = run(*d);
    EXPECT_TRUE(again.ok.value()) << again.reason;
    EXPECT_EQ(server->ranges().size(), 2u);
    EXPECT_TRUE(fs::exists(folder() / "TutorialVideo01.mov"));
}

// Each failure reaches the caller as false with its reason; no movie, no flag, nothing half
// written in the tutorials folder and nothing outside it.
TEST_F(TutorialDownloadTest, FailuresEndWithFalseAndAReason) {
    const fs::path archive = serverFolder / "TutorialVideos/TutorialVideo01.zip";
    const std::string whole = fileBytes(archive);
    const auto replaceArchive = [&](const std::vector<ZipEntry>& entries) {
        fs::remove(archive);
        writeZip(archive, entries);
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"the server answers 500", [&] { server->answerWith(500); }, "HTTP 500"},
        {"a truncated archive", [&] { std::ofstream(archive, std::ios::binary) << whole.substr(0, whole.size() / 2); },
         "is not a zip archive"},
        {"an entry leading out", [&] { replaceArchive({{"../x", "outside"}, {"TutorialVideo01.mov", movie}}); },
         "leads out of its folder"},
        {"an absolute entry", [&] { replaceArchive({{(root.path() / "y").string(), "outside"}}); }, "absolute path"},
        {"a link", [&] { replaceArchive({{"TutorialVideo01.mov", "/etc/passwd", true}}); }, "is a link"},
        {"another movie's name", [&] { replaceArchive({{"Other.mov", movie}}); }, "holds no TutorialVideo01.mov"},
        {"no connection", [&] { online = false, connection.recheck(); }, "no internet connection"},
        {"nothing listens", [&] { server->stop(); }, "failed"},
        {"a stall", [&] { server->holdAfter(0); }, "failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(core::Paths::documents());
        fs::remove_all(serverFolder);
        writeZip(archive, {{"TutorialVideo01.mov", movie}});
        online = true;
        connection.recheck();
        serve(serverFolder);
        c.arrange();
        const Heard heard = run(*downloader(1));
        server->release();
        ASSERT_FALSE(heard.ok.value());
        EXPECT_NE(heard.reason.find(c.reason), std::string::npos) << heard.reason;
        EXPECT_FALSE(fs::exists(folder() / "TutorialVideo01.mov"));
        EXPECT_FALSE(flag());
        for (const auto& file : filesUnder(folder())) EXPECT_EQ(file, "TutorialVideo01.zip.part") << "only resumable bytes stay";
        EXPECT_FALSE(fs::exists(root.path() / "x") || fs::exists(core::Paths::documents() / "x") || fs::exists(root.path() / "y"));
    }
}

// A disk that fills while the archive comes or while it is unpacked: a clear error, no partial
// movie, the flag unset.
TEST_F(TutorialDownloadTest, AFullDiskIsAClearErrorAndLeavesNoPartialMovie) {
    const fs::path archive = serverFolder / "TutorialVideos/TutorialVideo01.zip";
    struct Case {
        const char* what;
        std::string content;  // the movie in the archive
        std::uint64_t limit;  // the largest file the disk takes
    };
    // Random bytes do not compress, so the archive itself overflows; zeros do, so only the movie does.
    const std::vector<Case> cases = {{"while downloading", movie, 100 * 1024},
                                     {"while unpacking", std::string(2 << 20, '\0'), 512 * 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(core::Paths::documents());
        fs::remove(archive);
        writeZip(archive, {{"TutorialVideo01.mov", c.content}});
        Heard heard;
        {
            test::ScopedFileSizeLimit fullDisk(c.limit);
            heard = run(*downloader());
        }
        ASSERT_FALSE(heard.ok.value());
        EXPECT_NE(heard.reason.find("File too large"), std::string::npos) << heard.reason;
        EXPECT_EQ(filesUnder(folder()), std::vector<std::string>{});
        EXPECT_FALSE(flag());
    }
}

TEST_F(TutorialDownloadTest, WithoutAnIdentifierEveryStartAnswersFalse) {
    bool heard = true;
    std::string reason;
    Downloader::init()->startDownload([&](bool ok, const std::string& why) { heard = ok, reason = why; });
    EXPECT_FALSE(heard);
    EXPECT_FALSE(reason.empty());
}

TEST_F(TutorialDownloadTest, LocationsLieInTheTutorialsFolder) {
    EXPECT_EQ(UnZipper::getRemoteURLWithUuid("TutorialVideo03"), server->baseURL() + "TutorialVideos/TutorialVideo03.zip");
    EXPECT_EQ(UnZipper::getRemoteURLWithUuid("../TutorialVideo03"), std::nullopt);
    EXPECT_EQ(UnZipper::getUnzipDestinationWithUuid("TutorialVideo03"), folder() / "TutorialVideo03.mov");
    EXPECT_EQ(UnZipper::localZipURL("TutorialVideo03"), folder() / "TutorialVideo03.zip");
    EXPECT_TRUE(fs::is_directory(folder()));
}

}  // namespace
}  // namespace pellix
