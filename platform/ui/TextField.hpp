#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Control.hpp"
#include "platform/ui/Label.hpp"

namespace pellix::ui {

class Window;

// Sent when Enter ends the editing of a text field.
inline constexpr ControlEvents controlEditingDidEndOnExit = 1u << 19;

// The keys that edit text, besides the text typed.
enum class EditingKey { backspace, enter };

// One line of text the user types. A tap starts editing; while editing, it takes the keyboard
// input of its window's host: typed text goes at the end, where a caret shows, Backspace takes
// the last character off, and Enter ends editing and sends `controlEditingDidEndOnExit`. Text
// wider than the field shows its end.
class TextField : public Control {
public:
    explicit TextField(core::Rect2D frame = {});

    const std::string& text() const { return label_->text(); }
    void setText(std::string text);
    const Font& font() const { return label_->font(); }
    void setFont(const Font& font);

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
    void enter();

    void layoutSubviews() override;

protected:
    void endTracking(const Touch* touch, const TouchEvent* event) override;

private:
    void placeCaret();

    std::shared_ptr<Label> label_;
    std::shared_ptr<View> caret_;
};

// Keyboard input from a host for its window: to the field being edited when it is in that window,
// otherwise nowhere.
void sendKeyboardText(const Window& window, std::string_view utf8);
void sendEditingKey(const Window& window, EditingKey key);

}  // namespace pellix::ui
