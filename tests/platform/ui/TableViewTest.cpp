/*
 * Checks a grouped table's geometry, cell reuse, touch handling and selection drawing, and the
 * choice of rounded corners on a plain view. One object serves as the table's data source and
 * delegate: it supplies row counts and cells, and logs the highlight and selection calls. The
 * fixture's make() builds the table on demand, so a test can change the row counts first. Drawing
 * is checked by rendering a view to a bitmap and reading the alpha of single pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Compositor.hpp"
#include "platform/ui/TableView.hpp"
#include "tests/platform/ui/UiTestSupport.hpp"

using namespace pellix;
using namespace pellix::ui;
using core::Point2D;
using core::Rect2D;

namespace {

// Rows counted per section; every cell made is remembered and what the delegate hears is noted.
struct Rows : TableViewDataSource, TableViewDelegate {
    std::vector<int> counts{2, 4};
    // Owning the cells keeps them alive, so a new cell can never turn up at the address of an old
    // one and pass for it.
    std::vector<std::shared_ptr<TableViewCell>> made;
    std::vector<std::string> heard;

    int numberOfSections(TableView&) override { return static_cast<int>(counts.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return counts[section]; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
        auto cell = table.dequeueReusableCell("row", ip);
        // Compares pointers, so a cell handed out again is not added twice and the size counts
        // distinct cells.
        if (std::find(made.begin(), made.end(), cell) == made.end()) made.push_back(cell);
        // Set on each request, reused cells included, so the tag tells which row a cell was last
        // prepared for: row 3 of section 1 is 103.
        cell->setTag(ip.section * 100 + ip.item);
        return cell;
    }
    std::optional<double> heightForFooterInSection(TableView&, int) override { return 38; }
    // Supplies a header view but no height for it, which is why the headers below are expected to
    // be 0 points high.
    std::shared_ptr<View> viewForHeaderInSection(TableView&, int) override { return std::make_shared<View>(); }
    void didHighlightRow(TableView&, const IndexPath& ip) override { note("highlight", ip); }
    void didUnhighlightRow(TableView&, const IndexPath& ip) override { note("unhighlight", ip); }
    void didSelectRow(TableView&, const IndexPath& ip) override { note("select", ip); }
    void note(const char* what, const IndexPath& ip) {
        heard.push_back(std::string(what) + " " + std::to_string(ip.section) + "." + std::to_string(ip.item));
    }
};

struct Tables : ::testing::Test {
    core::ScopedManualClock clock;
    std::shared_ptr<Window> window = ui::test::makeWindow(320, 480);
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<TableView> table;

    // Everything is set up before the layout at the end, because that is when the table asks for
    // its cells, and "row" must be registered by then.
    void make(Rect2D frame) {
        table = std::make_shared<TableView>(frame, TableViewStyle::grouped);
        table->rowHeight = 48;
        table->registerCell("row", [] { return std::make_shared<TableViewCell>(); });
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        window->layoutIfNeeded();
    }
};

TEST_F(Tables, SectionsStackTheirHeadersRowsAndFootersWithTheDelegatesSizes) {
    make({{0, 0}, {320, 480}});
    struct Case {
        IndexPath row;
        double top;
    };
    // Section 0: rows at 0 and 48, footer 96…134; section 1 starts at 134.
    for (const Case& c : {Case{{0, 0}, 0}, Case{{0, 1}, 48}, Case{{1, 0}, 134}, Case{{1, 3}, 278}}) {
        SCOPED_TRACE(c.row.section * 100 + c.row.item);
        EXPECT_EQ(table->rectForRow(c.row), (Rect2D{{0, c.top}, {320, 48}}));
        // Each row has a cell because the whole content, 364 points high, fits in the 480-point
        // table. The assertion also guards the dereference that follows.
        ASSERT_NE(table->cellForRow(c.row), nullptr);
        EXPECT_EQ(table->cellForRow(c.row)->frame(), (Rect2D{{0, c.top}, {320, 48}}));
    }
    EXPECT_EQ(table->rectForFooterInSection(0), (Rect2D{{0, 96}, {320, 38}}));
    EXPECT_EQ(table->rectForHeaderInSection(1), (Rect2D{{0, 134}, {320, 0}}));
    ASSERT_NE(table->headerViewForSection(1), nullptr);
    EXPECT_EQ(table->headerViewForSection(1)->frame(), table->rectForHeaderInSection(1));
    // Where section 1 starts, plus its four rows of 48 and its footer of 38: 364.
    EXPECT_EQ(table->contentSize().height, 134 + 4 * 48 + 38);
    // Indexes count from 0, so row 4 is one past the four rows of section 1, and section 2 is one
    // past the last section.
    EXPECT_TRUE(table->rectForRow({1, 4}).isEmpty()) << "a row past the section's end has no place";
    EXPECT_TRUE(table->rectForRow({2, 0}).isEmpty());
}

TEST_F(Tables, OnlyRowsInSightHaveCellsAndScrolledOutCellsAreReused) {
    // Changed before make(), since the table reads the counts while it is being laid out.
    rows->counts = {40};
    rows->heard.clear();
    make({{0, 0}, {320, 200}});
    EXPECT_EQ(table->visibleCells().size(), 5u) << "rows 0…4 touch the first 200 points";
    const std::size_t madeFirst = rows->made.size();
    // Offset 1440 is the top of row 30. The 200 points in sight end at 1640, just inside row 34,
    // so five rows show again and none of the first five does.
    table->setContentOffset({0, 48 * 30});
    window->layoutIfNeeded();
    EXPECT_EQ(table->visibleCells().size(), 5u);
    EXPECT_EQ(rows->made.size(), madeFirst) << "the rows scrolled away lend their cells";
    ASSERT_NE(table->cellForRow({0, 31}), nullptr);
    // The cell came from a row scrolled away, so tag 31 shows that the data source prepared it
    // anew.
    EXPECT_EQ(table->cellForRow({0, 31})->tag(), 31);
    EXPECT_EQ(table->cellForRow({0, 0}), nullptr);
}

TEST_F(Tables, ATapHighlightsWhileDownAndSelectsOnLiftOnlyOnTheSameRow) {
    make({{0, 0}, {320, 480}});
    ui::test::Finger finger(*window);
    // Row 1.0 covers 134 to 182, so a touch at 150 is inside it.
    finger.down({100, 150});
    EXPECT_TRUE(table->cellForRow({1, 0})->isHighlighted());
    finger.up({100, 150});
    EXPECT_FALSE(table->cellForRow({1, 0})->isHighlighted());
    // The order counts: the highlight is taken back before the selection is told.
    EXPECT_EQ(rows->heard, (std::vector<std::string>{"highlight 1.0", "unhighlight 1.0", "select 1.0"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 0}));
    EXPECT_TRUE(table->cellForRow({1, 0})->isSelected());
    table->deselectRow({1, 0}, true);
    // The state changes at once even when the deselection is animated; only the drawing takes
    // time.
    EXPECT_FALSE(table->cellForRow({1, 0})->isSelected());

    rows->heard.clear();
    // Goes down in row 0.0, which covers 0 to 48, and lifts in the footer from 96 to 134. The
    // highlight must still be taken back, but nothing is selected.
    finger.down({100, 10});
    finger.up({100, 110}) /* lifted over the footer, not the row */;
    EXPECT_EQ(rows->heard, (std::vector<std::string>{"highlight 0.0", "unhighlight 0.0"}));
    rows->heard.clear();
    finger.tap({100, 115});
    EXPECT_TRUE(rows->heard.empty()) << "a footer is not a row";
}

TEST_F(Tables, AGrayCellShowsItsSelectionOnlyWhileHighlightedOrSelected) {
    // A cell on its own, outside any table: make() is not called, and the fixture lends only its
    // clock.
    TableViewCell cell({{0, 0}, {20, 10}});
    auto colourAt = [&] {
        const auto b = Compositor::render(cell, 1);
        // Reads the alpha byte of pixel 10 in row 5, the middle of the cell, at four bytes a
        // pixel. It is 0 where nothing is drawn and 255 under the full selection grey.
        return b->row(5)[10 * 4 + 3];
    };
    EXPECT_EQ(colourAt(), 0);
    cell.setHighlighted(true);
    EXPECT_EQ(colourAt(), 255);
    // The highlight is taken off before selecting, so the next reading comes from the selection
    // alone.
    cell.setHighlighted(false);
    cell.setSelected(true, false);
    EXPECT_EQ(colourAt(), 255);
    // Deselected with animation, the grey fades out; selected again meanwhile, it is whole at once.
    cell.setSelected(false, true);
    EXPECT_EQ(colourAt(), 255) << "the fade starts from the whole grey";
    core::RunLoop::runFor(TableViewCell::deselectionFadeDuration / 2);
    EXPECT_GT(colourAt(), 0);
    EXPECT_LT(colourAt(), 255);
    // Selecting in mid-fade must end the fade, or the grey would stay partly clear or go on
    // vanishing.
    cell.setSelected(true, false);
    EXPECT_EQ(colourAt(), 255);
    cell.setSelected(false, true);
    core::RunLoop::runFor(TableViewCell::deselectionFadeDuration);
    EXPECT_EQ(colourAt(), 0);
    cell.setSelected(true, false);
    EXPECT_EQ(colourAt(), 255) << "a faded row shows its selection again";
    // The cell is still selected here; the style alone removes the grey.
    cell.setSelectionStyle(TableViewCellSelectionStyle::none);
    EXPECT_EQ(colourAt(), 0);
}

TEST(ViewCorners, OnlyTheChosenCornersAreRoundedAndAWholeRoundingKeepsTheChoice) {
    auto card = std::make_shared<View>(Rect2D{{0, 0}, {40, 40}});
    card->setBackgroundColor(Color::white());
    auto alphaAt = [&](int x, int y) { return Compositor::render(*card, 1)->row(y)[x * 4 + 3]; };
    struct Case {
        const char* name;
        std::function<void()> round;
        bool topRounded, bottomRounded;
    };
    // The cases share one card and build on each other: "again all" passes only a radius and must
    // keep the bottom corners chosen just before. The mask 15 sets all four corner bits and so
    // replaces that choice.
    const std::vector<Case> cases{
        {"top", [&] { card->roundTopCorners(10); }, true, false},
        {"bottom", [&] { card->roundBottomCorners(10); }, false, true},
        {"again all, keeping bottom", [&] { card->roundCorners(10); }, false, true},
        {"none", [&] { card->roundCorners(0); }, false, false},
        {"all four", [&] { card->roundCorners(15u, 10); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.round();
        EXPECT_TRUE(card->clipsToBounds());
        // With a radius of 10 the corner pixel lies more than 12 points from the arc's centre,
        // wholly outside the curve, so its alpha is exactly 0 when rounded.
        EXPECT_EQ(alphaAt(0, 0) == 0, c.topRounded);
        EXPECT_EQ(alphaAt(39, 0) == 0, c.topRounded);
        EXPECT_EQ(alphaAt(0, 39) == 0, c.bottomRounded);
        EXPECT_EQ(alphaAt(39, 39) == 0, c.bottomRounded);
        // The middle must stay opaque, or an empty picture would pass as four rounded corners.
        EXPECT_EQ(alphaAt(20, 20), 255);
    }
}

}  // namespace
