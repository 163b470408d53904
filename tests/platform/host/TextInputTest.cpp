// Typing into text fields through the headless host: a tap starts editing, keys go to the field
// being edited in the host's window and nowhere else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Clock.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix {
namespace {

class TextInput : public ::testing::Test {
protected:
    static constexpr core::Rect2D firstFrame{{20, 100}, {300, 40}};
    static constexpr core::Rect2D secondFrame{{20, 200}, {300, 40}};

    void SetUp() override {
        screen->view().setBackgroundColor(ui::Color::white());
        for (const auto& [field, frame] : {std::pair{first, firstFrame}, std::pair{second, secondFrame}}) {
            field->setFrame(frame);
            field->setBackgroundColor(ui::Color::white());
            screen->view().addSubview(field);
        }
        first->addTarget(this, ui::controlEditingDidEndOnExit, [this](ui::Control&, const ui::TouchEvent*) {
            entered.push_back(first->text());
        });
        host.window().setRootViewController(screen);
        host.renderFrame();
    }
    void TearDown() override {
        first->endEditing();
        second->endEditing();
    }

    static core::Point2D centre(core::Rect2D r) { return {r.midX(), r.midY()}; }
    // Pixels of the caret's blue in a field's right half, where the caret of its text stands.
    int caretPixels(core::Rect2D field) {
        const img::Bitmap frame = host.renderFrame();
        const double scale = host.profile().scale;
        int count = 0;
        for (int y = static_cast<int>(field.minY() * scale); y < static_cast<int>(field.maxY() * scale); ++y)
            for (int x = static_cast<int>(field.minX() * scale); x < static_cast<int>(field.maxX() * scale); ++x) {
                const std::uint8_t* px = frame.row(y) + x * 4;
                if (px[0] > 200 && px[1] < 160 && px[2] < 60) ++count;
            }
        return count;
    }

    core::ScopedManualClock clock;
    host::HeadlessHost host{ui::DeviceProfile::phone()};
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::TextField> first = std::make_shared<ui::TextField>();
    std::shared_ptr<ui::TextField> second = std::make_shared<ui::TextField>();
    std::vector<std::string> entered;
};

TEST_F(TextInput, TypedTextAndBackspaceEditTheEndOfTheText) {
    using ui::EditingKey;
    struct Step {
        std::string typed;  // typed first, then the backspaces
        int backspaces;
    };
    struct Case {
        const char* what;
        std::string start;
        std::vector<Step> steps;
        std::string expected;
    } cases[] = {
        {"typed onto the text", "/home", {{"/ada/Pictures", 0}}, "/home/ada/Pictures"},
        {"backspace takes the last character", "", {{"Photos", 1}}, "Photo"},
        {"a character of several bytes goes whole", "", {{"caf\xc3\xa9", 1}}, "caf"},
        {"three-byte characters", "", {{"\xe5\x86\x99\xe7\x9c\x9f", 1}}, "\xe5\x86\x99"},
        {"backspace on nothing", "", {{"ab", 5}, {"c", 0}}, "c"},
        {"control characters are no text", "", {{"a\tb\nc\x7f", 0}}, "abc"},
        {"malformed UTF-8 is dropped", "x", {{"\xff\xfe", 0}, {"\xc3", 0}}, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        first->setText(c.start);
        host.tap(centre(firstFrame));
        ASSERT_TRUE(first->isEditing());
        for (const auto& step : c.steps) {
            host.type(step.typed);
            for (int i = 0; i < step.backspaces; ++i) host.press(EditingKey::backspace);
        }
        EXPECT_EQ(first->text(), c.expected);
    }
}

TEST_F(TextInput, EnterEndsEditingAndSendsTheTextOnOnce) {
    host.tap(centre(firstFrame));
    host.type("Holiday");
    EXPECT_GT(caretPixels(firstFrame), 0) << "no caret while editing";
    host.press(ui::EditingKey::enter);
    EXPECT_FALSE(first->isEditing());
    EXPECT_EQ(caretPixels(firstFrame), 0) << "the caret stayed";
    // Keys after editing ended go nowhere.
    host.type("more");
    host.press(ui::EditingKey::enter);
    EXPECT_EQ(first->text(), "Holiday");
    EXPECT_EQ(entered, std::vector<std::string>{"Holiday"});
}

TEST_F(TextInput, KeysGoOnlyToTheOneFieldBeingEditedInTheHostsWindow) {
    host.type("nobody edits");
    host.press(ui::EditingKey::enter);
    EXPECT_EQ(first->text(), "");
    EXPECT_TRUE(entered.empty());

    host.tap(centre(firstFrame));
    host.type("a");
    EXPECT_GT(caretPixels(firstFrame), 0);
    host.tap(centre(secondFrame));
    EXPECT_FALSE(first->isEditing()) << "two fields edited at once";
    EXPECT_EQ(caretPixels(firstFrame), 0) << "the caret stayed in the field left";
    EXPECT_TRUE(second->isEditing());
    host.type("b");
    EXPECT_EQ(first->text(), "a");
    EXPECT_EQ(second->text(), "b");

    // A field taken off the screen no longer takes the keyboard.
    second->removeFromSuperview();
    host.type("c");
    EXPECT_EQ(second->text(), "b");
    host.press(ui::EditingKey::backspace);
    EXPECT_EQ(second->text(), "b");
    EXPECT_FALSE(second->isEditing());
    EXPECT_EQ(first->text(), "a");
}

TEST_F(TextInput, ADragThatLeavesTheFieldDoesNotStartEditing) {
    host.drag(centre(firstFrame), {firstFrame.midX(), firstFrame.maxY() + 150});
    EXPECT_FALSE(first->isEditing());
    host.type("x");
    EXPECT_EQ(first->text(), "");
}

}  // namespace
}  // namespace pellix
