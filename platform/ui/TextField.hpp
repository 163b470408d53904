#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Control.hpp"
#include "platform/ui/Label.hpp"

namespace pellix::ui {

class Window;

// Sent when Enter ends the editing of a text field.
inline constexpr ControlEvents controlEditingDidEndOnExit = 1u << 19;

// The keys that edit text, besides the text typed: Backspace and Delete, Enter, the caret's moves
// (a character left or right, to the start or the end) and Ctrl+A.
enum class EditingKey { backspace, deleteForward, enter, left, right, home, end, selectAll };

// One line of text the user types. A tap starts editing with the caret at the end; while editing,
// it takes the keyboard input of its window's host: typed text replaces the selection or goes in
// at the caret, Backspace and Delete take the selection or the character before or after the
// caret, the arrows, Home and End move the caret (extending the selection with Shift), Ctrl+A
// selects the whole text, and Enter ends editing and sends `controlEditingDidEndOnExit`. The text
// slides sideways to keep the caret in view; not edited, text wider than the field shows its end.
class TextField : public Control {
public:
    explicit TextField(core::Rect2D frame = {});

    const std::string& text() const { return text_; }
    // The caret goes to the end.
    void setText(std::string text);
    const Font& font() const { return label_->font(); }
    void setFont(const Font& font);

    // The caret and the selection's other end, in bytes of the text (on character boundaries);
    // the selection lies between them.
    std::size_t caret() const { return caret_; }
    std::size_t selectionAnchor() const { return anchor_; }
    std::string selectedText() const;

    // Editing needs the field to be in a window. One field edits at a time, as there is one
    // keyboard: one that begins ends the other's editing.
    static TextField* editingField();
    bool isEditing() const;
    void beginEditing();
    void endEditing();

    // Keyboard input while editing. Control characters and malformed UTF-8 are not text and are
    // dropped.
    void insertText(std::string_view utf8);
    void deleteBackward();
    void deleteForward();
    // Moves the caret a character or to an end; `extending` keeps the selection's other end where
    // it is, otherwise a selection collapses (to its start or end for a move left or right).
    void moveLeft(bool extending);
    void moveRight(bool extending);
    void moveToStart(bool extending);
    void moveToEnd(bool extending);
    void selectAll();
    void enter();

    void layoutSubviews() override;

protected:
    void endTracking(const Touch* touch, const TouchEvent* event) override;

private:
    std::size_t selectionStart() const { return std::min(caret_, anchor_); }
    std::size_t selectionEnd() const { return std::max(caret_, anchor_); }
    // The text changed to `text` with the caret (and no selection) at `caret`.
    void replaceText(std::string text, std::size_t caret);
    void placeCaret(std::size_t caret, bool extending);
    // Where the text starts (scrolled) and where the caret and selection stand.
    void showEditing();
    // The label lays the whole text out (to slide it), or cuts it at the front to fit.
    void showsWhole(bool whole);
    double offsetOf(std::size_t index) const;

    std::string text_;
    std::size_t caret_ = 0, anchor_ = 0;
    double scroll_ = 0;  // how far the text is slid left to keep the caret in view
    std::shared_ptr<View> area_;
    std::shared_ptr<View> selection_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<View> caretView_;
};

// Keyboard input from a host for its window: to the field being edited when it is in that window,
// otherwise nowhere. True when a field took it.
bool sendKeyboardText(const Window& window, std::string_view utf8);
// `extending`: Shift is held (the caret's moves extend the selection).
bool sendEditingKey(const Window& window, EditingKey key, bool extending = false);

}  // namespace pellix::ui
