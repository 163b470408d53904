// A tutorial's video archive downloaded from a local HTTP server, resumed with a range request,
// unpacked and marked; and what bad answers, bad archives, a stall and a full disk leave behind.
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "content/ContentServer.hpp"
#include "content/Downloader.hpp"
#include "content/UnZipper.hpp"
#include "content/ZipExtractor.hpp"
#include "platform/cloud/LocationAllowList.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/media/VideoAsset.hpp"
#include "platform/ui/Application.hpp"
#include "tests/content/ArchiveServer.hpp"
#include "tests/content/ZipWriting.hpp"
#include "tests/support/FileSizeLimit.hpp"
#include "tests/support/NoRoomToCreate.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

namespace fs = std::filesystem;

using test::writeZip;
using test::ZipEntry;

// Makes an archive lie about its only entry's size, in its local header and its central directory.
void declareSize(const fs::path& file, std::uint32_t size) {
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto patch = [&](const std::string& signature, std::size_t offset) {
        const auto at = bytes.find(signature);
        ASSERT_NE(at, std::string::npos);
        for (int i = 0; i < 4; ++i) bytes[at + offset + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    };
    patch(std::string("PK\x03\x04", 4), 22);
    patch(std::string("PK\x01\x02", 4), 24);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
    net::DownloadFailureKind kind = net::DownloadFailureKind::other;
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

    Downloader::Settings settings(double stallSeconds = 60) {
        Downloader::Settings made;
        made.connection = &connection;
        made.stallSeconds = stallSeconds;
        return made;
    }

    std::shared_ptr<Downloader> downloader(double stallSeconds = 60, const std::string& uuid = "TutorialVideo01") {
        return Downloader::initWithUuid(uuid, settings(stallSeconds));
    }

    // Starts a download and runs the main queue until the caller has heard.
    Heard run(Downloader& d) {
        auto heard = std::make_shared<Heard>();
        d.startDownload([heard](bool ok, const net::DownloadFailure& failure) {
            heard->ok = ok;
            heard->reason = failure.detail;
            heard->kind = failure.kind;
        });
        EXPECT_TRUE(core::RunLoop::runUntil([&] { return heard->ok.has_value(); }));
        return *heard;
    }

    fs::path folder() const { return core::Paths::documents() / "TutorialVideos"; }
    bool flag(const std::string& uuid = "TutorialVideo01") const {
        return core::UserDefaults::standard().boolForKey("TutorialVideoDownload:" + uuid);
    }
    std::string resumeKey() const { return server->baseURL() + "TutorialVideos/TutorialVideo01.zip_data"; }
    bool hasResumeData() const { return core::UserDefaults::suite("DownloaderNewQuillon").hasKey(resumeKey()); }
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
    downloader(60, "TutorialVideo03")->startDownload([&](bool ok, const net::DownloadFailure&) { answered = ok; });
    EXPECT_TRUE(answered) << "answered at once, without the server";
}

TEST_F(TutorialDownloadTest, ACutTransferResumesWithARangeAndTheMovieIsWhole) {
    const auto archiveSize = fs::file_size(serverFolder / "TutorialVideos/TutorialVideo01.zip");
    server->cutOnceAfter(archiveSize / 2);
    const auto d = downloader();
    const Heard cut = run(*d);
    ASSERT_FALSE(cut.ok.value());
    EXPECT_NE(cut.reason.find(server->baseURL()), std::string::npos) << cut.reason;
    EXPECT_EQ(cut.kind, net::DownloadFailureKind::cutOff);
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

    // The progress the start set says each fraction of both transfers, the resumed one from where
    // the cut one stopped, up to the whole.
    const std::string check = "DownloadCheck: TutorialVideo01 : => ";
    std::vector<float> said;
    for (const auto& line : console.lines())
        if (line.starts_with(check)) said.push_back(std::stof(line.substr(check.size())));
    ASSERT_GE(said.size(), 2u);
    EXPECT_TRUE(std::is_sorted(said.begin(), said.end()));
    EXPECT_EQ(said.back(), 1);
}

// From a server that states no version of its files, the kept bytes may be of a file it no longer
// has: the next start asks for the whole archive instead of joining the new one's end to them.
TEST_F(TutorialDownloadTest, BytesKeptWithoutAValidatorAreNotJoinedToAnotherFile) {
    const fs::path archive = serverFolder / "TutorialVideos/TutorialVideo01.zip";
    server->withoutValidators();
    server->cutOnceAfter(fs::file_size(archive) / 2);
    const auto d = downloader();
    ASSERT_FALSE(run(*d).ok.value());
    ASSERT_GT(fs::file_size(folder() / "TutorialVideo01.zip.part"), 0u);

    const std::string newer = randomBytes(200 * 1024) + "the newer movie";
    writeZip(archive, {{"TutorialVideo01.mov", newer}});
    const Heard resumed = run(*d);
    ASSERT_TRUE(resumed.ok.value()) << resumed.reason;
    EXPECT_EQ(server->ranges(), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(fileBytes(folder() / "TutorialVideo01.mov") == newer);
}

// The archive changed on the server between the cut and the resume: the rest is asked for only
// if the file is still the version the kept bytes belong to, so the newer archive comes whole,
// with none of the older one's bytes kept in front of it (the download may take no more bytes
// than the newer archive has).
TEST_F(TutorialDownloadTest, ACutTransferOfAFileChangedSinceComesWholeInItsNewVersion) {
    const fs::path archive = serverFolder / "TutorialVideos/TutorialVideo01.zip";
    const fs::path newerArchive = root.path() / "newer.zip";
    const std::string newer = randomBytes(400 * 1024) + "the newer movie";
    writeZip(newerArchive, {{"TutorialVideo01.mov", newer}});
    Downloader::Settings capped = settings();
    capped.maximumBytes = fs::file_size(newerArchive);
    const auto d = Downloader::initWithUuid("TutorialVideo01", capped);
    server->cutOnceAfter(fs::file_size(archive) / 2);
    ASSERT_FALSE(run(*d).ok.value());
    const auto kept = fs::file_size(folder() / "TutorialVideo01.zip.part");
    ASSERT_GT(kept, 0u);

    fs::copy_file(newerArchive, archive, fs::copy_options::overwrite_existing);
    const Heard resumed = run(*d);
    ASSERT_TRUE(resumed.ok.value()) << resumed.reason;
    EXPECT_EQ(server->ranges(), (std::vector<std::string>{"", "bytes=" + std::to_string(kept) + "-"}));
    EXPECT_TRUE(fileBytes(folder() / "TutorialVideo01.mov") == newer);
    EXPECT_EQ(filesUnder(folder()), std::vector<std::string>{"TutorialVideo01.mov"});
}

// Going to the background stops the transfer keeping what came, and coming back resumes it from
// there, whether the stop has ended by then or not (a quick minimise and restore: the transfers'
// queue looks for the stop about once a second while the server holds, so the restore comes well
// before). Quitting in between starts nothing. The caller waits through it and hears once.
TEST_F(TutorialDownloadTest, TheBackgroundStopsTheTransferAndTheForegroundResumesIt) {
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "restored before the stop ended" : "restored after it");
        fs::remove_all(core::Paths::documents());
        serve(serverFolder);
        server->holdAfter(100 * 1024);
        const auto d = downloader();
        int answers = 0;
        bool ok = false;
        d->startDownload([&](bool result, const net::DownloadFailure&) { ++answers, ok = result; });
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return server->isHolding(); }));

        auto& center = core::NotificationCenter::defaultCenter();
        center.post(ui::applicationDidEnterBackgroundNotification);
        if (!quick) {
            ASSERT_TRUE(core::RunLoop::runUntil([&] { return !d->isDownloadGoingOn(); }));
            core::RunLoop::runUntilIdle();
            EXPECT_EQ(answers, 0) << "a stop for the background is not a failure";
            EXPECT_TRUE(hasResumeData());
            center.post(ui::applicationWillTerminateNotification);
            EXPECT_FALSE(d->isDownloadGoingOn()) << "quitting does not start the transfer again";
        }
        center.post(ui::applicationWillEnterForegroundNotification);
        server->release();
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return answers > 0; }));
        EXPECT_TRUE(ok);
        EXPECT_EQ(answers, 1);
        const auto ranges = server->ranges();
        ASSERT_EQ(ranges.size(), 2u) << "stopped, then resumed";
        EXPECT_EQ(ranges[0], "");
        ASSERT_EQ(ranges[1].rfind("bytes=", 0), 0u);
        // From what the transfer kept: the stop may come before the last bytes the server sent
        // were read, so not necessarily all of them.
        EXPECT_GT(std::stoull(ranges[1].substr(6)), 0u) << "from the bytes that came";
        EXPECT_TRUE(fileBytes(folder() / "TutorialVideo01.mov") == movie);
    }
}

// A transfer that ends while a stop for the background is on its way (found running, not yet
// stopped) has ended for good: its caller hears, and the return to the foreground starts nothing.
TEST_F(TutorialDownloadTest, ATransferEndingAsTheBackgroundStopsItIsNotStartedAgain) {
    server->holdAfter(100 * 1024);
    std::shared_ptr<Downloader> d;
    // Called once the stop found the transfer running: the transfer ends there.
    const auto endTheTransfer = [&] {
        server->release();
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return !d->isDownloadGoingOn(); }));
    };
    auto ending = settings();
    ending.suspendMarked = endTheTransfer;
    d = Downloader::initWithUuid("TutorialVideo01", ending);
    std::vector<bool> heard;
    d->startDownload([&](bool ok, const net::DownloadFailure&) { heard.push_back(ok); });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return server->isHolding(); }));
    auto& center = core::NotificationCenter::defaultCenter();
    center.post(ui::applicationDidEnterBackgroundNotification);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<bool>{true});

    center.post(ui::applicationWillEnterForegroundNotification);
    EXPECT_FALSE(d->isDownloadGoingOn()) << "nothing to resume";
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(server->ranges().size(), 1u);
    EXPECT_TRUE(fileBytes(folder() / "TutorialVideo01.mov") == movie);
}

// A second start while a transfer runs joins it: one request, both callers hear.
TEST_F(TutorialDownloadTest, StartsDuringATransferJoinIt) {
    server->holdAfter(0);
    const auto d = downloader();
    std::vector<bool> heard;
    d->startDownload([&](bool ok, const net::DownloadFailure&) { heard.push_back(ok); });
    d->startDownload([&](bool ok, const net::DownloadFailure&) { heard.push_back(ok); });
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

// Each failure reaches the caller as false with its reason and its kind (which sentence the cards
// show); no movie, no flag, nothing half written in the tutorials folder and nothing outside it.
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
        net::DownloadFailureKind kind;
    };
    using Kind = net::DownloadFailureKind;
    const std::vector<Case> cases = {
        {"the server answers 500", [&] { server->answerWith(500); }, "HTTP 500", Kind::serverError},
        {"the server has no such file", [&] { server->answerWith(404); }, "HTTP 404", Kind::notOnServer},
        {"a truncated archive", [&] { std::ofstream(archive, std::ios::binary) << whole.substr(0, whole.size() / 2); },
         "is not a zip archive", Kind::damaged},
        {"an entry leading out", [&] { replaceArchive({{"../x", "outside"}, {"TutorialVideo01.mov", movie}}); },
         "leads out of its folder", Kind::damaged},
        {"an absolute entry", [&] { replaceArchive({{(root.path() / "y").string(), "outside"}}); }, "absolute path",
         Kind::damaged},
        {"a link", [&] { replaceArchive({{"TutorialVideo01.mov", "/etc/passwd", true}}); }, "is a link", Kind::damaged},
        {"another movie's name", [&] { replaceArchive({{"Other.mov", movie}}); }, "\"Other.mov\", which it may not",
         Kind::damaged},
        {"other names beside the movie",
         [&] {
             replaceArchive({{"TutorialVideo01.mov", movie}, {"TutorialVideo02.mov", movie}, {"CoreDataModels.sqlite", "db"},
                             {"Extra/", ""}});
         },
         "\"TutorialVideo02.mov\", which it may not", Kind::damaged},
        {"no entry at all", [&] { replaceArchive({}); }, "is not a zip archive", Kind::damaged},
        {"the movie's name over and over",
         [&] { replaceArchive(std::vector<ZipEntry>(2000, {.name = "TutorialVideo01.mov", .bytes = "not a movie"})); },
         "\"TutorialVideo01.mov\" more than once", Kind::damaged},
        {"a zip bomb", [&] { replaceArchive({{"TutorialVideo01.mov", std::string(16 << 20, '\0')}}); }, "more than 100 times",
         Kind::damaged},
        {"a size past the cap", [&] { declareSize(archive, 1u << 30); }, "declares 1073741824 bytes", Kind::damaged},
        {"no connection", [&] { online = false, connection.recheck(); }, "no internet connection", Kind::noConnection},
        {"nothing listens", [&] { server->stop(); }, "failed", Kind::noConnection},
        {"a stall", [&] { server->holdAfter(0); }, "stalled", Kind::cutOff},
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
        // Only the stall waits on the transfer's clock; the others keep the default, so a slow
        // machine's transfer is not taken for a stall.
        const bool stall = std::string_view(c.what) == "a stall";
        const auto d = downloader(stall ? 1 : 60);
        const Heard heard = run(*d);
        server->release();
        ASSERT_FALSE(heard.ok.value());
        EXPECT_NE(heard.reason.find(c.reason), std::string::npos) << heard.reason;
        EXPECT_EQ(heard.kind, c.kind);
        EXPECT_FALSE(fs::exists(folder() / "TutorialVideo01.mov"));
        EXPECT_FALSE(flag());
        EXPECT_FALSE(d->isUrlDownloaded()) << "nothing is recorded as downloaded";
        for (const auto& file : filesUnder(folder())) EXPECT_EQ(file, "TutorialVideo01.zip.part") << "only resumable bytes stay";
        EXPECT_FALSE(fs::exists(root.path() / "x") || fs::exists(core::Paths::documents() / "x") || fs::exists(root.path() / "y"));
    }
}

// Whatever stands at the partial file's name, a symbolic link or a second name of a file outside
// the app's folders, is never written through: it is removed and the download goes on into a fresh
// file of its own, from the first byte (bytes kept at a name that is no longer the download's own
// are not built on), and the file outside stays as it was.
TEST_F(TutorialDownloadTest, ALinkAtThePartialFileIsNeverWrittenThrough) {
    const fs::path partial = folder() / "TutorialVideo01.zip.part";
    const fs::path victim = root.path() / "victim";
    const std::string victimBytes = "fourteen bytes";
    const auto archiveSize = fs::file_size(serverFolder / "TutorialVideos/TutorialVideo01.zip");
    const struct {
        const char* name;
        bool cutFirst;  // a transfer cut before, whose bytes and resume data were kept
        std::function<void()> plant;
    } cases[] = {
        {"a symbolic link, before the first transfer", false, [&] { fs::create_symlink(victim, partial); }},
        {"a second name, before the first transfer", false, [&] { fs::create_hard_link(victim, partial); }},
        {"a symbolic link in place of a cut transfer's bytes", true,
         [&] {
             fs::remove(partial);
             fs::create_symlink(victim, partial);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(core::Paths::documents());
        serve(serverFolder);
        std::ofstream(victim, std::ios::trunc) << victimBytes;
        const auto d = downloader();
        if (c.cutFirst) {
            server->cutOnceAfter(archiveSize / 2);
            ASSERT_FALSE(run(*d).ok.value());
            ASSERT_TRUE(hasResumeData());
        }
        fs::create_directories(folder());
        c.plant();
        const Heard heard = run(*d);
        ASSERT_TRUE(heard.ok.value()) << heard.reason;
        EXPECT_TRUE(fileBytes(folder() / "TutorialVideo01.mov") == movie) << "the movie is byte-identical";
        EXPECT_EQ(filesUnder(folder()), std::vector<std::string>{"TutorialVideo01.mov"});
        EXPECT_EQ(server->ranges().back(), "") << "the archive came whole, into a file of its own";
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(victim)));
        EXPECT_TRUE(fileBytes(victim) == victimBytes) << "the file outside is unchanged";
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
    // Random bytes do not compress, so the archive itself overflows; mostly zeros do (well within
    // the expansion an archive may have), so only the movie does.
    std::string sparse(2 << 20, '\0');
    for (std::size_t i = 0; i < sparse.size(); i += 16) sparse[i] = movie[i % movie.size()];
    const std::vector<Case> cases = {{"while downloading", movie, 100 * 1024}, {"while unpacking", sparse, 512 * 1024}};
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
        EXPECT_EQ(heard.kind, net::DownloadFailureKind::diskFull);
        EXPECT_EQ(filesUnder(folder()), std::vector<std::string>{});
        EXPECT_FALSE(flag());
    }
}

// A disk where no file can be created any more (no inodes left, or the user's quota of them
// reached), though every write would fit: unpacking fails as on a full disk, not as a damaged
// archive, whether the movie's file or the folder it is unpacked in is refused, and leaves nothing
// but the archive. The Downloader says a full disk as "There is not enough room on the disk.".
TEST_F(TutorialDownloadTest, AFileThatCannotBeCreatedWhileUnpackingIsAFullDisk) {
    const struct {
        const char* what;
        int error;
        bool folders;
    } cases[] = {{"no inodes left", ENOSPC, true}, {"no inode quota left for files", EDQUOT, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(core::Paths::documents());
        writeZip(UnZipper::localZipURL("TutorialVideo01"), {{"TutorialVideo01.mov", movie}});
        bool filtered = false;
        UnpackFailure where = UnpackFailure::archive;
        core::Result<bool> unpacked = core::Error{"not unpacked"};
        // On a thread of its own, which takes the refusals with it.
        std::thread([&] {
            filtered = test::failCreations(c.error, c.folders);
            if (filtered) unpacked = UnZipper::unzip("TutorialVideo01", false, &where);
        }).join();
        if (!filtered) GTEST_SKIP() << "this system does not let a thread filter its own calls";
        ASSERT_FALSE(unpacked);
        EXPECT_NE(unpacked.error().find(std::strerror(c.error)), std::string::npos) << unpacked.error();
        EXPECT_EQ(where, UnpackFailure::disk) << unpacked.error();
        EXPECT_EQ(filesUnder(folder()), std::vector<std::string>{"TutorialVideo01.zip"});
    }
}

// An answer larger than an archive may be (here a quarter megabyte) or than its server declared
// ends there with a clear reason, and nothing of it is kept: no partial file, no resume data. An
// answer without end would otherwise fill the disk, and a quit keep it all for the next start.
TEST_F(TutorialDownloadTest, AnAnswerPastWhatTheArchiveMayBeEndsAndKeepsNothing) {
    constexpr std::uint64_t limit = 256 * 1024;
    const fs::path partial = folder() / "TutorialVideo01.zip.part";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"an answer without end, of no stated length", [&] { server->sendEndlessly(); },
         "passed 262144 bytes, more than it may have"},
        {"a stated length past the limit (the archive itself)", [] {}, "more than the 262144 it may have"},
        {"an answer past its stated length", [&] { server->sendEndlessly(100000); },
         "passed the 100000 bytes its server declared"},
        {"a resumed answer past its range's total",
         [&] {
             std::ofstream(partial, std::ios::binary) << std::string(1000, 'k');
             core::UserDefaults::suite("DownloaderNewQuillon")
                 .setValue(resumeKey(), net::ResumeData{server->baseURL() + "TutorialVideos/TutorialVideo01.zip",
                                                        partial.string(), 1000, "\"v1\""}
                                            .toJson());
             server->sendEndlessly(2000);
         },
         "passed the 2000 bytes its server declared"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(core::Paths::documents());
        serve(serverFolder);
        fs::create_directories(folder());
        c.arrange();
        auto limited = settings();
        limited.maximumBytes = limit;
        const Heard heard = run(*Downloader::initWithUuid("TutorialVideo01", limited));
        ASSERT_FALSE(heard.ok.value());
        EXPECT_NE(heard.reason.find(c.reason), std::string::npos) << heard.reason;
        EXPECT_EQ(heard.kind, net::DownloadFailureKind::tooLarge);
        EXPECT_EQ(filesUnder(folder()), std::vector<std::string>{});
        EXPECT_FALSE(hasResumeData());
        EXPECT_FALSE(flag());
        EXPECT_LT(server->sentEndlessly(), test::ArchiveServer::kEndlessCap) << "the transfer stopped";
    }
}

// An archive of just the most an archive may be comes whole, also resumed from a folder (file://,
// whose reads state the whole file's length whatever range was asked).
TEST_F(TutorialDownloadTest, AnArchiveAtTheLimitComesWholeAlsoResumedFromAFolder) {
    const std::string whole = fileBytes(serverFolder / "TutorialVideos/TutorialVideo01.zip");
    const std::string url = cloud::fileURL(serverFolder) + "/TutorialVideos/TutorialVideo01.zip";
    const fs::path partial = folder() / "TutorialVideo01.zip.part";
    options.reset();
    options = std::make_unique<test::ScopedContentServer>(cloud::fileURL(serverFolder));
    fs::create_directories(folder());
    std::ofstream(partial, std::ios::binary) << whole.substr(0, whole.size() / 2);
    core::UserDefaults::suite("DownloaderNewQuillon")
        .setValue(url + "_data", net::ResumeData{url, partial.string(), whole.size() / 2, ""}.toJson());
    auto limited = settings();
    limited.maximumBytes = whole.size();
    const Heard heard = run(*Downloader::initWithUuid("TutorialVideo01", limited));
    ASSERT_TRUE(heard.ok.value()) << heard.reason;
    EXPECT_TRUE(fileBytes(folder() / "TutorialVideo01.mov") == movie);
}

// Unless told otherwise, an archive may be what the unpacker takes: one movie at its cap.
TEST_F(TutorialDownloadTest, AnArchiveMayBeWhatTheUnpackerTakes) {
    const std::uint64_t entryCap = ZipRules{}.maximumEntryBytes;
    EXPECT_GT(UnZipper::maximumArchiveBytes("TutorialVideo01"), entryCap);
    EXPECT_LT(UnZipper::maximumArchiveBytes("TutorialVideo01"), entryCap + entryCap / 100);
}

// A drip that moves fewer than 1 KB in 30 seconds (of the stall clock, stepped here) fails with a
// message and keeps what came; the next start resumes from there.
TEST_F(TutorialDownloadTest, AStalledTransferFailsAndResumes) {
    auto stallClock = std::make_shared<core::ManualClock>(0);
    server->dripAfter(100 * 1024);
    auto stepped = settings(30);
    stepped.stallClock = stallClock;
    const auto d = Downloader::initWithUuid("TutorialVideo01", stepped);
    auto heard = std::make_shared<Heard>();
    d->startDownload([heard](bool ok, const net::DownloadFailure& failure) {
        heard->ok = ok, heard->reason = failure.detail, heard->kind = failure.kind;
    });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return server->dripped() > 2; }));
    stallClock->advance(29);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return server->dripped() > 6; }));
    EXPECT_FALSE(heard->ok.has_value()) << "not yet 30 seconds";
    stallClock->advance(2);
    // The stall counts from the last kilobyte the transfer itself saw come, which a slow machine
    // may see well after the server sent it: thirty seconds more end it then.
    if (!core::RunLoop::runUntil([&] { return heard->ok.has_value(); }, 5)) stallClock->advance(30);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return heard->ok.has_value(); }));
    EXPECT_FALSE(*heard->ok);
    EXPECT_NE(heard->reason.find("stalled: fewer than 1024 bytes came in 30 seconds"), std::string::npos) << heard->reason;
    EXPECT_EQ(heard->kind, net::DownloadFailureKind::cutOff);
    const auto kept = fs::file_size(folder() / "TutorialVideo01.zip.part");
    EXPECT_GE(kept, 100u * 1024);
    EXPECT_TRUE(hasResumeData());

    server->release();
    const Heard resumed = run(*d);
    ASSERT_TRUE(resumed.ok.value()) << resumed.reason;
    EXPECT_EQ(server->ranges(), (std::vector<std::string>{"", "bytes=" + std::to_string(kept) + "-"}));
    EXPECT_TRUE(fileBytes(folder() / "TutorialVideo01.mov") == movie);
}

// Resume data is on disk from the moment the answer begins, so quitting (or a crash) in the middle
// of a transfer leaves a partial file the next run resumes, not one it orphans.
TEST_F(TutorialDownloadTest, QuittingDuringATransferKeepsItsResumeData) {
    server->holdAfter(100 * 1024);
    {
        const auto d = downloader();
        d->startDownload([](bool, const net::DownloadFailure&) {});
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return server->isHolding() && hasResumeData(); }));
        ASSERT_TRUE(d->isDownloadGoingOn());
        const auto stored = core::readJsonObject(core::UserDefaults::suite("DownloaderNewQuillon").file());
        ASSERT_TRUE(stored) << stored.error();
        ASSERT_TRUE(stored->contains(resumeKey())) << "kept while the transfer runs, before any stop";
        EXPECT_EQ((*stored)[resumeKey()]["tmpPath"], (folder() / "TutorialVideo01.zip.part").string());
        core::NotificationCenter::defaultCenter().post(ui::applicationWillTerminateNotification);
        server->release();
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return !d->isDownloadGoingOn(); }));
    }
    const auto kept = fs::file_size(folder() / "TutorialVideo01.zip.part");
    const Heard next = run(*downloader());  // the next run
    ASSERT_TRUE(next.ok.value()) << next.reason;
    EXPECT_EQ(server->ranges(), (std::vector<std::string>{"", "bytes=" + std::to_string(kept) + "-"}));
    EXPECT_TRUE(fileBytes(folder() / "TutorialVideo01.mov") == movie);
    EXPECT_EQ(filesUnder(folder()), std::vector<std::string>{"TutorialVideo01.mov"});
}

// The movie is there already (its flag unset): the downloaded archive is not unpacked over it and
// is removed.
TEST_F(TutorialDownloadTest, AnArchiveForAMovieThatIsThereIsRemoved) {
    fs::create_directories(folder());
    std::ofstream(folder() / "TutorialVideo01.mov", std::ios::binary) << "the movie that is there";
    const auto d = downloader();
    const Heard heard = run(*d);
    ASSERT_TRUE(heard.ok.value()) << heard.reason;
    EXPECT_EQ(filesUnder(folder()), std::vector<std::string>{"TutorialVideo01.mov"});
    EXPECT_EQ(fileBytes(folder() / "TutorialVideo01.mov"), "the movie that is there");
    EXPECT_TRUE(flag());
}

TEST_F(TutorialDownloadTest, WithoutAnIdentifierEveryStartAnswersFalse) {
    bool heard = true;
    net::DownloadFailure failure;
    Downloader::init()->startDownload([&](bool ok, const net::DownloadFailure& why) { heard = ok, failure = why; });
    EXPECT_FALSE(heard);
    EXPECT_FALSE(failure.detail.empty());
    EXPECT_EQ(failure.kind, net::DownloadFailureKind::notOnServer);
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
