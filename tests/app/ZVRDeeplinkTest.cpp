// Links of the app's own scheme: which ones are taken, what they post, and what they never do.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/AppStoreReview.hpp"
#include "app/ZVRDeeplink.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/core/UserDefaults.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/net/PercentEncoding.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

// Keeps the desktop's mail program out of the test: the mail goes to the outbox.
class NoMailProgram {
public:
    NoMailProgram() {
        if (const char* path = std::getenv("PATH")) saved_ = path;
        ::setenv("PATH", "", 1);
    }
    ~NoMailProgram() { ::setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

// No browser or mail program of the desktop opens during the tests: store pages go to a stand-in
// that answers as the test says, mail to the outbox.
class Deeplinks : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* scheme : {"http", "https"})
            media::URLOpener::shared().setHandler(scheme, [this](const std::string&) {
                ++pagesOpened;
                return pageOpens;
            });
    }
    void TearDown() override {
        core::RunLoop::runUntilIdle();  // opens still queued reach the stand-in while it lives
        for (const char* scheme : {"http", "https"}) media::URLOpener::shared().setHandler(scheme, nullptr);
    }

    test::TempRoot root;
    NoMailProgram noMail;
    bool pageOpens = false;
    int pagesOpened = 0;
};

TEST_F(Deeplinks, TheSchemeAndHostDecideTheAnswerAndNewContentPostsItsCategory) {
    struct Case {
        std::string url;
        bool taken;
        bool posts;
        std::optional<std::string> category;
    } cases[] = {
        {"pellix://newcontent?category=Summer+Hats", true, true, "Summer Hats"},
        {"pellix://newcontent?x=1&category=Cat%201&category=Pets", true, true, "Pets"},
        {"pellix://newcontent?category=Cat%201", true, true, "Cat 1"},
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
    };
    for (const auto& c : cases) {
        int posted = 0;
        std::optional<std::string> category;
        auto token = core::NotificationCenter::defaultCenter().addObserver(
            ZVRDeeplink::accessoriesPromoNotification, [&](const core::Notification& note) {
                ++posted;
                if (const auto* name = note.value<std::string>(ZVRDeeplink::categoryNameKey)) category = *name;
            });
        EXPECT_EQ(ZVRDeeplink::sharedZVRDeeplink().requestToOpenURL(c.url), c.taken) << c.url;
        EXPECT_EQ(posted, c.posts ? 1 : 0) << c.url;
        EXPECT_EQ(category, c.category) << c.url;
    }
}

TEST_F(Deeplinks, ARateLinkMarksTheAppRatedOnlyWhenTheStorePageOpened) {
    for (bool opens : {false, true}) {
        pageOpens = opens;
        EXPECT_TRUE(ZVRDeeplink::sharedZVRDeeplink().requestToOpenURL("pellix://rate"));
        core::RunLoop::runUntilIdle();
        EXPECT_EQ(core::UserDefaults::standard().boolForKey(Rateus::isRatedKey), opens);
        EXPECT_EQ(core::UserDefaults::standard().boolForKey(Rateus::visitReviewPageKey), opens);
    }
    EXPECT_EQ(pagesOpened, 2);
}

TEST_F(Deeplinks, QueryPiecesArePercentDecodedAfterPlusSigns) {
    struct Case {
        std::string text;
        std::optional<std::string> decoded;
    } cases[] = {{"a%20b", "a b"}, {"%41%62", "Ab"}, {"100%", std::nullopt}, {"%4", std::nullopt}, {"%g1", std::nullopt}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(net::percentDecoded(c.text), c.decoded) << c.text;
    EXPECT_EQ(ZVRDeeplink::queryPieces("a=1+2&b=%2B&c"), (std::map<std::string, std::string>{{"a", "1 2"}, {"b", "+"}}));
}

}  // namespace
}  // namespace pellix
