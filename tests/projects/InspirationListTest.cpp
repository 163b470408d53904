// The inspiration list: its end-of-list footer and fetching more items as the user scrolls.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/core/Clock.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "projects/InspirationCollectionView.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"
#include "tests/projects/ProjectTestSupport.hpp"

namespace pellix {
namespace {

// Keeps each request for items until the test answers it.
struct HeldFetcher : ItemfetchProtocol {
    // Nothing is answered here, so the list stays in its loading state until a test calls the
    // stored completion. Answered entries are not removed, which makes the size of pending the
    // number of requests made so far.
    void fetchNewItesm(std::function<void(std::vector<CellModelPtr>)> completion) override {
        pending.push_back(std::move(completion));
    }
    std::vector<std::function<void(std::vector<CellModelPtr>)>> pending;
};

// The first colour channel steps by 8 per item, so neighbours differ: item 1 gets 8 and item 29
// gets 232. The remainder only matters from item 32 on, where 256 becomes 1.
std::vector<CellModelPtr> pictures(int count) {
    std::vector<CellModelPtr> models;
    for (int i = 0; i < count; ++i) {
        auto model = std::make_shared<CollectionViewCellModel>();
        model->cellBackupImage = test::solidPicture(40, 40, {double(i * 8 % 255), 120, 200});
        model->projectType = 1;
        models.push_back(model);
    }
    return models;
}

class InspirationList : public ::testing::Test {
protected:
    // The 30 items are in place before the list joins the window, so the layout at the end already
    // has a full list to measure. The tests count from this 30.
    void SetUp() override {
        list = InspirationCollectionView::create(window->bounds());
        ProjectCollectionViewConfigurer configurer;
        configurer.type = 1;
        configurer.sectionHeaderHeight = 80;
        configurer.kMinimumSpace = 10;
        configurer.cellCornerRadius = 5;
        configurer.arrDataSource = pictures(30);
        list->setConfigurer(configurer);
        list->itemFetcher = fetcher;
        window->addSubview(list);
        window->layoutIfNeeded();
    }
    // The finger pushes the list up by the distance, slowly enough not to fling, and lets go.
    void dragUp(double distance) {
        // The finger starts low in the 667 point window and takes ten equal steps of a tenth of a
        // second; dragUp(100) moves 10 points a step. A long drag runs past the window's top edge,
        // which is fine for touches that are made up.
        const core::Point2D start{180, 600};
        window->sendTouches({{1, ui::TouchPhase::began, start}}, core::Clock::current().now());
        for (int i = 1; i <= 10; ++i) {
            clock.clock().advance(0.1);
            window->sendTouches({{1, ui::TouchPhase::moved, {start.x, start.y - distance * i / 10}}}, core::Clock::current().now());
        }
        // The finger rests at its end point before it lifts. Without this pause the long drag of
        // scrollToEnd, which covers the whole content in one second, would be let go at speed.
        clock.clock().advance(0.3);
        window->sendTouches({{1, ui::TouchPhase::ended, {start.x, start.y - distance}}}, core::Clock::current().now());
        core::RunLoop::runFor(1);
        window->layoutIfNeeded();
    }
    // The whole content height is more than is left to scroll from any offset, so one drag reaches
    // the end wherever the list stands.
    void scrollToEnd() { dragUp(list->contentSize().height); }
    int items() { return list->numberOfItems(0); }

    // Declared first, so the manual clock exists before the window and list are made and is
    // destroyed after them.
    core::ScopedManualClock clock;
    std::shared_ptr<ui::Window> window = ui::test::makeWindow(375, 667);
    std::shared_ptr<InspirationCollectionView> list;
    std::shared_ptr<HeldFetcher> fetcher = std::make_shared<HeldFetcher>();
};

TEST_F(InspirationList, TheFooterFollowsTheLastItemAndIsEmptyWhileLoading) {
    EXPECT_EQ(list->footerSize(), (core::Size2D{375, InspirationCollectionView::footerHeight}));
    // The layout's own height counts the items alone, while the list's contentSize adds the
    // footer. Comparing the two shows that the footer starts exactly where the items stop.
    const double itemsEnd = list->collectionViewLayout()->collectionViewContentSize().height;
    EXPECT_EQ(list->footerView().frame(), (core::Rect2D{{0, itemsEnd}, {375, InspirationCollectionView::footerHeight}}));
    EXPECT_EQ(list->contentSize().height, itemsEnd + InspirationCollectionView::footerHeight) << "the footer can be scrolled to";

    scrollToEnd();
    ASSERT_TRUE(list->isLoading());
    EXPECT_EQ(list->footerSize(), (core::Size2D{0, 0}));
}

TEST_F(InspirationList, ScrollingToTheEndAsksOnceAndTheItemsThatComeAreAppended) {
    // A drag of 100 points stays well short of the end of 30 items, so it must neither ask for
    // more nor start the footer.
    dragUp(100);
    EXPECT_TRUE(fetcher->pending.empty()) << "the end is still below";
    EXPECT_FALSE(list->footerView().isAnimatefinal());

    scrollToEnd();
    ASSERT_EQ(fetcher->pending.size(), 1u);
    EXPECT_TRUE(list->isLoading());
    EXPECT_TRUE(list->footerView().isAnimatefinal());
    EXPECT_FALSE(list->footerView().indicator().isHidden());
    EXPECT_EQ(list->footerView().viewWithTag(RefreshControlFooterView::activityTag), &list->footerView().indicator());

    // The first request is still unanswered, so reaching the end again must be ignored; otherwise
    // the same items could be fetched and appended twice.
    scrollToEnd();
    EXPECT_EQ(fetcher->pending.size(), 1u) << "not again while the footer turns";

    // Answering runs the completion right here on the test's thread. The 6 new items go after the
    // 30 already there, giving 36, and loading ends so that a later scroll may ask again.
    fetcher->pending[0](pictures(6));
    window->layoutIfNeeded();
    EXPECT_FALSE(list->isLoading());
    EXPECT_FALSE(list->footerView().isAnimatefinal());
    EXPECT_TRUE(list->footerView().indicator().isHidden());
    EXPECT_EQ(items(), 36);
    EXPECT_EQ(list->configurer().cellCornerRadius, 5) << "the list keeps its settings";

    scrollToEnd();
    EXPECT_EQ(fetcher->pending.size(), 2u) << "the new end asks again";
}

TEST_F(InspirationList, AnEmptyAnswerStopsTheFooterAndChangesNothing) {
    scrollToEnd();
    ASSERT_EQ(fetcher->pending.size(), 1u);
    // Taken while the list rests at its end, the spot where the footer's change of size could most
    // easily make it jump. An empty answer must leave the list exactly there.
    const auto offset = list->contentOffset();
    fetcher->pending[0]({});
    window->layoutIfNeeded();
    EXPECT_FALSE(list->isLoading());
    EXPECT_FALSE(list->footerView().isAnimatefinal());
    EXPECT_EQ(items(), 30);
    EXPECT_EQ(list->contentOffset(), offset);
}

TEST_F(InspirationList, AnAnswerAfterTheListIsGoneIsDropped) {
    scrollToEnd();
    ASSERT_EQ(fetcher->pending.size(), 1u);
    // Copied so that the completion can be called after the list is gone. The window's hold and
    // the fixture's pointer are both dropped first; a completion that used a bare pointer to the
    // list would then touch freed memory.
    auto answer = fetcher->pending[0];
    list->removeFromSuperview();
    list.reset();
    answer(pictures(3));  // nothing left to append to
}

TEST_F(InspirationList, TheNetworkComingBackAsksForItemsWithoutTheFooter) {
    core::NotificationCenter::defaultCenter().post(net::kReachabilityChangedNotification);
    // The expected count follows the real connection of the machine that runs the test. Offline,
    // no request is made, so the test returns before it would index an empty pending.
    const bool connected = net::ZVRInternetConnection::sharedInstance().isInternetConnected();
    ASSERT_EQ(fetcher->pending.size(), connected ? 1u : 0u);
    if (!connected) return;
    fetcher->pending[0](pictures(3));
    EXPECT_EQ(items(), 33);
    EXPECT_FALSE(list->isLoading());
    EXPECT_FALSE(list->footerView().isAnimatefinal());
}

TEST_F(InspirationList, CellsCastASoftShadowAndKeepTheirCornersInside) {
    auto cell = list->cellForItem(ui::IndexPath{0, 0});
    ASSERT_TRUE(cell);
    // Two layers share the work: the cell's own layer casts the shadow and stays unclipped, while
    // the content view inside it clips the picture to the corner radius of 5 from SetUp.
    EXPECT_DOUBLE_EQ(cell->layer().shadowOpacity(), InspirationCollectionView::cellShadowOpacity);
    EXPECT_DOUBLE_EQ(cell->layer().shadowRadius(), InspirationCollectionView::cellShadowRadius);
    EXPECT_FALSE(cell->clipsToBounds()) << "else the shadow is cut off";
    EXPECT_EQ(cell->contentView().layer().cornerRadius(), list->configurer().cellCornerRadius);
    EXPECT_TRUE(cell->contentView().clipsToBounds());
}

}  // namespace
}  // namespace pellix
