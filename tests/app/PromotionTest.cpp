/*
 * Checks promotions from the database record to the card on screen: which records are kept, when a
 * card is shown, what its tap opens, how its picture is fetched and how the strip of cards slides
 * in over a scroll view. Records become Promotion objects through PromotionContainer, then
 * DynamicContent items, which the strip and its viewer show as cells. The launch count, the link
 * handlers and the image downloader are shared by the whole process, so the fixtures and helpers
 * set them up and clear them around a test. Work that finishes later is awaited by running the run
 * loop or by advancing a manual clock.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/CustomFlow.hpp"
#include "app/DynamicContent.hpp"
#include "app/DynamicContentCollectionView.hpp"
#include "app/DynamicContentCollectionViewCell.hpp"
#include "app/DynamicContentViewer.hpp"
#include "app/PromotionAdCell.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/ui/Label.hpp"
#include "platform/net/ImageDownloader.hpp"
#include "projects/AsynchImage.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "services/AdvertiseIDs.hpp"
#include "tests/content/ArchiveServer.hpp"
#include "tests/services/ScriptedAdProvider.hpp"
#include "platform/ui/Compositor.hpp"
#include "app/PromotionContainer.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/UserDefaults.hpp"
#include "content/ContentServer.hpp"
#include "platform/cloud/LocationAllowList.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/ui/CollectionView.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/support/ScopedScreenScale.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
using Json = cloud::DatabaseValue;

namespace {

// Stands in for the desktop's handlers of the schemes given; notes every link they are handed.
struct Desktop {
    // Each handler captures this object by address in a process-wide opener, so a Desktop must
    // stay where it was made for as long as its handlers are registered. Returning true reports
    // the link as opened.
    explicit Desktop(std::vector<std::string> schemes) : schemes_(std::move(schemes)) {
        for (const auto& scheme : schemes_)
            media::URLOpener::shared().setHandler(scheme, [this](const std::string& url) {
                opened.push_back(url);
                return true;
            });
    }
    // Clears the handlers, because they would otherwise write into a destroyed object when a later
    // test opens a link. The schemes are left with no handler; whatever was registered before is
    // not put back.
    ~Desktop() {
        for (const auto& scheme : schemes_) media::URLOpener::shared().setHandler(scheme, nullptr);
    }
    // Links in the order they were handed over. Tests that check several actions clear it between
    // them, so that each comparison sees just the links of one action.
    std::vector<std::string> opened;

private:
    // Kept so that the destructor can unregister exactly what the constructor registered.
    std::vector<std::string> schemes_;
};

// Starts each test on launch number 1 with an empty picture cache, and removes the launch count
// afterwards. Tests of pictures or of visibility need this fixture; those of pure colour or layout
// rules do without it.
struct Promotions : ::testing::Test {
    test::TempRoot root;
    void SetUp() override {
        // Gives a known launch number, since records may ask for a minimum one; a test that needs
        // another number calls launches again.
        launches(1);
        // The shared downloader outlives each test: a server of an earlier test on the port this
        // test's server was given would otherwise answer from its cache without a request.
        net::ImageDownloader::shared().clearMemory();
        // Cleared along with the pictures: a port can be given out again, so an address that
        // failed in an earlier test may be a good one in this one.
        net::ImageDownloader::shared().clearFailedURLs();
    }
    void TearDown() override { core::UserDefaults::standard().removeObject(Promotion::launchCountKey); }
    static void launches(int n) { core::UserDefaults::standard().setValue(Promotion::launchCountKey, n); }
};

// Walks a table of records through shouldAddPromotion. Types 2 and 6 mirror each other: 2 shows
// its card when the link cannot be opened here, 6 when it can.
TEST_F(Promotions, VisibilityFollowsTheActionTypeTheLinkAndTheLaunchNumber) {
    // "pellix" links can be opened here (the app's own); web ones cannot, as with no browser.
    Desktop desktop({"pellix", "file", "javascript"});
    // Removing the web handlers is what makes the https rows count as links that cannot be opened;
    // with a handler in place the type 2 and type 6 results would swap.
    for (const char* web : {"http", "https"}) media::URLOpener::shared().setHandler(web, nullptr);
    struct Case {
        const char* name;
        Json record;
        int launch;
        bool shown;
    };
    // The launch limit is inclusive: with 5 asked for, launch 4 hides the card while 5 and 9 show
    // it. In the file store link row the https link cannot be opened, so type 2 alone would show
    // the card; the store link is what hides it. The last row holds the text "1" rather than the
    // number, so it is not taken for type 1 and the card is shown.
    const std::vector<Case> cases{
        {"type 2, its app is there", {{"actionType", 2}, {"actionLink", "pellix://rate"}}, 1, false},
        {"type 2, its app is not there", {{"actionType", 2}, {"actionLink", "https://example.org/"}}, 1, true},
        {"type 1 never", {{"actionType", 1}}, 1, false},
        {"type 5 never", {{"actionType", 5}}, 1, false},
        {"type 6 when it can open", {{"actionType", 6}, {"actionLink", "pellix://contactus"}}, 1, true},
        {"type 6 when it cannot", {{"actionType", 6}, {"actionLink", "https://example.org/"}}, 1, false},
        {"type 0 always", {{"actionType", 0}, {"title", "Hats"}}, 1, true},
        {"from launch 5, on launch 4", {{"promotion_from_launch_no", 5}}, 4, false},
        {"from launch 5, on launch 5", {{"promotion_from_launch_no", 5}}, 5, true},
        {"from launch 5, on launch 9", {{"promotion_from_launch_no", 5}}, 9, true},
        {"a file link", {{"actionType", 0}, {"actionLink", "file:///etc/passwd"}}, 1, false},
        {"a script link", {{"actionType", 6}, {"actionLink", "javascript:alert(1)"}}, 1, false},
        {"a file store link", {{"actionType", 2}, {"actionLink", "https://x/"}, {"appStoreLink", "file:///x"}}, 1, false},
        {"a type of another kind", {{"actionType", "1"}}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the record is turned into a promotion, so the row holds whether the count is
        // read at creation or at the question.
        launches(c.launch);
        EXPECT_EQ(Promotion::initWithInfo(c.record)->shouldAddPromotion(), c.shown);
    }
    EXPECT_TRUE(desktop.opened.empty()) << "deciding opens nothing";
}

// Runs performAction on each record and compares the links that reach the desktop. For type 2 the
// store link wins over the action link when both are present.
TEST_F(Promotions, ActionsOpenOnlyWebAndAppLinks) {
    // Handlers for file and javascript are registered on purpose: if such a link were passed on it
    // would be noted here, so an empty list shows that the promotion itself held it back and not
    // that nobody was there to take it.
    Desktop desktop({"https", "pellix", "file", "javascript"});
    struct Case {
        const char* name;
        Json record;
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases{
        {"type 2 opens the store link", {{"actionType", 2}, {"actionLink", "https://a/"}, {"appStoreLink", "https://store/"}}, {"https://store/"}},
        {"type 2 without one opens the link", {{"actionType", 2}, {"actionLink", "https://a/"}}, {"https://a/"}},
        {"type 0 opens the link", {{"actionType", 0}, {"actionLink", "pellix://newcontent?category=Hats"}}, {"pellix://newcontent?category=Hats"}},
        {"type 5 does nothing", {{"actionType", 5}, {"actionLink", "https://a/"}}, {}},
        {"no link", {{"actionType", 0}}, {}},
        {"a file link is refused", {{"actionType", 0}, {"actionLink", "file:///etc/passwd"}}, {}},
        {"a script link is refused", {{"actionType", 0}, {"actionLink", "JavaScript:alert(1)"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.opened.clear();
        Promotion::initWithInfo(c.record)->performAction();
        // Lets queued work finish before the comparison. Without it, a link opened a little later
        // would be missed in the rows that expect none and would turn up in the list of the next
        // row.
        core::RunLoop::runUntilIdle();
        EXPECT_EQ(desktop.opened, c.opened);
    }
}

// Covers the parser with good, empty and malformed text, then the colours a promotion derives from
// its record.
TEST(PromotionColours, AreReadAsHexadecimalWithWhiteForNothing) {
    struct Case {
        const char* text;
        double alpha;
        ui::Color colour;
    };
    // FF8000 splits into bytes 255, 128 and 0, and the alpha comes from the argument, not from the
    // text. Reading stops at the first character that is not a hexadecimal digit: "#12zz" gives
    // 0x12, which lands in the lowest byte, so only blue is set, at 18/255. "zz" has no digits and
    // gives 0, black, whereas empty text gives white. Twelve digits are more than a colour holds
    // and still give white.
    const Case cases[] = {
        {"#FF8000", 1, {1, 128 / 255.0, 0, 1}}, {"FF8000", 0.7, {1, 128 / 255.0, 0, 0.7}},
        {"", 1, ui::Color::white()},           {"zz", 1, ui::Color::black()},
        {"#12zz", 1, {0, 0, 0x12 / 255.0, 1}}, {"#FFFFFFFFFFFF", 1, ui::Color::white()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Promotion::colorFromHexString(c.text, c.alpha), c.colour);
    }
    // The subtitle has no colour of its own here: it takes the title's with alpha 0.7, so #336699
    // becomes 0.2, 0.4, 0.6 at 0.7. The action title's colour is absent from the record and falls
    // back to white.
    const auto promotion = Promotion::initWithInfo({{"titleColor", "#336699"}, {"actionBgColor", "#000000"}});
    EXPECT_EQ(promotion->getSubtitleColor(), (ui::Color{0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 0.7}));
    EXPECT_EQ(promotion->getActionButtonBGColor(), ui::Color::black());
    EXPECT_EQ(promotion->getActionTitleColor(), ui::Color::white());
}

// The database may hold promotions as a list or as an object with keys. A list keeps its order; an
// object goes by key as text, where "10" sorts before "a" and "b".
TEST_F(Promotions, RecordsKeepTheirOrderAndKeyedOnesGoByKey) {
    // A record without a title comes out as "?", so it still counts in the list instead of
    // vanishing from the comparison.
    const auto titles = [](const Json& value) {
        std::vector<std::string> out;
        for (const auto& p : PromotionContainer::promotionsFrom(value)) out.push_back(p->title.value_or("?"));
        return out;
    };
    EXPECT_EQ(titles(Json{{"b", {{"title", "B"}}}, {"a", {{"title", "A"}}}, {"10", {{"title", "Ten"}}}}),
              (std::vector<std::string>{"Ten", "A", "B"}));
    // The bare number 7 is no record and is skipped without ending the read, and the type 1 record
    // is dropped because it may not be shown. The two that remain keep their places relative to
    // each other.
    EXPECT_EQ(titles(Json::array({{{"title", "B"}}, 7, {{"title", "A"}}, {{"title", "Never"}, {"actionType", 1}}})),
              (std::vector<std::string>{"B", "A"}));
    EXPECT_TRUE(titles(Json("text")).empty());

    // Carries a promotion over to the content a card displays. The record has no subtitle, and the
    // content then holds empty text.
    const auto contents = DynamicContent::createContentsFromPromotion(
        PromotionContainer::promotionsFrom(Json::array({{{"title", "Hats"}, {"actionTitle", "Get"}, {"titleColor", "#FF0000"}}})));
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0]->title, "Hats");
    EXPECT_EQ(contents[0]->titleButton, "Get");
    EXPECT_EQ(contents[0]->colorTitle, (ui::Color{1, 0, 0, 1}));
    EXPECT_EQ(contents[0]->subTitle, "");
}

// Reads a document from disk twice: once with five records, of which the type 5 one is dropped to
// leave four, and once with no promotions at all.
TEST_F(Promotions, AReadGivesTheKeptRecordsOrNoneWhenNothingIsThere) {
    const auto document = root.path() / "database.json";
    // The unnamed stream closes at the end of this statement, so the whole document is on disk
    // before the container opens it.
    std::ofstream(document) << R"({"Promotion": {"Promotions": [
        {"title": "One", "bgContentLink": "file:///etc/hostname"}, {"title": "Two"},
        {"title": "Hidden", "actionType": 5}, {"title": "Three"}, {"title": "Four"}]}})";
    PromotionContainer container(cloud::Database(std::make_shared<cloud::DocumentFileSource>(document)));
    // The outer optional tells whether the answer has come, the inner one whether there were
    // promotions in it. A plain optional could not tell "still waiting" from "nothing there".
    std::optional<std::optional<PromotionContainer::Promotions>> got;
    container.readOnce([&](std::optional<PromotionContainer::Promotions> p) { got = std::move(p); });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return got.has_value(); }));
    ASSERT_TRUE(got->has_value());
    ASSERT_EQ((*got)->size(), 4u);
    EXPECT_EQ((**got)[3]->title, "Four");
    EXPECT_EQ((**got)[0]->pictureURL(), std::nullopt) << "pictures come only from web addresses";

    // Opening the stream again empties the file first, so the earlier records are gone and the
    // Promotion entry is absent.
    std::ofstream(document) << R"({"Other": 1})";
    PromotionContainer empty(cloud::Database(std::make_shared<cloud::DocumentFileSource>(document)));
    // Without this reset the wait below would end at once on the answer of the first read.
    got.reset();
    empty.readOnce([&](std::optional<PromotionContainer::Promotions> p) { got = std::move(p); });
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->has_value());
}

// The least a collection view needs: a fixed number of items and plain cells. The cells carry no
// content because only their places matter to the layout under test.
struct Cards : ui::CollectionViewDataSource {
    int count = 6;
    int numberOfItemsInSection(ui::CollectionView&, int) override { return count; }
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& cv, const ui::IndexPath& ip) override {
        return cv.dequeueReusableCell("Cell", ip);
    }
};

// Asks the layout directly where a fling should come to rest, without a finger or an animation.
TEST(PromotionStrip, AFlingMovesOneCardAndStopsAtTheEnds) {
    auto window = ui::test::makeWindow(320, 480);
    auto flow = std::make_shared<CustomFlow>();
    flow->setScrollDirection(ui::ScrollDirection::horizontal);
    flow->setItemSize({300, 160});
    flow->setMinimumLineSpacing(5);
    auto cards = std::make_shared<Cards>();  // five cards and the ad card
    auto strip = std::make_shared<ui::CollectionView>(core::Rect2D{{0, 0}, {320, 180}}, flow);
    strip->registerCell("Cell", [] { return std::make_shared<ui::CollectionViewCell>(); });
    strip->setContentInset({0, 16, 0, 10});  // the left inset apart from twice the spacing
    strip->setDataSource(cards);
    window->addSubview(strip);
    // The layout must have run before it can tell the items' frames, which the expected offsets
    // are worked out from.
    window->layoutIfNeeded();

    struct Case {
        int from;
        double velocity;
        int to;
    };
    // Only the sign of the velocity counts: one card forward, one back, or none at zero. The index
    // stays within 0 to 5, the ends of the six items, so a fling back from 0 and one forward from
    // 5 stay put.
    const Case cases[] = {{0, -1, 0}, {0, 0, 0}, {0, 1, 1}, {4, 1, 5}, {5, 1, 5}, {3, -1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.velocity));
        // The index is both input and output: the call starts from it and stores the card it
        // settles on. Setting it here keeps each row apart from the one before.
        flow->currentIndex = c.from;
        // The proposed x of 123 is replaced altogether, while the y of 7 must come back untouched.
        const core::Point2D target = flow->targetContentOffsetForProposedContentOffset({123, 7}, {c.velocity, 0});
        EXPECT_EQ(flow->currentIndex, c.to);
        // Twice the spacing of 5 is the 10 taken off here. If the first card begins at 0, its
        // target is -16; the next then begins at 300 + 5 = 305 and its target is 295, which leaves
        // an edge of the previous card in view.
        const double itemX = flow->layoutAttributesForItem({0, c.to})->frame().minX();
        EXPECT_EQ(target.x, itemX - (c.to == 0 ? 16 : 10)) << "the first card rests at the inset, the others two spacings in";
        EXPECT_EQ(target.y, 7);
    }
}

}  // namespace

namespace {

// Builds the strip straight from records, without the viewer, and follows one card's link by a tap
// on the card and another's by the button's own method.
TEST_F(Promotions, TheStripShowsACardPerPromotionAndATapRunsItsAction) {
    Desktop desktop({"https"});
    auto window = ui::test::makeWindow(375, 667);
    const auto contents = DynamicContent::createContentsFromPromotion(PromotionContainer::promotionsFrom(Json::array({
        {{"title", "Summer Hats"}, {"subtitle", "New this week"}, {"actionTitle", "Get now"}, {"actionLink", "https://a/"},
         {"titleColor", "#FFFFFF"}, {"actionBgColor", "#E8407A"}},
        {{"title", "Glasses"}, {"actionLink", "https://b/"}},
    })));
    auto strip = DynamicContentCollectionView::initWithFrame(
        {{0, 0}, {375, 180}}, DynamicContentViewer::stripLayout({375, 180}), contents);
    strip->setBackgroundColor(ui::Color::gray(0.3));
    window->addSubview(strip);
    window->layoutIfNeeded();

    // A collection view has cells only for items in view, so this works only after the layout pass
    // above. The casts are unchecked but keep a null pointer null, and the two assertions below
    // catch that.
    const auto first = std::static_pointer_cast<DynamicContentCollectionViewCell>(strip->cellForItem({0, 0}));
    const auto second = std::static_pointer_cast<DynamicContentCollectionViewCell>(strip->cellForItem({0, 1}));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The card is 160 high and 64/45 as wide, about 227.6. That is narrower than the 375 of the
    // strip, so the second card is partly in view and can be tapped.
    EXPECT_EQ(first->frame().size, (core::Size2D{160 * 64 / 45.0, 160}));
    EXPECT_EQ(first->lblHeader->text(), "Summer Hats");
    EXPECT_FALSE(first->btnGetNow->isHidden());
    EXPECT_TRUE(second->btnGetNow->isHidden()) << "no action title, no button";
    EXPECT_FALSE(first->contentView().viewWithTag(DynamicContentCollectionViewCell::activityIndicatorTag)->isHidden())
        << "waiting for a picture";
    // At scale 2 the 375 by 667 window gives a picture of 750 by 1334 pixels. It is written out to
    // be looked at; the test itself only asks that rendering and encoding succeed.
    const auto picture = ui::Compositor::render(*window, 2);
    ASSERT_TRUE(picture.has_value());
    const auto png = img::Image::make(std::move(*picture), 2)->encodePNG();
    ASSERT_TRUE(png.ok());
    std::ofstream(test::outputPath("settings/promotion-strip.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.value().data()), static_cast<std::streamsize>(png.value().size()));

    // Converting to no particular view gives window coordinates, which the finger works in. The
    // point is near the card's left corner, the part that is in view. This card has no button, so
    // the tap on the card alone must run its action.
    ui::test::Finger(*window).tap(second->convertPointTo({20, 20}, nullptr));
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(desktop.opened, std::vector<std::string>{"https://b/"});
    desktop.opened.clear();
    // Calls the button's handler directly and expects the first card's own link, showing that each
    // cell is tied to its own promotion.
    first->btnGetNowPressed();
    core::RunLoop::runUntilIdle();
    EXPECT_EQ(desktop.opened, std::vector<std::string>{"https://a/"});

    // Replaces the contents rather than adding to them: item 0 must now show what item 1 showed
    // before, so its cell has to be filled anew.
    strip->updateDataSourceWithContents({contents[1]});
    window->layoutIfNeeded();
    EXPECT_EQ(strip->numberOfItems(0), 1);
    EXPECT_EQ(std::static_pointer_cast<DynamicContentCollectionViewCell>(strip->cellForItem({0, 0}))->lblHeader->text(), "Glasses");
}

}  // namespace

namespace {

// Four records read once: the first three pictures are loaded before the answer, and all four
// are fetched, the fourth behind whatever the screens ask for.
TEST_F(Promotions, AReadAwaitsThreePicturesAndFetchesTheRest) {
    // The content server's address is read as a location so that the test servers can hand out the
    // files under its path.
    const auto tree = cloud::parseLocation(contentServerBaseURL());
    ASSERT_TRUE(tree);
    test::ArchiveServer pictures(tree->path), held(tree->path);
    // The fourth picture needs a server of its own, because holding back a shared one would hold
    // the first three as well.
    held.holdAfter(0);  // the fourth picture's server answers only when released
    const std::vector<std::string> urls = {pictures.baseURL() + "Promotions/crowns.png", pictures.baseURL() + "Promotions/sunglasses.png",
                                           pictures.baseURL() + "Promotions/rate.png", held.baseURL() + "Tutorials/lips.png"};
    Json records = Json::array();
    for (const auto& url : urls) records.push_back({{"title", url}, {"bgContentLink", url}});
    const auto document = root.path() / "database.json";
    std::ofstream(document) << Json{{"Promotion", {{"Promotions", records}}}}.dump();
    PromotionContainer container(cloud::Database(std::make_shared<cloud::DocumentFileSource>(document)));
    bool answered = false;
    container.readOnce([&](std::optional<PromotionContainer::Promotions> got) {
        // Set ahead of the assertions: a failed ASSERT leaves just this callback, and the wait
        // outside would otherwise run on until it gave up.
        answered = true;
        ASSERT_TRUE(got && got->size() == 4);
        // Pictures are looked up by address together with the longest side, so the size asked for
        // here has to be the one the read loads them at.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(net::ImageDownloader::shared().imageFromMemoryCache(urls[i], Promotion::pictureLongestSide())) << urls[i] << " was awaited";
        EXPECT_FALSE(net::ImageDownloader::shared().imageFromMemoryCache(urls[3], Promotion::pictureLongestSide())) << "the fourth was not";
    });
    // The answer has to come while the fourth server is still holding. A read that waited for all
    // four pictures would not get past this line.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return answered; }));
    held.release();
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return net::ImageDownloader::shared().imageFromMemoryCache(urls[3], Promotion::pictureLongestSide()) != nullptr; }))
        << "and fetched all the same";
}

// A card's picture goes ahead of the pictures asked for before it without haste: with every
// worker of the downloader busy and as many plain loads waiting, the card's picture is among the
// first transfers to start once the workers are free, and it comes while those loads still wait
// on their server.
TEST_F(Promotions, ACardsPictureGoesAheadOfPlainLoads) {
    const auto tree = cloud::parseLocation(contentServerBaseURL());
    ASSERT_TRUE(tree);
    test::ArchiveServer pictures(tree->path), busy(tree->path), waiting(tree->path);
    // With every server holding from the first request, a transfer that has started keeps its
    // worker, so the recorded paths show exactly which loads were begun.
    for (auto* server : {&pictures, &busy, &waiting}) server->holdAfter(0);
    auto& downloader = net::ImageDownloader::shared();
    // The count comes from the default settings. The wait on the busy server confirms that this
    // many transfers do run at once before the test builds on it.
    const int workers = net::ImageDownloaderSettings{}.workers;
    int plainDone = 0;
    // The number after the question mark makes each address different, so no load can be joined
    // with another or answered from the cache.
    const auto load = [&](const test::ArchiveServer& server, int i) {
        downloader.loadImage(server.baseURL() + "Promotions/rate.png?" + std::to_string(i), Promotion::pictureLongestSide(),
                             {}, nullptr, [&](const net::ImageDownloadResult&) { ++plainDone; });
    };
    for (int i = 0; i < workers; ++i) load(busy, i);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return busy.paths().size() == std::size_t(workers); })) << "the workers are not all busy";
    // Queued before the card's picture on purpose: in plain order of asking, these would take
    // every worker that comes free.
    for (int i = 0; i < workers; ++i) load(waiting, i);
    const auto promotion = Promotion::initWithInfo({{"bgContentLink", pictures.baseURL() + "Promotions/crowns.png"}});
    std::optional<img::ImagePtr> got;
    promotion->asynchFetch([&](img::ImagePtr picture) { got = std::move(picture); });
    busy.release();
    // Every server holds what it is asked: the freed workers each wait on the transfer they took.
    const auto started = [&] { return waiting.paths().size() + pictures.paths().size(); };
    // The freed workers take as many new loads as there are workers. With four, for example, that
    // must be the card's picture and three plain ones; in plain order it would be four plain ones
    // and no picture.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return started() == std::size_t(workers); }));
    EXPECT_EQ(pictures.paths().size(), 1u) << "the card's picture waited behind the plain loads";
    pictures.release();
    EXPECT_TRUE(core::RunLoop::runUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got && *got);
    // Just the loads of the busy server have been answered so far, one for each worker; those on
    // the waiting server are still held.
    EXPECT_EQ(plainDone, workers) << "a waiting load came before the card's picture";
    waiting.release();
    // Every callback must have run before the test returns, since they write to local variables by
    // reference. Both batches together make twice the number of workers.
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return plainDone == 2 * workers && got.has_value(); }));
}

// The card's picture redrawn at a size comes on the main queue at the screen's scale; only a web
// address gives a picture, and the card's own loader takes nothing else either.
TEST_F(Promotions, ASizedPictureComesOnTheMainQueueAndOnlyFromAWebAddress) {
    const test::ScopedScreenScale scale(2);
    const auto tree = cloud::parseLocation(contentServerBaseURL());
    ASSERT_TRUE(tree);
    test::ArchiveServer pictures(tree->path);
    const std::string web = pictures.baseURL() + "Promotions/crowns.png";
    const auto file = root.path() / "crowns.png";
    // A real, readable picture is put on disk, so that getting none for the file address comes
    // from the kind of address and not from a missing or broken file.
    ASSERT_TRUE(img::Image::make(img::Bitmap(cv::Mat(8, 8, CV_8UC4, cv::Scalar(0, 0, 255, 255))))->writePNG(file));
    struct Case {
        std::string link;
        bool pictured;
    };
    for (const Case& c : {Case{web, true}, Case{"file://" + file.string(), false}}) {
        SCOPED_TRACE(c.link);
        const auto promotion = Promotion::initWithInfo({{"bgContentLink", c.link}});
        // A null picture is an answer too. The outer optional ends the wait in both rows, and the
        // pointer inside tells whether there was a picture.
        std::optional<img::ImagePtr> got;
        bool onMain = false;
        promotion->asynchFetchImageWithSize({40, 30}, [&](img::ImagePtr picture) {
            onMain = core::isMainThread();
            got = std::move(picture);
        });
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return got.has_value(); }));
        EXPECT_TRUE(onMain);
        ASSERT_EQ(*got != nullptr, c.pictured);
        if (c.pictured) {
            // 40 by 30 points at the screen scale of 2 make 80 by 60 pixels.
            EXPECT_EQ((*got)->pixelWidth(), 80);
            EXPECT_EQ((*got)->pixelHeight(), 60);
        }
        // The loader exists even for the file address, but its link is then empty, so asking for
        // the loader gives no way round the rule on addresses.
        const auto& loader = promotion->imgLoader();
        ASSERT_TRUE(loader);
        EXPECT_EQ(promotion->imgLoader(), loader) << "made once";
        EXPECT_EQ(loader->imageLink(), c.pictured ? c.link : "") << "a file is never the loader's to read";
    }
}

// A label's shadow shows its white text on white.
TEST(PromotionCard, ALabelsShadowShowsItsTextOnALightGround) {
    auto label = std::make_shared<ui::Label>(core::Rect2D{{10, 10}, {100, 30}}, "Hats");
    label->setTextColor(ui::Color::white());
    auto ground = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {120, 50}});
    ground->setBackgroundColor(ui::Color::white());
    ground->addSubview(label);
    // The minimum is sought in a single channel, so the reshape lays the colour channels out as
    // plain numbers. On an opaque white ground every value, alpha included, is 255, and anything
    // lower must have been drawn over it.
    const auto darkest = [&] {
        const auto drawn = ui::Compositor::render(*ground, 1);
        double least = 255;
        if (drawn) cv::minMaxLoc(drawn->mat().reshape(1), &least);
        return least;
    };
    EXPECT_EQ(darkest(), 255) << "white on white: nothing shows";
    DynamicContentCollectionViewCell::addShadowToLabel(*label, 0.8);
    // A layer that clips to its bounds would cut off the part of the shadow that falls outside the
    // label.
    EXPECT_FALSE(label->layer().masksToBounds());
    EXPECT_LT(darkest(), 200) << "the shadow shows around the white text";
}

// A scroll view whose content the strip slides in above, in a window the host drives.
class PromotionViewer : public Promotions {
protected:
    // Declared before the host so that it is in place when the host is built and goes away after
    // it. Animations then move only when a test advances the time.
    core::ScopedManualClock clock;
    host::HeadlessHost host{ui::DeviceProfile::phone()};
    // Both the scroll view and the viewer sit in this screen's view, as siblings.
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::ScrollView> scroller;
    std::shared_ptr<test::ScriptedAdProvider> provider = std::make_shared<test::ScriptedAdProvider>();
    // Read through a callback each time the viewer asks, so a change made during a test would be
    // seen.
    bool connected = true;
    DynamicContentCollectionView::Contents contents = DynamicContent::createContentsFromPromotion(
        PromotionContainer::promotionsFrom(Json::array({{{"title", "Summer Hats"}, {"actionTitle", "Get now"}, {"actionLink", "https://a/"}},
                                                        {{"title", "Glasses"}, {"actionLink", "https://b/"}}})));

    // The base set-up comes first to reset the shared state, and the host must be launched before
    // its window is used. The scroll view starts at rest at its top: an inset of 20 goes with an
    // offset of -20.
    void SetUp() override {
        Promotions::SetUp();
        host.launch();
        host.window().setRootViewController(screen);
        scroller = std::make_shared<ui::ScrollView>(core::Rect2D{{0, 60}, {375, 600}});
        scroller->setContentInset({20, 0, 0, 0});
        scroller->setContentSize({375, 3000});
        scroller->setContentOffset({0, -20});
        scroller->setBackgroundColor(ui::Color::gray(0.9));
        screen->view().addSubview(scroller);
    }

    // Embeds a strip 180 high. The viewer is added beside the scroll view rather than inside it,
    // so it does not scroll by itself and has to follow the content offset. The callbacks capture
    // the fixture, which outlives the viewer's use in a test.
    std::shared_ptr<DynamicContentViewer> embed() {
        auto viewer = DynamicContentViewer::embedInScrollView(
            scroller, contents, 180, {[] { return NativeAdType::primary; }, [this] { return connected; }, provider});
        screen->view().addSubview(viewer);
        return viewer;
    }
    // The presentation layer holds the place drawn at this moment of an animation, while the
    // view's own frame already holds the place it is heading for.
    double shownY(const ui::View& view) const { return view.layer().presentation().frame().minY(); }
};

// Slides in from above the scroll view with the content making room, moves with the content as
// the finger drags it, and collapses away giving the room back.
TEST_F(PromotionViewer, SlidesInFollowsTheContentAndCollapses) {
    auto viewer = embed();
    EXPECT_EQ(shownY(*viewer), 60 - 180) << "just above the scroll view";
    EXPECT_EQ(viewer->frame().size, (core::Size2D{375, 180}));
    EXPECT_EQ(viewer->frame().minX(), 0);
    // The resting place is the scroll view's top at 60 plus its inset of 20. The offset below is
    // the old inset and the strip's height together, 20 + 180, negated.
    EXPECT_EQ(viewer->initialOriginY, 80);
    EXPECT_EQ(viewer->initialOffsetY, -200);
    // Scrolling and touches are off while the strip slides in, so that a finger cannot shift the
    // offset the animation is heading for.
    EXPECT_FALSE(scroller->isScrollEnabled());
    EXPECT_FALSE(scroller->isUserInteractionEnabled());
    host.advance(0.2);
    EXPECT_GT(shownY(*viewer), -120);
    EXPECT_LT(shownY(*viewer), 80) << "on its way in";
    // Together with the 0.2 before, this takes the clock to 0.6, past the end of the slide.
    host.advance(0.4);
    EXPECT_EQ(viewer->frame().minY(), 80);
    EXPECT_EQ(shownY(*viewer), 80);
    EXPECT_EQ(scroller->contentOffset().y, -200);
    EXPECT_EQ(scroller->contentInset().top, 200) << "the room above the content";
    EXPECT_TRUE(scroller->isScrollEnabled());
    EXPECT_TRUE(viewer->keyPathRegistered);
    ASSERT_TRUE(host.writePNG(test::outputPath("settings/promotion-viewer.png")));

    // The finger travels 120 points upwards. The check below asks only for more than 100, as part
    // of the travel may go by before scrolling starts.
    host.drag({187, 500}, {187, 380}, 8, 0.4);
    host.advance(0.5);
    // The offset at rest is -200, so adding 200 gives the distance scrolled; after 110 points, for
    // instance, the strip's top would be at 80 - 110 = -30.
    const double moved = scroller->contentOffset().y + 200;
    EXPECT_GT(moved, 100);
    EXPECT_DOUBLE_EQ(viewer->frame().minY(), 80 - moved) << "moved with the content";

    // Collapsing starts from wherever the content was dragged to. Following the offset stops at
    // once, before the animation, because the offset itself changes as the room is given back.
    viewer->contentDidEmpty();
    EXPECT_FALSE(viewer->keyPathRegistered);
    EXPECT_FALSE(scroller->isScrollEnabled());
    host.advance(0.2);
    EXPECT_LT(shownY(*viewer), 80 - moved);
    host.advance(0.4);
    EXPECT_EQ(viewer->superview(), nullptr) << "gone";
    EXPECT_EQ(scroller->contentInset().top, 20) << "the room given back";
    EXPECT_EQ(scroller->contentOffset().y, -20);
    EXPECT_TRUE(scroller->isScrollEnabled());
    EXPECT_TRUE(scroller->isUserInteractionEnabled());
}

// The strip in the viewer: its inset, no scroll bars, little glide, and the ad card in front once
// a house ad came; items after it show the cards one place on, the ad card's tap does nothing.
TEST_F(PromotionViewer, TheStripTakesAnAdCardInFrontOfTheCards) {
    Desktop desktop({"https"});
    auto viewer = embed();
    // Lets the slide-in finish, so the strip is at its final place before it is measured and
    // tapped.
    host.advance(0.6);
    auto strip = viewer->collectionView.lock();
    ASSERT_TRUE(strip);
    strip->layoutIfNeeded();
    EXPECT_EQ(strip->frame(), viewer->bounds());
    EXPECT_EQ(strip->contentInset(), (ui::EdgeInsets{0, 10, 0, 10}));
    EXPECT_FALSE(strip->showsHorizontalScrollIndicator);
    EXPECT_FALSE(strip->showsVerticalScrollIndicator);
    EXPECT_EQ(strip->decelerationRate, ui::ScrollView::decelerationRateFast);
    EXPECT_EQ(strip->numberOfItems(0), 2) << "no ad yet";
    // Embedding alone starts the first load. The scripted provider keeps each request until the
    // test answers it, which lets the strip be checked in between.
    ASSERT_EQ(provider->loads.size(), 1u);
    EXPECT_EQ(provider->loads[0].adUnit, AdvertiseIDs::adNativeId());

    provider->loads[0].answer(false);
    host.advance(0.1);
    EXPECT_EQ(strip->numberOfItems(0), 2) << "a failed load leaves the cards alone";
    // The count is checked right after the post with no time passing, so the new load must be
    // started by the notification itself.
    core::NotificationCenter::defaultCenter().post(net::kReachabilityChangedNotification);
    ASSERT_EQ(provider->loads.size(), 2u) << "tried again when the connection comes back";
    provider->loads[1].answer(true);
    host.advance(0.5);
    host.window().layoutIfNeeded();
    // Two promotions and the ad card.
    ASSERT_EQ(strip->numberOfItems(0), 3);
    EXPECT_TRUE(strip->nativeAdLoaded());
    core::NotificationCenter::defaultCenter().post(net::kReachabilityChangedNotification);
    EXPECT_EQ(provider->loads.size(), 2u) << "once in, never loaded again";

    const auto ad = std::dynamic_pointer_cast<PromotionAdCell>(strip->cellForItem({0, 0}));
    ASSERT_TRUE(ad) << "the ad card";
    const ui::Layer& frame = ad->contentView().layer();
    EXPECT_EQ(frame.borderWidth(), 1);
    EXPECT_EQ(frame.borderColor(), ui::Color::black().withAlpha(0.1));
    EXPECT_EQ(frame.cornerRadius(), 6);
    EXPECT_TRUE(ad->contentView().clipsToBounds());
    const auto secondNetwork = ad->adView.lock();
    ASSERT_TRUE(secondNetwork);
    EXPECT_TRUE(secondNetwork->isHidden()) << "nothing fills the second network's view";
    // The second network's view comes first and stays hidden; the house ad's view is added after
    // it and fills the card.
    ASSERT_EQ(ad->contentView().subviews().size(), 2u);
    const auto adView = std::dynamic_pointer_cast<ads::UnifiedNativeAdView>(ad->contentView().subviews()[1]);
    ASSERT_TRUE(adView && adView->headlineView);
    EXPECT_EQ(adView->headlineView->text(), "Headline");
    EXPECT_EQ(adView->frame(), ad->contentView().bounds());
    // With the ad at item 0, item n shows promotion n - 1. A tap or a lookup that forgot this
    // shift would reach the neighbouring card.
    const auto first = std::dynamic_pointer_cast<DynamicContentCollectionViewCell>(strip->cellForItem({0, 1}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->lblHeader->text(), "Summer Hats");
    ASSERT_TRUE(host.writePNG(test::outputPath("settings/promotion-viewer-ad.png")));

    host.tap(ad->convertPointTo({30, 30}, nullptr));
    host.advance(0.1);
    EXPECT_TRUE(desktop.opened.empty()) << "the ad card runs no promotion";
    // The ad and the first card fill the width of the strip, so the last card has no cell to tap
    // until the strip is scrolled and laid out again.
    strip->setContentOffset({strip->contentOffset().x + 200, 0});
    host.window().layoutIfNeeded();
    const auto second = strip->cellForItem({0, 2});
    ASSERT_TRUE(second);
    host.tap(second->convertPointTo({30, 30}, nullptr));
    host.advance(0.1);
    // Item 2 has to run the second promotion; without the shift by one, the index would lie past
    // the two promotions.
    EXPECT_EQ(desktop.opened, std::vector<std::string>{"https://b/"});
}

}  // namespace
