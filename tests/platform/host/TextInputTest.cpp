// Typing into text fields through the headless host: a tap starts editing, keys go to the field
// being edited in the host's window and nowhere else.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/ViewController.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix {
namespace {

// Two fields, one above the other, on a white screen in a headless host. Tests reach them as a
// user would, by taps at the centres of their frames and by keys sent to the host, and read the
// result from the fields or from the pixels of a rendered frame.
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
        // Each text the first field sends on when editing ends by Enter is kept in order, so a
        // test can tell one sending from none or from two.
        first->addTarget(this, ui::controlEditingDidEndOnExit, [this](ui::Control&, const ui::TouchEvent*) {
            entered.push_back(first->text());
        });
        host.window().setRootViewController(screen);
        host.renderFrame();
    }
    // A test may stop with either field being edited, so both are told to end.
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
        // The frame is in points and the bitmap in pixels, so the bounds are multiplied by the
        // profile's scale. The fields sit directly in the root view, which lets their frames serve
        // as window positions. The scan runs over the field's whole width.
        for (int y = static_cast<int>(field.minY() * scale); y < static_cast<int>(field.maxY() * scale); ++y)
            for (int x = static_cast<int>(field.minX() * scale); x < static_cast<int>(field.maxX() * scale); ++x) {
                const std::uint8_t* px = frame.row(y) + x * 4;
                // Bytes come as blue, green, red: much blue, limited green and little red. The
                // white background has 255 in all three and fails on green, so it is not counted.
                if (px[0] > 200 && px[1] < 160 && px[2] < 60) ++count;
            }
        return count;
    }

    // Declared before the host, so the manual clock is in place while the host is built and goes
    // only after it.
    core::ScopedManualClock clock;
    host::HeadlessHost host{ui::DeviceProfile::phone()};
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::TextField> first = std::make_shared<ui::TextField>();
    std::shared_ptr<ui::TextField> second = std::make_shared<ui::TextField>();
    std::vector<std::string> entered;
};

// Each case sets the text, taps to edit, and runs its steps in order. With "ab" and five
// backspaces, two remove the letters and three find nothing; the "c" typed next must then stand
// alone. The multi-byte cases would leave a broken character behind if a backspace removed one
// byte.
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
        // Editing is not ended between cases, so from the second case on the text is replaced and
        // the tap lands while the field is still being edited.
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

// The keys of a desktop text box, after a tap that puts the caret at the end: a step is a key
// (with Shift or not) or text typed.
TEST_F(TextInput, TheCaretMovesSelectsAndEditsAsInADesktopTextBox) {
    using K = ui::EditingKey;
    // A step with a key presses it and ignores typed; a step without one types its text. The two
    // helpers below build one kind each.
    struct Step {
        std::optional<K> key;
        bool shift = false;
        std::string typed;
    };
    const auto key = [](K k, bool shift = false) { return Step{k, shift, {}}; };
    const auto typed = [](std::string text) { return Step{std::nullopt, false, std::move(text)}; };
    // Both the text and the selection left at the end are checked. Where a letter that is also a
    // hex digit follows a \x escape, the literal is split, as in "a\xc3\xa9" "b": unsplit, the b
    // would be read as part of the escape.
    struct Case {
        const char* what;
        std::string start;
        std::vector<Step> steps;
        std::string expected, selected;
    } cases[] = {
        {"Ctrl+A, then typing replaces the whole text", "/home/ada", {key(K::selectAll), typed("~/Pictures")}, "~/Pictures", ""},
        {"Ctrl+A, then Backspace empties it", "/home/ada", {key(K::selectAll), key(K::backspace)}, "", ""},
        {"Ctrl+A, then Delete empties it", "/home/ada", {key(K::selectAll), key(K::deleteForward)}, "", ""},
        {"Home, then typing goes in front", "Pictures", {key(K::home), typed("~/")}, "~/Pictures", ""},
        {"Home, End, typing at the end", "ab", {key(K::home), key(K::end), typed("c")}, "abc", ""},
        {"left arrows move in by a character", "caf\xc3\xa9s", {key(K::left), key(K::left), typed("-")}, "caf-\xc3\xa9s", ""},
        {"Backspace in the middle", "abcd", {key(K::left), key(K::backspace)}, "abd", ""},
        {"Delete in the middle takes a whole character", "a\xc3\xa9" "b", {key(K::home), key(K::right), key(K::deleteForward)}, "ab", ""},
        {"Delete at the end does nothing", "ab", {key(K::deleteForward)}, "ab", ""},
        {"Backspace at the start does nothing", "ab", {key(K::home), key(K::backspace)}, "ab", ""},
        {"arrows stop at the ends", "ab", {key(K::right), key(K::home), key(K::left), typed("x")}, "xab", ""},
        {"Shift+Home selects back to the start", "/home/ada", {key(K::left), key(K::home, true)}, "/home/ada", "/home/ad"},
        {"Shift with arrows selects, typing replaces it", "abcdef", {key(K::left, true), key(K::left, true), typed("X")}, "abcdX", ""},
        {"an arrow without Shift ends the selection at its side", "abcdef", {key(K::selectAll), key(K::left), typed(">")}, ">abcdef", ""},
        {"right arrow after Ctrl+A goes to the end", "abc", {key(K::selectAll), key(K::right), typed("!")}, "abc!", ""},
        {"Shift+End from the start selects everything", "abc", {key(K::home), key(K::end, true)}, "abc", "abc"},
        {"text that is no text leaves the selection", "abc", {key(K::selectAll), typed("\x01")}, "abc", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        first->setText(c.start);
        host.tap(centre(firstFrame));
        ASSERT_TRUE(first->isEditing());
        for (const auto& step : c.steps) {
            if (step.key) host.press(*step.key, step.shift);
            else host.type(step.typed);
        }
        EXPECT_EQ(first->text(), c.expected);
        EXPECT_EQ(first->selectedText(), c.selected);
        // Enter ends editing, so the next case's tap starts it afresh and no caret place or
        // selection is carried over from this case.
        host.press(ui::EditingKey::enter);
    }
}

// A long path slides to keep the caret in view: at the end, at the start after Home, and the
// selection is drawn where its text is.
TEST_F(TextInput, ALongTextSlidesToKeepTheCaretInView) {
    const std::string path = "/home/ada/Pictures/Holidays/2024/Seaside/Evening/Portraits";
    first->setText(path);
    host.tap(centre(firstFrame));
    // Without this precondition the caret would be in view with no sliding at all, and the checks
    // below would prove nothing.
    ASSERT_GT(first->font().width(path), firstFrame.width()) << "the path must not fit";
    EXPECT_GT(caretPixels(firstFrame), 0) << "at the end";
    host.press(ui::EditingKey::home);
    EXPECT_GT(caretPixels(firstFrame), 0) << "at the start";
    host.type("~");
    EXPECT_EQ(first->text(), "~" + path);
    // The caret stands just after the "~" typed at the start, so Shift+End selects everything
    // behind it: the original path without the "~".
    host.press(ui::EditingKey::end, true);
    EXPECT_EQ(first->selectedText(), path);
    host.writePNG(test::outputPath("text-field-selection.png"));
    // The count takes in any pixel of that blue, so this also needs the selection to be drawn in a
    // colour outside the caret's limits.
    EXPECT_EQ(caretPixels(firstFrame), 0) << "no caret while a selection shows";
}

// Enter has to do three things at once: end editing, remove the caret and send the text on. The
// second Enter comes when nothing is being edited, so entered must still hold a single "Holiday".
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

// Follows the keyboard through its stages: no field tapped yet, the first field, a move to the
// second, and the second taken off the screen. After each stage the texts show where the keys
// went.
TEST_F(TextInput, KeysGoOnlyToTheOneFieldBeingEditedInTheHostsWindow) {
    host.type("nobody edits");
    host.press(ui::EditingKey::enter);
    EXPECT_EQ(first->text(), "");
    EXPECT_TRUE(entered.empty());

    host.tap(centre(firstFrame));
    host.type("a");
    EXPECT_GT(caretPixels(firstFrame), 0);
    // Tapping the second field must end editing in the first without an Enter, which is why the
    // first field's state and caret are checked before anything more is typed.
    host.tap(centre(secondFrame));
    EXPECT_FALSE(first->isEditing()) << "two fields edited at once";
    EXPECT_EQ(caretPixels(firstFrame), 0) << "the caret stayed in the field left";
    EXPECT_TRUE(second->isEditing());
    host.type("b");
    EXPECT_EQ(first->text(), "a");
    EXPECT_EQ(second->text(), "b");

    // A field taken off the screen no longer takes the keyboard.
    second->removeFromSuperview();
    // With the second field gone the "c" must not fall back to the first one either, whose text is
    // checked again at the end.
    host.type("c");
    EXPECT_EQ(second->text(), "b");
    host.press(ui::EditingKey::backspace);
    EXPECT_EQ(second->text(), "b");
    EXPECT_FALSE(second->isEditing());
    EXPECT_EQ(first->text(), "a");
}

TEST_F(TextInput, ADragThatLeavesTheFieldDoesNotStartEditing) {
    // The finger comes down at {170, 120} and lifts at {170, 290}, below the second field's bottom
    // edge at 240, so it ends in neither field.
    host.drag(centre(firstFrame), {firstFrame.midX(), firstFrame.maxY() + 150});
    EXPECT_FALSE(first->isEditing());
    host.type("x");
    EXPECT_EQ(first->text(), "");
}

}  // namespace
}  // namespace pellix
