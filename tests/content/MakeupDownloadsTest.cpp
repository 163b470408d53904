// The pictures of lip, hair and eyelash records, fetched from the generated content tree served
// over HTTP: delegates told once all are present, one transfer per picture, and bad answers.
#include <gtest/gtest.h>

#include "content/EyelashModel.hpp"
#include "content/HairRecolorModel.hpp"
#include "content/LipRecolorModel.hpp"
#include "platform/net/ImageDownloader.hpp"
#include "tests/content/MakeupFixture.hpp"

namespace pellix {
namespace {

using Json = cloud::DatabaseValue;
using test::CountingDelegate;
using test::PictureServer;

// The picture downloader is shared by the whole process and keeps pictures in memory, so it is
// emptied before each test. Otherwise a picture fetched by an earlier test could be answered from
// memory and the counts of requests would no longer hold.
class MakeupDownloadsTest : public test::MakeupFixture {
protected:
    void SetUp() override {
        // A failed assertion in the base SetUp returns only from that function, so the clearing
        // below still runs; GoogleTest then skips the test body.
        MakeupFixture::SetUp();
        net::ImageDownloader::shared().clearMemory();
    }
    // Runs the main queue until the record has no download running and nothing is left to run.
    template <class Record>
    void settle(const Record& record) {
        // The two numbers count the running transfers of the record's first and second picture,
        // {1, 1} while both run. The assertion returns only from settle, so after a timeout the
        // calling test goes on with its own checks.
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return record->dowloaderLeave() == std::array<std::int64_t, 2>{0, 0}; }));
        // Calls to the delegate may still be queued when the counts reach zero; running them here
        // makes the exact counts the tests compare reliable.
        core::RunLoop::runUntilIdle();
    }
    // Cuts the server's base URL off a record's location, because the server counts requests and
    // sets faults by relative path. The location must hold a value and begin with that base: base
    // + "makeup/lip/Glossy/301/lip_up.png" gives "makeup/lip/Glossy/301/lip_up.png".
    std::string path(const std::optional<std::string>& url) const { return url->substr(contentServer.baseURL().size()); }
};

TEST_F(MakeupDownloadsTest, ALipLookWithTwoPicturesTellsItsDelegateOnceBothAreThere) {
    const auto model = LipRecolorModel::create(Json{{"id", 301}, {"imageCount", 2}}, "Glossy", 2, 0, locations);
    ASSERT_TRUE(model);
    // Glossy look 1 of the generated tree lives under id 201; serve its files under this record's paths.
    for (const char* file : {"lip_up.png", "lip_down.png"}) {
        std::ifstream in(test::generatedServerTree() / "makeup/lip/Glossy/201" / file, std::ios::binary);
        contentServer.setBody(std::string("makeup/lip/Glossy/301/") + file,
                              std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    auto delegate = std::make_shared<CountingDelegate>();
    model->setDownloadDelegate(delegate);
    // With pictures still missing, setting the delegate tells it nothing; compare the complete
    // record further down.
    EXPECT_EQ(delegate->calls, 0);
    model->downloadLipImages();
    model->downloadLipImages();  // each picture is already running
    // Still one each and not two: the second call started no transfer for a picture already on its
    // way. The request counts below confirm it from the server's side.
    EXPECT_EQ(model->dowloaderLeave(), (std::array<std::int64_t, 2>{1, 1}));
    settle(model);
    EXPECT_TRUE(model->isDownloaded());
    EXPECT_TRUE(model->getUpperLipImage() && model->getLowerLipImage());
    EXPECT_NE(model->getUpperLipImage(), model->getLowerLipImage());
    EXPECT_EQ(contentServer.requests(path(model->upper_lip_url)), 1);
    EXPECT_EQ(contentServer.requests(path(model->lower_lip_url)), 1);
    // Told when the second picture arrived and once more by each call's group completion.
    EXPECT_EQ(delegate->calls, 3);
    EXPECT_TRUE(console.contains("downloader :: progress "));

    // A new delegate on a complete record hears at once.
    auto later = std::make_shared<CountingDelegate>();
    model->setDownloadDelegate(later);
    EXPECT_EQ(later->calls, 1);
    // The record does not keep a cell alive.
    std::weak_ptr<CountingDelegate> gone = later;
    // This drops the last strong pointer, so the weak one expires only if the record holds its
    // delegate weakly too.
    later.reset();
    EXPECT_TRUE(gone.expired());
    // Nothing is compared here: the call has to get by with a delegate that no longer exists.
    model->notifyIfDownloaded();
}

TEST_F(MakeupDownloadsTest, AColourLookFetchesNothingAndTellsItsDelegateTwice) {
    // Relies on the first Matte item of the generated catalogue having no pictures, which makes
    // the record complete from the start.
    const auto model = LipRecolorModel::create(catalogueItem("lip", "Matte", 0), "Matte", 1, 0, locations);
    ASSERT_TRUE(model);
    auto delegate = std::make_shared<CountingDelegate>();
    model->setDownloadDelegate(delegate);
    EXPECT_EQ(delegate->calls, 1);
    model->downloadLipImages();
    EXPECT_EQ(delegate->calls, 2);
    core::RunLoop::runUntilIdle();
    // The calls add up as one on setting the delegate, one directly from downloadLipImages and one
    // that arrives only when the main queue runs.
    EXPECT_EQ(delegate->calls, 3);
}

// The delegate hears the kind of each failure beside its details: a picture of the wrong size
// counts as a damaged file.
TEST_F(MakeupDownloadsTest, BadPictureAnswersLeaveTheRecordIncompleteWithALine) {
    struct Case {
        const char* name;
        // Takes the path as an argument because the location is known only once the record has
        // been created.
        std::function<void(const std::string& path)> serve;
        const char* reason;
        net::DownloadFailureKind kind;
    };
    // A well-formed picture of 64 x 32, so in the wrong size case decoding succeeds and only the
    // check of the measures can refuse it.
    const std::string tinyPng = [] {
        const auto bytes = img::Image::make(img::Bitmap(64, 32))->encodePNG().value();
        return std::string(bytes.begin(), bytes.end());
    }();
    const std::vector<Case> cases = {
        {"missing", [&](const std::string& p) { contentServer.setFault(p, PictureServer::Fault::notFound); }, "HTTP 404",
         net::DownloadFailureKind::notOnServer},
        {"truncated", [&](const std::string& p) {
             contentServer.setBody(p, tinyPng + tinyPng);
             contentServer.setFault(p, PictureServer::Fault::truncated);
         }, "failed", net::DownloadFailureKind::cutOff},
        {"not a picture", [&](const std::string& p) { contentServer.setBody(p, "{\"error\": 1}"); }, "not a picture",
         net::DownloadFailureKind::damaged},
        {"a lookup of the wrong size", [&](const std::string& p) { contentServer.setBody(p, tinyPng); }, "not 512 x 512",
         net::DownloadFailureKind::damaged},
    };
    // Raised before each use, so the four cases get ids 901 to 904 and a location each; no fault
    // or body set for one case can reach another.
    std::int64_t id = 900;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = HairRecolorModel::create(
            Json{{"id", ++id}, {"method", "lut"}, {"imagecount", 1}, {"parent_path", "natural"}}, "Natural", 1, 0, locations);
        ASSERT_TRUE(model);
        // Has to stand between creating the record, which fixes the location, and downloadImages,
        // which asks for it.
        c.serve(path(model->image_path_white));
        auto delegate = std::make_shared<CountingDelegate>();
        model->setDownloadDelegate(delegate);
        model->downloadImages();
        settle(model);
        EXPECT_FALSE(model->isDownloaded());
        EXPECT_FALSE(model->image_white());
        // The end of a download tells the delegate of success only if the record is complete.
        EXPECT_EQ(delegate->calls, 0);
        ASSERT_EQ(delegate->failures.size(), 1u) << "the delegate hears why";
        EXPECT_EQ(delegate->failures[0].kind, c.kind);
        EXPECT_NE(delegate->failures[0].detail.find(c.reason), std::string::npos) << delegate->failures[0].detail;
        EXPECT_NE(delegate->failures[0].detail.find(*model->image_path_white), std::string::npos)
            << "the details name the picture's location";
        const auto lines = console.lines();
        // Location and reason must stand in the same line; two separate searches of the console
        // could be satisfied by two unrelated lines.
        const bool reported = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with("downloder error " + *model->image_path_white + " :: ") &&
                   line.find(c.reason) != std::string::npos;
        });
        EXPECT_TRUE(reported) << c.reason;
    }
}

TEST_F(MakeupDownloadsTest, AServerThatWasDownServesTheNextRequestOnceItIsBack) {
    const auto model = HairRecolorModel::create(catalogueItem("hair", "Natural", 2), "Natural", 1, 2, locations);
    ASSERT_TRUE(model);
    auto delegate = std::make_shared<CountingDelegate>();
    model->setDownloadDelegate(delegate);
    contentServer.stop();
    model->downloadImages();
    settle(model);
    EXPECT_FALSE(model->isDownloaded());
    EXPECT_TRUE(console.contains("downloder error " + *model->image_path_white + " :: "));
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0].kind, net::DownloadFailureKind::noConnection);

    // The record keeps the locations it was created with, so the retry can succeed only if the
    // server comes back at the same base URL.
    contentServer.start();
    model->downloadImages();
    settle(model);
    EXPECT_TRUE(model->isDownloaded());
    EXPECT_EQ(model->getWhiteImage()->pixelWidth(), 512);
    // A record with a single picture gives its white one for both, so on this complete record a
    // different dark picture shows that a second one came.
    EXPECT_NE(model->getDarkImage(), model->getWhiteImage());
    // Both calls belong to the second attempt; the failed one added only its failure.
    EXPECT_EQ(delegate->calls, 2);
    EXPECT_EQ(delegate->failures.size(), 1u);
    // Complete: nothing more is fetched, the delegate is told once.
    model->downloadImages();
    EXPECT_EQ(delegate->calls, 3);
    EXPECT_EQ(model->dowloaderLeave(), (std::array<std::int64_t, 2>{0, 0}));
}

TEST_F(MakeupDownloadsTest, AnEyelashPictureLoadsOnceAtATimeAndIsAskedForAgainWhenPresent) {
    const auto model = EyelashModel::create(catalogueItem("eye", "Natural", 0), "Natural", 1, 0, locations);
    ASSERT_TRUE(model);
    auto delegate = std::make_shared<CountingDelegate>();
    model->setDownloadDelegate(delegate);
    model->downloadImage();
    // An eyelash record has one picture and shows a running transfer by this flag, set before
    // downloadImage returns, instead of by a pair of counts.
    EXPECT_TRUE(model->isDownloading);
    model->downloadImage();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return !model->isDownloading; }));
    core::RunLoop::runUntilIdle();
    EXPECT_TRUE(model->isDownloaded());
    // One call for two downloadImage calls: the second, made while the first was running, adds
    // neither a request nor a call.
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_EQ(contentServer.requests(path(model->eyeLashURL)), 1);

    model->downloadImage();  // told at once, then again when the (cached) picture is back
    EXPECT_EQ(delegate->calls, 2);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return !model->isDownloading; }));
    EXPECT_EQ(delegate->calls, 3);

    // Relies on the generated tree having no eyelash picture for id 77, so that the server answers
    // 404.
    const auto missing = EyelashModel::create(Json{{"id", 77}, {"apexHeight", 80}, {"baseWidth", 480}}, "Natural", 1, 1, locations);
    auto waiting = std::make_shared<CountingDelegate>();
    missing->setDownloadDelegate(waiting);
    missing->downloadImage();
    // The failure is checked without draining the queue first, so it must have reached the
    // delegate by the time the flag falls.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return !missing->isDownloading; }));
    EXPECT_FALSE(missing->isDownloaded());
    EXPECT_EQ(waiting->calls, 0);
    ASSERT_EQ(waiting->failures.size(), 1u);
    EXPECT_EQ(waiting->failures[0].kind, net::DownloadFailureKind::notOnServer);
    EXPECT_NE(waiting->failures[0].detail.find("HTTP 404"), std::string::npos) << waiting->failures[0].detail;
    // Eyelash records begin this line with "downloader :: error ", hair records with "downloder
    // error "; a search for one does not find the other.
    EXPECT_TRUE(console.contains("downloader :: error " + *missing->eyeLashURL + " :: "));
}

}  // namespace
}  // namespace pellix
