// Links of the app's own scheme: which ones are taken, what they post, and what they never do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppStoreReview.hpp"
#include "app/ZVRDeeplink.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/net/PercentEncoding.hpp"
#include "tests/app/NoMailProgram.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

// No browser or mail program of the desktop opens during the tests: store pages go to a stand-in
// that answers as the test says, mail to the outbox.
class Deeplinks : public ::testing::Test {
protected:
    void SetUp() override {
        // Both schemes go to the same counter, so a page is counted whichever of the two its
        // address uses.
        for (const char* scheme : {"http", "https"})
            media::URLOpener::shared().setHandler(scheme, [this](const std::string&) {
                ++pagesOpened;
                return pageOpens;
            });
    }
    void TearDown() override {
        core::RunLoop::runUntilIdle();  // opens still queued reach the stand-in while it lives
        // The handlers capture this fixture while the opener is shared, so they must be gone
        // before the fixture is destroyed, or a later open would call into a dead object.
        for (const char* scheme : {"http", "https"}) media::URLOpener::shared().setHandler(scheme, nullptr);
    }

    test::TempRoot root;
    test::NoMailProgram noMail;
    bool pageOpens = false;
    int pagesOpened = 0;
};

// A link, whether the handler takes it, and what its "newcontent" posts.
struct LinkCase {
    std::string url;
    bool taken;
    bool posts;
    // Empty both when nothing is posted and when the post carries no category; `posts` tells the
    // two apart.
    std::optional<std::string> category;
};

// Sends each link with a fresh observer and compares the answer, the number of posts and the
// category. The run loop is not turned in between, so the notification has to arrive before
// requestToOpenURL returns.
void expectAnswers(const std::vector<LinkCase>& cases) {
    for (const auto& c : cases) {
        // Some links run to 200000 characters, so a failure message shows only the first 80.
        const std::string shown = c.url.substr(0, 80);
        int posted = 0;
        std::optional<std::string> category;
        // The callback writes to `posted` and `category` by reference, so it must not be called
        // after this pass ends. The token is declared after them and is therefore destroyed first.
        auto token = core::NotificationCenter::defaultCenter().addObserver(
            ZVRDeeplink::accessoriesPromoNotification, [&](const core::Notification& note) {
                ++posted;
                if (const auto* name = note.value<std::string>(ZVRDeeplink::categoryNameKey)) category = *name;
            });
        EXPECT_EQ(ZVRDeeplink::sharedZVRDeeplink().requestToOpenURL(c.url), c.taken) << shown;
        // An exact count, so a link that posts twice fails as well.
        EXPECT_EQ(posted, c.posts ? 1 : 0) << shown;
        EXPECT_EQ(category, c.category) << shown;
    }
}

TEST_F(Deeplinks, TheSchemeAndHostDecideTheAnswerAndNewContentPostsItsCategory) {
    // When a name repeats, the last piece wins, even if it does not decode:
    // "category=Pets&category=%zz" posts no category rather than Pets. A value ends at a second
    // equals sign, so "a=b" gives "a". Scheme and host are matched by case.
    expectAnswers({
        {"pellix://newcontent?category=Summer+Hats", true, true, "Summer Hats"},
        {"pellix://newcontent?x=1&category=Cat%201&category=Pets", true, true, "Pets"},
        {"pellix://newcontent?category=Cat%201", true, true, "Cat 1"},
        {"pellix://newcontent?category=%C3%89t%C3%A9", true, true, "\xC3\x89t\xC3\xA9"},
        {"pellix://newcontent", true, true, std::nullopt},
        {"pellix://newcontent?category", true, true, std::nullopt},
        {"pellix://newcontent?category=Pets&category=%zz", true, true, std::nullopt},
        {"pellix://newcontent?category=a=b", true, true, "a"},
        {"pellix://rate", true, false, std::nullopt},
        {"pellix://contactus", true, false, std::nullopt},
        {"pellix://notification", true, false, std::nullopt},
        {"pellix://other?category=x", false, false, std::nullopt},
        {"pellix://NEWCONTENT?category=x", false, false, std::nullopt},
        {"PELLIX://rate", false, false, std::nullopt},
        {"https://newcontent?category=x", false, false, std::nullopt},
        {"pellix:", false, false, std::nullopt},
        {"not a url", false, false, std::nullopt},
        {"", false, false, std::nullopt},
    });
}

// Links as anyone outside may write them: each is answered, none opens a page or a mail, and a
// piece that does not decode to text is dropped rather than passed on.
TEST_F(Deeplinks, BadInputIsAnsweredWithoutOpeningAnythingOrFailing) {
    // The first text puts 10000 differently named pieces ahead of the real category, which must
    // still be found. The second repeats `category` with values such as "%z0", which must displace
    // the good one before them.
    std::string manyPieces, manyBadPieces;
    for (int i = 0; i < 10000; ++i) {
        manyPieces += "p" + std::to_string(i) + "=" + std::to_string(i) + "&";
        manyBadPieces += "category=%z" + std::to_string(i) + "&";
    }
    const std::string longText(200000, 'a');
    expectAnswers({
        {"pellix://newcontent?" + manyPieces + "category=Pets", true, true, "Pets"},
        {"pellix://newcontent?category=Pets&" + manyBadPieces, true, true, std::nullopt},
        {"pellix://newcontent?category=" + longText + "%zz", true, true, std::nullopt},
        {"pellix://" + longText + "?category=x", false, false, std::nullopt},
        {"pellix://newcontent" + longText, false, false, std::nullopt},
        {"pellix://newcontentx?category=x", false, false, std::nullopt},
        {"pellix://newcontent.example.com?category=x", false, false, std::nullopt},
        {"pellix://contactus@rate", false, false, std::nullopt},
        {"pellix:///contactus", false, false, std::nullopt},
        // percent-encoding that does not decode, or decodes to bytes that are no text
        {"pellix://newcontent?category=%", true, true, std::nullopt},
        {"pellix://newcontent?category=%%41", true, true, std::nullopt},
        {"pellix://newcontent?category=%4", true, true, std::nullopt},
        {"pellix://newcontent?category=%G1", true, true, std::nullopt},
        {"pellix://newcontent?category=%FF%FE", true, true, std::nullopt},
        {"pellix://newcontent?category=%C0%AF", true, true, std::nullopt},
        {"pellix://newcontent?category=%E2%82", true, true, std::nullopt},
        {"pellix://newcontent?category=%ED%A0%80", true, true, std::nullopt},
        {"pellix://newcontent?%zz=1&category=Pets", true, true, "Pets"},
        // text that is no URL: not UTF-8, or with control characters
        {"pellix://newcontent?category=\xFF", false, false, std::nullopt},
        {"pellix://rate\xC0\xAF", false, false, std::nullopt},
        {"pellix://contactus\xE2\x82", false, false, std::nullopt},
        {"pellix://contactus\n", false, false, std::nullopt},
        {std::string("pellix://rate\0", 14), false, false, std::nullopt},
    });
    // Opens are queued, so without this the count could be zero merely because nothing had run
    // yet.
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(pagesOpened, 0);
    EXPECT_FALSE(std::filesystem::exists(core::Paths::documents() / "Outbox")) << "no mail was composed";
}

TEST_F(Deeplinks, ARateLinkMarksTheAppRatedOnlyWhenTheStorePageOpened) {
    auto& defaults = core::UserDefaults::standard();
    struct Case {
        const char* name;
        std::optional<std::string> storeIdentifier;
        bool opens;
        int pages;  // store pages handed to the browser
    } cases[] = {
        {"no store page in this build", std::nullopt, true, 0},
        {"no browser", "42", false, 1},
        {"opened", "42", true, 1},
    };
    // The rows share one set of defaults, so their order matters: the row without an identifier
    // comes before one is stored, and the row that sets the rated flags comes last, as nothing
    // here clears them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.storeIdentifier) defaults.setValue("AppStoreIdentifier", *c.storeIdentifier);
        pageOpens = c.opens;
        pagesOpened = 0;
        // The link is taken in all three cases; whether a page opened shows only in the flags.
        EXPECT_TRUE(ZVRDeeplink::sharedZVRDeeplink().requestToOpenURL("pellix://rate"));
        core::RunLoop::runUntilIdle();
        EXPECT_EQ(pagesOpened, c.pages);
        // Both a page and a successful open are needed: the second row has one page but a refusal,
        // so false; the third has both, so true.
        const bool rated = c.pages > 0 && c.opens;
        EXPECT_EQ(defaults.boolForKey(Rateus::isRatedKey), rated);
        EXPECT_EQ(defaults.boolForKey(Rateus::visitReviewPageKey), rated);
    }
    defaults.removeObject("AppStoreIdentifier");
}

TEST_F(Deeplinks, QueryPiecesArePercentDecodedAfterPlusSigns) {
    struct Case {
        std::string text;
        std::optional<std::string> decoded;
    } cases[] = {{"a%20b", "a b"}, {"%41%62", "Ab"}, {"100%", std::nullopt}, {"%4", std::nullopt}, {"%g1", std::nullopt}, {"", ""}};
    // An empty text decodes to an empty string, which is distinct from the nullopt of a failed
    // decode.
    for (const auto& c : cases) EXPECT_EQ(net::percentDecoded(c.text), c.decoded) << c.text;
    // Plus signs become spaces before the escapes are decoded, so "1+2" gives "1 2" while "%2B"
    // stays a real plus; the other order would turn it into a space. The piece "c" has no equals
    // sign and is left out.
    EXPECT_EQ(ZVRDeeplink::queryPieces("a=1+2&b=%2B&c"), (std::map<std::string, std::string>{{"a", "1 2"}, {"b", "+"}}));
}

}  // namespace
}  // namespace pellix
