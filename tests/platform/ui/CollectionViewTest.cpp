/*
 * Checks the collection view together with its flow layout, data source and delegate inside a test
 * window. A fixture sets item sizes and counts first, then builds the view, which lays itself out
 * at once and asks the source for cells. The tests then change the counts, scroll, tap or send
 * updates, and compare frames, cells, selection and the calls the delegate heard. The source's
 * counts must be changed before the view is told of an update, because the view holds the two
 * against each other.
 */
#include <gtest/gtest.h>

#include "platform/ui/CollectionView.hpp"
#include "platform/ui/CollectionViewFlowLayout.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

using namespace pellix;
using namespace pellix::ui;
using core::Point2D;
using core::Rect2D;
using core::Size2D;

namespace {

// Items counted per section; every cell made is remembered, and what the delegate hears is noted.
struct Source : CollectionViewDataSource, CollectionViewDelegate, CollectionViewDelegateFlowLayout {
    // Read afresh at every question, one entry per section, so a test changes the data by
    // assigning to it.
    std::vector<int> counts{7};
    std::vector<std::shared_ptr<CollectionViewCell>> made;
    std::vector<std::string> heard;
    std::function<Size2D(const IndexPath&)> sizes;
    bool refuse = false;

    int numberOfSections(CollectionView&) override { return static_cast<int>(counts.size()); }
    int numberOfItemsInSection(CollectionView&, int section) override { return counts[section]; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& cv, const IndexPath& ip) override {
        auto cell = cv.dequeueReusableCell("cell", ip);
        // A reused cell is the same pointer and is not added again, so the size of this list is
        // the number of distinct cells created.
        if (std::find(made.begin(), made.end(), cell) == made.end()) made.push_back(cell);
        // Set on every request, because a reused cell still carries the tag of the item it showed
        // before.
        cell->setTag(ip.item);
        return cell;
    }
    Size2D sizeForItem(CollectionView&, const CollectionViewLayout& layout, const IndexPath& ip) override {
        // Without a size function the layout's own item size applies. The cast holds because the
        // fixture uses no layout but the flow layout.
        return sizes ? sizes(ip) : static_cast<const CollectionViewFlowLayout&>(layout).itemSize();
    }
    bool shouldSelectItem(CollectionView&, const IndexPath& ip) override { return !refuse; }
    void didSelectItem(CollectionView&, const IndexPath& ip) override { heard.push_back("select " + std::to_string(ip.item)); }
    void didDeselectItem(CollectionView&, const IndexPath& ip) override {
        heard.push_back("deselect " + std::to_string(ip.item));
    }
};

struct Collections : ::testing::Test {
    core::ScopedManualClock clock;
    std::shared_ptr<Window> window = ui::test::makeWindow(320, 480);
    std::shared_ptr<CollectionViewFlowLayout> layout = std::make_shared<CollectionViewFlowLayout>();
    std::shared_ptr<CollectionView> collection;
    std::shared_ptr<Source> source = std::make_shared<Source>();

    // Lays out before returning, so layout settings, counts and sizes have to be in place first.
    // The cell kind is registered before the data source is set, since the source dequeues by that
    // name.
    void make(Rect2D frame) {
        collection = std::make_shared<CollectionView>(frame, layout);
        collection->registerCell("cell", [] { return std::make_shared<CollectionViewCell>(); });
        collection->setDataSource(source);
        collection->setDelegate(source);
        window->addSubview(collection);
        window->layoutIfNeeded();
    }
    // Taken from the layout and not from a cell, so it also works for items out of sight.
    Rect2D frameOf(int item) { return collection->layoutAttributesForItem({0, item})->frame(); }
    double shownAlpha(const View& v) { return v.layer().presentation().opacity; }
    double shownScale(const View& v) { return v.layer().presentation().transform.a; }
};

}  // namespace

TEST_F(Collections, FlowLayoutFillsLinesSpreadsFullOnesAndKeepsTheirColumnsOnTheLast) {
    layout->setItemSize({50, 50});
    // Three items fit a 200-point line (50 + 10 + 50 + 10 + 50); full lines spread them, and a
    // last line that is not full fills the same columns from the left: one item in the first,
    // two in the first two.
    const struct {
        int count;
        std::vector<Rect2D> lastLine;
    } cases[] = {{7, {{{0, 120}, {50, 50}}}},
                 {8, {{{0, 120}, {50, 50}}, {{75, 120}, {50, 50}}}},
                 {9, {{{0, 120}, {50, 50}}, {{75, 120}, {50, 50}}, {{150, 120}, {50, 50}}}},
                 {1, {{{0, 0}, {50, 50}}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        source->counts = {c.count};
        // The view is made for the first case only; later cases reload it, so nothing of the
        // earlier count may remain.
        if (!collection) make({{0, 0}, {200, 300}});
        collection->reloadData();
        window->layoutIfNeeded();
        // Items on full lines: with 7 items and 1 on the last line, the first 6.
        const int full = c.count - static_cast<int>(c.lastLine.size());
        // Three items leave 200 - 150 = 50 points for two gaps, so columns start at 0, 75 and 150.
        // Lines are 50 + 10 = 60 apart.
        for (int i = 0; i < full; ++i)
            EXPECT_EQ(frameOf(i), (Rect2D{{75.0 * (i % 3), 60.0 * (i / 3)}, {50, 50}})) << "item " << i;
        for (std::size_t i = 0; i < c.lastLine.size(); ++i) EXPECT_EQ(frameOf(full + static_cast<int>(i)), c.lastLine[i]);
        // The content ends with the last line, without spacing after it: 120 + 50 = 170 for 7
        // items.
        EXPECT_EQ(collection->contentSize(), (Size2D{200, c.lastLine.front().maxY()}));
        EXPECT_EQ(collection->visibleCells().size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(collection->cellForItem({0, c.count - 1})->frame(), c.lastLine.back());
    }
}

// A line that holds one item only, with no room for a second, centres it.
TEST_F(Collections, FlowLayoutCentresAnItemThatFillsItsLineAlone) {
    layout->setItemSize({120, 50});
    source->counts = {2};
    // A second item would need 120 + 10 + 120 = 250 of the 200 points, so each line holds one,
    // starting at (200 - 120) / 2 = 40.
    make({{0, 0}, {200, 300}});
    EXPECT_EQ(frameOf(0), (Rect2D{{40, 0}, {120, 50}}));
    EXPECT_EQ(frameOf(1), (Rect2D{{40, 60}, {120, 50}}));
}

TEST_F(Collections, HorizontalLinesUseTheHeightLessTheInsetsAndSizesFromTheDelegate) {
    layout->setScrollDirection(ScrollDirection::horizontal);
    layout->setMinimumLineSpacing(5);
    layout->setSectionInset({0, 8, 0, 8});
    source->counts = {3, 2};
    source->sizes = [](const IndexPath& ip) { return Size2D{20.0 + 10 * ip.item, 40}; };
    make({{0, 0}, {300, 60}});
    // One item per line across 60 points: each centred, the sections one after the other.
    EXPECT_EQ(frameOf(0), (Rect2D{{8, 10}, {20, 40}}));
    // Along the scroll direction: inset 8, width 20, line spacing 5, so the second item starts at
    // 33. Across it, (60 - 40) / 2 = 10.
    EXPECT_EQ(frameOf(1), (Rect2D{{33, 10}, {30, 40}}));
    EXPECT_EQ(frameOf(2), (Rect2D{{68, 10}, {40, 40}}));
    // The first section ends at 68 + 40 + 8 = 116. The second adds its own inset of 8, then 20 for
    // its first item and 5 between lines: 149.
    EXPECT_EQ(collection->layoutAttributesForItem({1, 1})->frame(), (Rect2D{{149, 10}, {30, 40}}));
    EXPECT_EQ(collection->contentSize(), (Size2D{187, 60}));
    // The content insets take 20 of the 60 points, so a 40-point item fills the line and there is
    // nothing left to centre in.
    collection->setContentInset({10, 0, 10, 0});
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(collection->contentSize().height, 40);
    EXPECT_DOUBLE_EQ(frameOf(0).minY(), 0);
}

TEST_F(Collections, OnlyItemsInSightHaveCellsAndScrolledOutCellsAreReused) {
    layout->setItemSize({100, 100});
    source->counts = {60};
    make({{0, 0}, {320, 230}});
    const auto firstShown = collection->indexPathsForVisibleItems();
    // Three items with two gaps fill the 320 points exactly. Lines start at 0, 110 and 220, so the
    // third just reaches into view.
    EXPECT_EQ(firstShown.size(), 9u) << "three lines of three reach into 230 points";
    // Lays out after each step, because cells are taken back and handed out again during layout.
    for (int step = 1; step <= 20; ++step) {
        collection->setContentOffset({0, step * 100.0});
        window->layoutIfNeeded();
    }
    EXPECT_EQ(collection->indexPathsForVisibleItems().front(), (IndexPath{0, 54}));
    // Nine cells are in sight at the start; the limit allows one line of three more for all 60
    // items.
    EXPECT_LE(source->made.size(), 12u) << "cells are reused as the view scrolls";
    for (const auto& cell : collection->visibleCells())
        EXPECT_EQ(cell->tag(), collection->indexPathForCell(*cell)->item) << "each shows its own item";
}

TEST_F(Collections, BatchUpdatesFadeDeletedAndInsertedItemsAndMoveTheRest) {
    layout->setItemSize({50, 50});
    source->counts = {4};
    make({{0, 0}, {320, 100}});
    // Both cells are held from before the update, as the deleted one can no longer be looked up by
    // its index path afterwards.
    const auto third = collection->cellForItem({0, 2});
    const auto first = collection->cellForItem({0, 0});
    // One item goes and one comes, so the count must still be 4 for the update to match the data.
    source->counts = {4};
    bool completed = false;
    collection->performBatchUpdates(
        [&] {
            // The deletion names an index from before the update, the insertion one from after it.
            // Old items 1, 2 and 3 become 0, 1 and 2, which leaves 3 for the new one.
            collection->deleteItems({{0, 0}});
            collection->insertItems({{0, 3}});
        },
        [&](bool finished) { completed = finished; });
    ASSERT_NE(collection->cellForItem({0, 3}), nullptr);
    const auto inserted = collection->cellForItem({0, 3});
    EXPECT_EQ(collection->cellForItem({0, 1}), third) << "items after the deleted one move up";
    // No time has passed yet, so the fades stand at their start: the new cell is clear and the
    // deleted one still fully shown.
    EXPECT_DOUBLE_EQ(shownAlpha(*inserted), 0);
    EXPECT_DOUBLE_EQ(shownAlpha(*first), 1);
    EXPECT_EQ(first->superview(), collection.get()) << "the deleted cell stays while it fades";
    // The fading cell no longer stands for an item, so it must not take touches.
    EXPECT_FALSE(first->isUserInteractionEnabled());
    core::RunLoop::runFor(CollectionView::updateAnimationDuration);
    EXPECT_TRUE(completed);
    EXPECT_DOUBLE_EQ(shownAlpha(*inserted), 1);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(third->frame(), frameOf(1));
}

TEST_F(Collections, UpdatesThatDoNotMatchTheDataReloadInstead) {
    layout->setItemSize({50, 50});
    source->counts = {4};
    make({{0, 0}, {320, 100}});
    collection->selectItem(IndexPath{0, 1}, false, scrollPositionNone);
    // One insertion into 4 items makes 5, not 6, so the update cannot be applied. The view
    // reloads, which also drops the selection.
    source->counts = {6};
    bool completed = false;
    collection->performBatchUpdates([&] { collection->insertItems({{0, 0}}); }, [&](bool) { completed = true; });
    window->layoutIfNeeded();
    EXPECT_EQ(collection->visibleCells().size(), 6u);
    EXPECT_TRUE(collection->indexPathsForSelectedItems().empty());
    // The completion is still owed after a reload, and no animation time has to pass for it.
    core::RunLoop::runUntilIdle();
    EXPECT_TRUE(completed);
}

TEST_F(Collections, ScrollingToAnItemCentresItWithinTheLimits) {
    layout->setScrollDirection(ScrollDirection::horizontal);
    layout->setItemSize({60, 60});
    source->counts = {20};
    make({{0, 0}, {300, 60}});
    const double contentWidth = collection->contentSize().width;
    struct Case {
        int item;
        double offset;
    };
    // Items are 60 + 10 = 70 apart, so item 10 has its centre at 730, and half the 300-point view
    // less gives 580. Items 0 and 19 are held at the ends of the content, and 99, past the last
    // item, ends up where 19 does.
    for (const Case c : {Case{10, 10 * 70 + 30 - 150}, Case{0, 0}, Case{19, contentWidth - 300}, Case{99, contentWidth - 300}}) {
        collection->scrollToItem({0, c.item}, scrollPositionCenteredHorizontally, false);
        EXPECT_DOUBLE_EQ(collection->contentOffset().x, c.offset) << "item " << c.item;
    }
    // The view still stands at the far end, where item 10 is out of sight, so its cell can only
    // come from the scroll itself.
    collection->scrollToItem({0, 10}, scrollPositionCenteredHorizontally, true);
    core::RunLoop::runFor(ScrollView::scrollAnimationDuration);
    window->layoutIfNeeded();
    EXPECT_NE(collection->cellForItem({0, 10}), nullptr);
}

TEST_F(Collections, TapsSelectOneItemOrSeveral) {
    layout->setItemSize({50, 50});
    source->counts = {4};
    make({{0, 0}, {320, 100}});
    ui::test::Finger finger(*window);
    auto centre = [&](int item) {
        const Rect2D f = frameOf(item);
        return Point2D{f.midX(), f.midY()};
    };
    finger.tap(centre(1));
    finger.tap(centre(2));
    // With single selection the old item is deselected before the new one is selected.
    EXPECT_EQ(source->heard, (std::vector<std::string>{"select 1", "deselect 1", "select 2"}));
    EXPECT_TRUE(collection->cellForItem({0, 2})->isSelected());
    EXPECT_FALSE(collection->cellForItem({0, 1})->isSelected());

    source->heard.clear();
    // Taps now toggle: item 3 joins item 2, and the tap on the already selected 2 takes it away.
    collection->allowsMultipleSelection = true;
    finger.tap(centre(3));
    finger.tap(centre(2));
    EXPECT_EQ(source->heard, (std::vector<std::string>{"select 3", "deselect 2"}));
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 3}}));

    source->heard.clear();
    // Two separate bars to selecting, tried one at a time: first the delegate's refusal, then the
    // view's own switch with the delegate willing again. Neither may lead to a call.
    source->refuse = true;
    finger.tap(centre(0));
    collection->allowsSelection = false;
    source->refuse = false;
    finger.tap(centre(0));
    EXPECT_TRUE(source->heard.empty());
    finger.tap({300, 90});  // no item there
    // There is no item 42, so the request is ignored and the selection stays as it was.
    collection->selectItem(IndexPath{0, 42}, false, scrollPositionNone);
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 3}}));
}

TEST_F(Collections, SelectionFollowsItsItemThroughAnUpdate) {
    layout->setItemSize({50, 50});
    source->counts = {4};
    make({{0, 0}, {320, 100}});
    collection->selectItem(IndexPath{0, 2}, false, scrollPositionNone);
    // Changed before the insertion, which stands outside a batch and is checked at once: 4 + 1 =
    // 5.
    source->counts = {5};
    collection->insertItems({{0, 0}});
    // The new item at 0 pushes the selected one from 2 to 3, and both the selection and the cell's
    // own state must go with it.
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 3}}));
    EXPECT_TRUE(collection->cellForItem({0, 3})->isSelected());
}
