// The JSON-configured tool bars: the generated files, where the layout puts the tools, presses,
// and files that are missing or wrong.
#include <gtest/gtest.h>

#include <fstream>

#include "editor/ZVToolBar.hpp"
#include "foundation/ToolItem.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Compositor.hpp"
#include "tests/editor/EditorTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

using namespace pellix;
using nlohmann::json;

namespace {

// Stores titles instead of items, so the list stays usable whatever happens to the buttons later.
struct Pressed : ZVToolBarDelegate {
    std::vector<std::string> titles;
    void toolPressed(ZVToolItem& item) override { titles.push_back(item.infoTool.title); }
};

// Without orders a tool's order is its index. A given list needs at least n entries, as it is
// indexed without a check.
json tools(int n, const std::vector<int>& orders = {}) {
    json list = json::array();
    for (int i = 0; i < n; ++i)
        list.push_back({{"title", "tool " + std::to_string(i)},
                        {"image_default", "face"},
                        {"image_selected", "face_s"},
                        {"order", orders.empty() ? i : orders[i]}});
    return list;
}

// A layout with the same values on both devices unless told.
json layout(double rows, double visible, double minLeft, double top, double space, double toolSide,
            double designWidth = 375, double designHeight = 60) {
    json values;
    // Writes each key twice, plain for a phone and with "_iPad" for a tablet, so a test can change
    // or erase one of them and see which device notices.
    for (const std::string suffix : {"", "_iPad"}) {
        values["toolBarWidth" + suffix] = designWidth;
        values["toolBarHeight" + suffix] = designHeight;
        values["toolBarRows" + suffix] = rows;
        values["maxVisibleTools" + suffix] = visible;
        // The width left when the visible tools stand side by side: 375 - 60 * 5 = 75 for the
        // usual arguments, and 375 - 60 * 4 = 135 with four to a row. A changed tool size or count
        // therefore stays consistent with the rest of the layout.
        values["freeSpace" + suffix] = designWidth - toolSide * visible;
        values["minleftInset" + suffix] = minLeft;
        values["mintopInset" + suffix] = top;
        values["spaceBetweenTools" + suffix] = space;
        values["toolWidth" + suffix] = toolSide;
        values["toolHeight" + suffix] = toolSide;
    }
    return values;
}

// Each test gets its own folder, writes the list and the layout there and then builds a bar from
// them. A bar reads its files when it is made, so a file written later affects the next bar and
// not an existing one.
struct ToolBarFiles : ::testing::Test {
    core::ScopedManualClock clock;
    test::TempRoot root;
    std::shared_ptr<ui::Window> window = test::makeWindow(375, 300);

    // Takes the text as it stands, which lets a test write something that is not valid JSON. An
    // existing file is replaced, not appended to.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root.path() / (name + ".json")) << text;
    }
    // For well-formed values; a std::string goes to the overload above, so text is not quoted as a
    // JSON string by mistake.
    void write(const std::string& name, const json& value) { write(name, value.dump()); }
    // The default frame has the size of the default design, 375 by 60, so designed sizes appear
    // unscaled. The result holds either a bar or an error, and callers check which before using
    // it.
    core::Result<std::shared_ptr<ZVToolBar>> bar(core::Rect2D frame = {{0, 100}, {375, 60}}) {
        return ZVToolBar::initWithFrame(frame, "ZVToolBarAllToolInfo", root.path());
    }
    // Long enough for a press to finish its animation and scrolling and for touches to be accepted
    // again.
    void settle() {
        core::RunLoop::runFor(1);
        window->layoutIfNeeded();
    }
};

// Passes no folder, so the bars load the generated files and not the ones a test writes. Their
// titles are compared with the raw values in ToolItem, which catches a generated file that no
// longer matches the code.
TEST_F(ToolBarFiles, TheGeneratedBarsShowTheirToolsWithTheMenusPictures) {
    auto plain = ZVToolBar::initWithFrame({{0, 0}, {375, 64}});
    ASSERT_TRUE(plain) << plain.error();
    auto face = ZVToolBar::initWithFrame<GlimoraToolBar>({{0, 80}, {375, 64}});
    ASSERT_TRUE(face) << face.error();

    std::vector<std::string> expected;
    for (const auto& item : ToolItem::faceTools()) expected.push_back(std::string(item->type->rawValue()));
    std::vector<std::string> shown;
    for (const ZVToolItem* item : (*plain)->toolItems()) {
        shown.push_back(item->infoTool.title);
        EXPECT_TRUE(item->backgroundImage(ui::controlStateNormal)) << item->infoTool.image_default;
        EXPECT_TRUE(item->backgroundImage(ui::controlStateSelected)) << item->infoTool.image_selected;
    }
    EXPECT_EQ(shown, expected) << "in file order";

    // The size is compared first, so an empty or shortened list cannot pass just because it is
    // sorted.
    std::vector<int> orders;
    for (const ZVToolItem* item : (*face)->toolItems()) orders.push_back(item->infoTool.order);
    ASSERT_EQ(orders.size(), ToolItem::glimoraTools().size());
    EXPECT_TRUE(std::is_sorted(orders.begin(), orders.end())) << "the face-tune bar sorts by order";
    EXPECT_EQ((*face)->toolItems().front()->infoTool.title, std::string(ToolItem::glimoraTools().front()->type->rawValue()));

    auto picture = std::make_shared<ui::View>(core::Rect2D{{0, 0}, {375, 150}});
    picture->setBackgroundColor(ui::Color{0.93, 0.9, 0.86, 1});
    picture->addSubview(*plain);
    picture->addSubview(*face);
    (*face)->selectToolOfOrder(2);
    (*plain)->selectToolOfTitle(shown.at(1));
    picture->layoutIfNeeded();
    auto pixels = ui::Compositor::render(*picture, 2);
    ASSERT_TRUE(pixels);
    (void)img::Image::make(std::move(*pixels), 2)->writePNG(test::outputPath("editor_json_tool_bars.png"));
}

// Covers the two ways of placing a row. One that fits is centred and leaves the content width at
// 0; one that does not starts at the minimum left inset and gets a content width to scroll in.
TEST_F(ToolBarFiles, TheLayoutCentresARowThatFitsAndScrollsOneThatDoesNot) {
    struct Case {
        const char* name;
        int tools;
        json layout;
        double left;            // of the first tool
        double contentWidth;    // 0: unchanged
        int secondRowFrom;      // first tool of the second row (0: one row)
    };
    // 60-point tools (as high as the bar) with a designed gap of 10 over a free width of 75.
    const double side = 60, space = 10 * (375 - 60 * 5) / 75.0, step = side + space;
    // With a gap of 10 the step is 70. Three tools take 200 points and start at (375 - 200) / 2 =
    // 87.5. Nine start at 8 and need 16 + 630 - 10 = 636. Four to a row take 270 and start at
    // 52.5, and a short second row starts there too: it lines up with the columns above and is not
    // centred by itself.
    const Case cases[] = {
        {"three fit", 3, layout(1, 5, 8, 0, 10, 60), (375 - 3 * side - 2 * space) / 2, 0, 0},
        {"nine do not", 9, layout(1, 5, 8, 0, 10, 60), 8, 2 * 8 + 9 * step - space, 0},
        {"two rows of four", 8, layout(2, 4, 8, 0, 10, 60), (375 - (4 * step - space)) / 2, 0, 4},
        {"two rows, three left over", 7, layout(2, 4, 8, 0, 10, 60), (375 - (4 * step - space)) / 2, 0, 4},
    };
    for (const Case& c : cases) {
        // Both files are replaced for each case, before the bar that reads them is made.
        write("ZVToolBarAllToolInfo", tools(c.tools));
        write("ZVToolBarSettingInfo", c.layout);
        auto made = bar();
        ASSERT_TRUE(made) << c.name << ": " << made.error();
        const auto items = (*made)->toolItems();
        ASSERT_EQ(items.size(), std::size_t(c.tools)) << c.name;
        EXPECT_NEAR(items[0]->frame().minX(), c.left, 1e-6) << c.name;
        for (int i = 0; i < c.tools; ++i) {
            // A tool in the second row counts its columns from 0 again and sits one step lower.
            // With four to a row, tool 5 is in column 1, at x 52.5 + 70 = 122.5 and y 70.
            const bool second = c.secondRowFrom && i >= c.secondRowFrom;
            const int column = second ? i - c.secondRowFrom : i;
            EXPECT_NEAR(items[i]->frame().minX(), c.left + column * step, 1e-6) << c.name << " tool " << i;
            EXPECT_NEAR(items[i]->frame().minY(), second ? step : 0, 1e-6) << c.name << " tool " << i;
            EXPECT_EQ(items[i]->frame().size, (core::Size2D{side, side}));
        }
        EXPECT_NEAR((*made)->scViewToolContainer->contentSize().width, c.contentWidth, 1e-6) << c.name;
        if (c.secondRowFrom) {
            // Two rows need 60 + 70 = 130 points. Eight tools fill the second row exactly, which
            // is the case where starting a new row too early would add another 70.
            EXPECT_NEAR((*made)->scViewToolContainer->contentSize().height, side + 0 + step, 1e-6)
                << c.name << ": no row is started after the last tool";
        }
    }
}

// Twelve tools give a content width of 16 + 12 * 70 - 10 = 846. With 375 visible, the furthest
// offset is 471. Tool 6 has its centre at 458 and scrolls to 458 - 187.5 = 270.5. Tool 1, centred
// at 108, would need a negative offset and gets 0, and tool 11, centred at 808, is held at 471.
TEST_F(ToolBarFiles, APressSelectsTheToolScrollsItTowardsTheMiddleAndTellsTheDelegate) {
    write("ZVToolBarAllToolInfo", tools(12));
    write("ZVToolBarSettingInfo", layout(1, 5, 8, 0, 10, 60));
    auto made = bar();
    ASSERT_TRUE(made) << made.error();
    ZVToolBar& strip = **made;
    auto pressed = std::make_shared<Pressed>();
    strip.customDelegate = pressed;
    window->addSubview(*made);
    settle();
    const double w = strip.scViewToolContainer->frame().width(), c = strip.scViewToolContainer->contentSize().width;
    // Without something to scroll, the three expected offsets below would not tell the cases
    // apart.
    ASSERT_GT(c, w);

    struct Case {
        int tool;
        double offset;
    };
    for (const Case& k : {Case{11, c - w}, Case{1, 0}, Case{6, strip.toolItems()[6]->center().x - w / 2}}) {
        ZVToolItem& item = *strip.toolItems()[k.tool];
        // Brought into sight first, as a finger would scroll to it.
        strip.scViewToolContainer->setContentOffset({std::clamp(item.frame().minX() - 10, 0.0, c - w), 0});
        // Touches are switched off for the whole application as soon as the press lands. The next
        // pass can tap only because settle() below lets them come back on.
        test::Finger(*window).tap(test::centreInWindow(item));
        EXPECT_TRUE(ui::Application::shared().isIgnoringInteractionEvents()) << "no second press while it moves";
        settle();
        EXPECT_FALSE(ui::Application::shared().isIgnoringInteractionEvents());
        EXPECT_NEAR(strip.scViewToolContainer->contentOffset().x, k.offset, 1e-6) << k.tool;
        EXPECT_TRUE(item.isSelected());
        EXPECT_TRUE(item.transform().isIdentity()) << "back to its size";
        // Selecting one tool must clear the one chosen in the pass before, so every other tool is
        // checked.
        for (const ZVToolItem* other : strip.toolItems()) EXPECT_FALSE(other != &item && other->isSelected());
    }
    EXPECT_EQ(pressed->titles, (std::vector<std::string>{"tool 11", "tool 1", "tool 6"}));
    // An unknown title gives an empty rectangle, not an error, so a caller has to be ready for
    // that.
    EXPECT_EQ(strip.getToolRectOfTitle("no such tool"), core::Rect2D{});
    // The rectangle is in the bar's coordinates and so takes the scroll position into account; the
    // tool's own frame is relative to the scrolling content.
    EXPECT_EQ(strip.getToolRectOfTitle("tool 6"), strip.scViewToolContainer->convertRectTo(strip.toolItems()[6]->frame(), &strip));
}

// Both bars are given the orders 3, 1, 2. One shows them as 1, 2, 3 and the other leaves them as
// they are in the file.
TEST_F(ToolBarFiles, OrdersAreSortedOnlyByTheFaceTuneBar) {
    write("GlimoraToolBarAllToolsInfo", tools(3, {3, 1, 2}));
    write("GlimoraToolBarSettingsInfo", layout(1, 5, 8, 0, 10, 60));
    write("ZVToolBarAllToolInfo", tools(3, {3, 1, 2}));
    write("ZVToolBarSettingInfo", layout(1, 5, 8, 0, 10, 60));
    const auto orders = [](const ZVToolBar& b) {
        std::vector<int> out;
        for (const ZVToolItem* item : b.toolItems()) out.push_back(item->infoTool.order);
        return out;
    };
    // The name passed here has no file in the folder. The bar still loads, because this type reads
    // the files with its own names.
    auto face = ZVToolBar::initWithFrame<GlimoraToolBar>({{0, 0}, {375, 60}}, "ignored", root.path());
    ASSERT_TRUE(face) << face.error();
    EXPECT_EQ(orders(**face), (std::vector<int>{1, 2, 3}));
    auto plain = bar();
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(orders(**plain), (std::vector<int>{3, 1, 2}));
}

TEST_F(ToolBarFiles, ATabletReadsItsOwnValues) {
    json values = layout(1, 5, 8, 0, 10, 60);
    // Differs from the phone's value of 8, so the position of the first tool shows which of the
    // two keys was read.
    values["minleftInset_iPad"] = 30;
    write("ZVToolBarAllToolInfo", tools(9));
    write("ZVToolBarSettingInfo", values);
    {
        test::ScopedProfile tablet(ui::DeviceProfile::pad());
        auto made = bar();
        ASSERT_TRUE(made) << made.error();
        EXPECT_EQ((*made)->toolItems()[0]->frame().minX(), 30);
        // Erases a key that a tablet needs and rewrites the file. The same file is used for the
        // phone below, which must still load because its own keys are complete.
        values.erase("toolHeight_iPad");
        write("ZVToolBarSettingInfo", values);
        const auto missing = bar();
        ASSERT_FALSE(missing);
        EXPECT_NE(missing.error().find("\"toolHeight_iPad\" is missing"), std::string::npos) << missing.error();
    }
    // The tablet profile ended with the block above, so this bar is made under the fixture's
    // profile again.
    auto phone = bar();
    ASSERT_TRUE(phone) << "a phone reads no tablet value: " << phone.error();
    EXPECT_EQ((*phone)->toolItems()[0]->frame().minX(), 8);
}

// Each case spoils one thing and leaves the other file good, so the message can be tied to its
// cause. The message has to contain the given text, not equal it, which leaves the wording around
// it free.
TEST_F(ToolBarFiles, AFileThatIsMissingOrWrongGivesAClearErrorAndNoBar) {
    struct Case {
        const char* name;
        std::optional<std::string> list, settings;  // none: the file is absent
        const char* says;
    };
    const std::string goodList = tools(3).dump(), goodSettings = layout(1, 5, 8, 0, 10, 60).dump();
    // Returns a good layout with one value replaced. A null keeps the key in the file but is not a
    // number, so it is reported like a key that is absent.
    const auto changed = [&](const char* key, json value) {
        json values = layout(1, 5, 8, 0, 10, 60);
        values[key] = std::move(value);
        return values.dump();
    };
    // The second tool is the one spoiled, so a check that stopped after the first would let this
    // list through.
    json noOrder = tools(2);
    noOrder[1].erase("order");
    json textTitle = tools(2);
    textTitle[0]["title"] = 5;
    // Two hundred nested lists are well-formed JSON, so the refusal has to come from a limit on
    // depth and not from a syntax error.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const Case cases[] = {
        {"no tool list", std::nullopt, goodSettings, "ZVToolBarAllToolInfo.json: missing"},
        {"no layout", goodList, std::nullopt, "ZVToolBarSettingInfo.json: missing"},
        {"tool list no JSON", "[{\"title\": ", goodSettings, "ZVToolBarAllToolInfo.json: not valid JSON"},
        {"layout no JSON", goodList, "toolBarWidth = 375", "ZVToolBarSettingInfo.json: not valid JSON"},
        {"tool list an object", "{}", goodSettings, "not a list of tools"},
        {"layout a list", goodList, "[1, 2]", "not an object of layout values"},
        {"a tool without order", noOrder.dump(), goodSettings, "has no number \"order\""},
        {"a title that is a number", textTitle.dump(), goodSettings, "has no text \"title\""},
        {"a tool that is text", "[\"face\"]", goodSettings, "a tool is not an object"},
        {"an order beyond 32 bits", "[{\"title\":\"a\",\"image_default\":\"x\",\"image_selected\":\"y\",\"order\":1e12}]",
         goodSettings, "order outside 32 bits"},
        {"a missing value", goodList, changed("freeSpace", nullptr), "\"freeSpace\" is missing or not a number"},
        {"a value as text", goodList, changed("toolHeight", "60"), "\"toolHeight\" is missing or not a number"},
        {"a design of zero height", goodList, changed("toolBarHeight", 0), "\"toolBarHeight\" is 0"},
        {"no free width", goodList, changed("freeSpace", 0), "\"freeSpace\" is 0"},
        {"rows without tools per row", goodList, [&] {
             // Sets the free width by hand so that it is plainly not 0. The complaint then has to
             // be about the number of tools per row.
             json values = layout(2, 0, 8, 0, 10, 60);
             values["freeSpace"] = 100;
             return values.dump();
         }(), "\"maxVisibleTools\" is below 1"},
        {"nested deeply", deep, goodSettings, "levels deep"},
    };
    for (const Case& c : cases) {
        // Both files go before each case, as one left from the pass before would stand in for a
        // file meant to be absent. Removing a file that is not there is no error.
        std::filesystem::remove(root.path() / "ZVToolBarAllToolInfo.json");
        std::filesystem::remove(root.path() / "ZVToolBarSettingInfo.json");
        if (c.list) write("ZVToolBarAllToolInfo", *c.list);
        if (c.settings) write("ZVToolBarSettingInfo", *c.settings);
        const auto made = bar();
        ASSERT_FALSE(made) << c.name;
        EXPECT_NE(made.error().find(c.says), std::string::npos) << c.name << ": " << made.error();
    }
    // A folder in place of the file, and a file far too large.
    std::filesystem::remove(root.path() / "ZVToolBarAllToolInfo.json");
    // A folder has the right name but cannot be read as a file, and is reported as missing. It is
    // empty, so the plain remove further down can delete it.
    std::filesystem::create_directory(root.path() / "ZVToolBarAllToolInfo.json");
    write("ZVToolBarSettingInfo", goodSettings);
    EXPECT_NE(bar().error().find("ZVToolBarAllToolInfo.json: missing"), std::string::npos);
    std::filesystem::remove(root.path() / "ZVToolBarAllToolInfo.json");
    // This makes 2 * 1,048,576 = 2,097,152 characters. With a bracket at each end and spaces
    // between, the text is a valid empty list, so its size is what must cause the refusal.
    std::string large(2 << 20, ' ');
    large.front() = '[';
    large.back() = ']';
    write("ZVToolBarAllToolInfo", large);
    EXPECT_NE(bar().error().find("larger than"), std::string::npos);
}

// Changes the layout of a finished bar in two ways: first spreading the tools across the width,
// then making them square at the bar's height.
TEST_F(ToolBarFiles, ReLayoutSpreadsOrSquaresTheTools) {
    write("ZVToolBarAllToolInfo", tools(4));
    write("ZVToolBarSettingInfo", layout(1, 5, 8, 0, 10, 40));
    auto made = bar({{0, 0}, {375, 50}});
    ASSERT_TRUE(made) << made.error();
    ZVToolBar& strip = **made;
    strip.adjustToolsForMaxVisibleTool(4, 12);
    // The tool width is read back after the call, so the expected gap uses the size the tools
    // really have. If it were 40, the gap would be (375 - 160 - 10) / 4 = 51.25 and tool 1 would
    // start at 12 + 91.25 = 103.25.
    const double w0 = strip.getToolViewOfIndex(0)->frame().width(), gap = (375 - w0 * 4 - 10) / 4;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(strip.getToolViewOfIndex(i)->frame().minX(), 12 + i * (gap + w0), 1e-9);
    // A copy taken after the spreading. It serves twice: the refused call must leave this frame as
    // it is, and squaring must keep its horizontal centre.
    const auto before = strip.getToolViewOfIndex(2)->frame();
    strip.adjustToolsForMaxVisibleTool(0.5, 12);
    EXPECT_EQ(strip.getToolViewOfIndex(2)->frame(), before) << "less than one tool across changes nothing";
    strip.fitToolBarItems();
    const ui::View& third = *strip.getToolViewOfIndex(2);
    // The side is the bar's height of 50, not the designed 40, and the vertical centre is half of
    // that, 25. The x of the centre comes from the spread layout, so squaring does not shift the
    // tools sideways.
    EXPECT_EQ(third.frame().size, (core::Size2D{50, 50}));
    EXPECT_EQ(third.center(), (core::Point2D{before.midX(), 25}));
    // With four tools, 9 is out of range and gives null, so a caller has to check before using the
    // result.
    EXPECT_EQ(strip.getToolViewOfIndex(9), nullptr);
}

}  // namespace
