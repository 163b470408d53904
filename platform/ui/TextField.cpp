#include "platform/ui/TextField.hpp"

#include <algorithm>
#include <iterator>

#include "platform/core/Utf8.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::ui {
namespace {
constexpr double textInset = 8;
constexpr double caretWidth = 2;

bool isControlCharacter(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::weak_ptr<TextField>& editedField() {
    static std::weak_ptr<TextField> field;
    return field;
}

// The field being edited, when it is in the window.
TextField* editedFieldIn(const Window& window) {
    TextField* field = TextField::editingField();
    return field && field->window() == &window ? field : nullptr;
}
}  // namespace

TextField::TextField(core::Rect2D frame) : Control(frame) {
    label_ = std::make_shared<Label>();
    label_->setFont(Font::systemFont(15));
    // While typing, the end of a long text is what matters.
    label_->setLineBreakMode(LineBreakMode::truncateHead);
    addSubview(label_);
    caret_ = std::make_shared<View>();
    caret_->setBackgroundColor(Color::systemBlue());
    caret_->setHidden(true);
    addSubview(caret_);
}

void TextField::setText(std::string text) {
    label_->setText(std::move(text));
    placeCaret();
}

void TextField::setFont(const Font& font) {
    label_->setFont(font);
    placeCaret();
}

TextField* TextField::editingField() { return editedField().lock().get(); }

bool TextField::isEditing() const { return window() && editingField() == this; }

void TextField::beginEditing() {
    if (!window() || isEditing()) return;
    if (TextField* other = editingField()) other->endEditing();
    editedField() = std::static_pointer_cast<TextField>(shared_from_this());
    placeCaret();
}

void TextField::endEditing() {
    if (editingField() != this) return;
    editedField().reset();
    placeCaret();
}

void TextField::insertText(std::string_view utf8) {
    if (!core::isUtf8(utf8)) return;
    std::string typed;
    std::copy_if(utf8.begin(), utf8.end(), std::back_inserter(typed),
                 [](char c) { return !isControlCharacter(static_cast<unsigned char>(c)); });
    if (typed.empty()) return;
    setText(text() + typed);
}

void TextField::deleteBackward() {
    std::string shortened = text();
    if (shortened.empty()) return;
    // A whole character goes: its continuation bytes, then its first byte.
    while (!shortened.empty() && (static_cast<unsigned char>(shortened.back()) & 0xC0) == 0x80) shortened.pop_back();
    if (!shortened.empty()) shortened.pop_back();
    setText(std::move(shortened));
}

void TextField::enter() {
    endEditing();
    sendActions(controlEditingDidEndOnExit);
}

void TextField::layoutSubviews() {
    label_->setFrame(bounds().insetBy(textInset, 0));
    placeCaret();
}

void TextField::endTracking(const Touch*, const TouchEvent*) {
    if (isTouchInside()) beginEditing();
}

void TextField::placeCaret() {
    caret_->setHidden(!isEditing());
    const core::Rect2D area = label_->frame();
    const double height = font().lineHeight();
    const double x = area.minX() + std::min(font().width(text()), std::max(0.0, area.width() - caretWidth));
    caret_->setFrame({{x, area.midY() - height / 2}, {caretWidth, height}});
}

void sendKeyboardText(const Window& window, std::string_view utf8) {
    if (TextField* field = editedFieldIn(window)) field->insertText(utf8);
}

void sendEditingKey(const Window& window, EditingKey key) {
    TextField* field = editedFieldIn(window);
    if (!field) return;
    if (key == EditingKey::backspace) field->deleteBackward();
    else field->enter();
}

}  // namespace pellix::ui
