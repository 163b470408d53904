/*
 * Edits one line of UTF-8 text, with the caret and the selection's other end kept as byte offsets
 * into text_. Host input comes through sendKeyboardText and sendEditingKey, which look up the one
 * edited field and call its methods. Changes to the text go through replaceText and then
 * showEditing, which places the label, selection and caret views from the current state; caret
 * moves end in showEditing too. The offsets must stay within the text and on character boundaries,
 * because the text is cut at them.
 */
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
// In UTF-8 the bytes after a character's first have the form 10xxxxxx: "é" is C3 A9, and A9 & C0
// gives 80.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The character boundary before or after `index` (the text's ends stay where they are).
std::size_t previousBoundary(const std::string& text, std::size_t index) {
    if (index == 0) return 0;
    --index;
    while (index > 0 && isContinuationByte(text[index])) --index;
    return index;
}

std::size_t nextBoundary(const std::string& text, std::size_t index) {
    if (index >= text.size()) return text.size();
    ++index;
    while (index < text.size() && isContinuationByte(text[index])) ++index;
    return index;
}

// Shared by all fields, and weak, so that a field destroyed while editing drops out by itself.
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
    area_ = std::make_shared<View>();
    area_->setClipsToBounds(true);
    area_->setUserInteractionEnabled(false);
    addSubview(area_);
    selection_ = std::make_shared<View>();
    selection_->setBackgroundColor(Color::systemBlue().withAlpha(0.25));
    selection_->setHidden(true);
    // Added before the label, with the caret added after it, so that the tint lies under the text
    // and the caret over it.
    area_->addSubview(selection_);
    label_ = std::make_shared<Label>();
    label_->setFont(Font::systemFont(15));
    area_->addSubview(label_);
    caretView_ = std::make_shared<View>();
    caretView_->setBackgroundColor(Color::systemBlue());
    caretView_->setHidden(true);
    area_->addSubview(caretView_);
}

void TextField::setText(std::string text) {
    // Read before the move, since the order in which a call's arguments are evaluated is not
    // fixed.
    const std::size_t end = text.size();
    replaceText(std::move(text), end);
}

void TextField::setFont(const Font& font) {
    label_->setFont(font);
    showEditing();
}

std::string TextField::selectedText() const { return text_.substr(selectionStart(), selectionEnd() - selectionStart()); }

TextField* TextField::editingField() { return editedField().lock().get(); }

// A field taken out of its window stops counting as editing, though editedField() still names it
// until endEditing is called or another field begins.
bool TextField::isEditing() const { return window() && editingField() == this; }

void TextField::beginEditing() {
    if (!window() || isEditing()) return;
    // The other field must end while it is still the recorded one, because endEditing ignores any
    // other field.
    if (TextField* other = editingField()) other->endEditing();
    editedField() = std::static_pointer_cast<TextField>(shared_from_this());
    caret_ = anchor_ = text_.size();
    showEditing();
}

void TextField::endEditing() {
    if (editingField() != this) return;
    editedField().reset();
    anchor_ = caret_;
    showEditing();
}

void TextField::replaceText(std::string text, std::size_t caret) {
    text_ = std::move(text);
    label_->setText(text_);
    caret_ = anchor_ = std::min(caret, text_.size());
    showEditing();
}

void TextField::insertText(std::string_view utf8) {
    // Malformed input is refused whole, while control characters are only filtered out: "a", a tab
    // and "b" go in as "ab".
    if (!core::isUtf8(utf8)) return;
    std::string typed;
    std::copy_if(utf8.begin(), utf8.end(), std::back_inserter(typed),
                 [](char c) { return !isControlCharacter(static_cast<unsigned char>(c)); });
    // With nothing left to insert, going on would erase the selection.
    if (typed.empty()) return;
    const std::size_t start = selectionStart();
    std::string changed = text_;
    changed.replace(start, selectionEnd() - start, typed);
    replaceText(std::move(changed), start + typed.size());
}

void TextField::deleteBackward() {
    // With no selection, one is made over the character before the caret, so that both cases share
    // the erase. For "aé" with the caret at 3, anchor_ becomes 1, bytes 1 and 2 go, and the caret
    // lands at 1. At the start of the text the range stays empty and nothing is removed.
    if (caret_ == anchor_) anchor_ = previousBoundary(text_, caret_);
    const std::size_t start = selectionStart();
    replaceText(std::string(text_).erase(start, selectionEnd() - start), start);
}

void TextField::deleteForward() {
    if (caret_ == anchor_) anchor_ = nextBoundary(text_, caret_);
    const std::size_t start = selectionStart();
    replaceText(std::string(text_).erase(start, selectionEnd() - start), start);
}

void TextField::placeCaret(std::size_t caret, bool extending) {
    caret_ = caret;
    if (!extending) anchor_ = caret;
    showEditing();
}

void TextField::moveLeft(bool extending) {
    if (!extending && caret_ != anchor_) return placeCaret(selectionStart(), false);
    placeCaret(previousBoundary(text_, caret_), extending);
}

void TextField::moveRight(bool extending) {
    if (!extending && caret_ != anchor_) return placeCaret(selectionEnd(), false);
    placeCaret(nextBoundary(text_, caret_), extending);
}

void TextField::moveToStart(bool extending) { placeCaret(0, extending); }

void TextField::moveToEnd(bool extending) { placeCaret(text_.size(), extending); }

void TextField::selectAll() {
    anchor_ = 0;
    caret_ = text_.size();
    showEditing();
}

void TextField::enter() {
    // Editing ends before the action is sent, so a handler can begin editing again, in this field
    // or another, and have it last.
    endEditing();
    sendActions(controlEditingDidEndOnExit);
}

void TextField::layoutSubviews() {
    area_->setFrame(bounds().insetBy(textInset, 0));
    showEditing();
}

void TextField::endTracking(const Touch*, const TouchEvent*) {
    if (isTouchInside()) beginEditing();
}

void TextField::showsWhole(bool whole) {
    const LineBreakMode mode = whole ? LineBreakMode::clip : LineBreakMode::truncateHead;
    if (label_->lineBreakMode() != mode) label_->setLineBreakMode(mode);
}

double TextField::offsetOf(std::size_t index) const { return font().width(std::string_view(text_).substr(0, index)); }

void TextField::showEditing() {
    const bool editing = isEditing();
    const core::Rect2D area = area_->bounds();
    const double textWidth = font().width(text_);
    if (!editing) {
        // At rest a long text shows its end, cut at the front.
        scroll_ = 0;
        showsWhole(false);
        label_->setFrame(area);
        selection_->setHidden(true);
        caretView_->setHidden(true);
        return;
    }
    // Editing, the whole text is laid out and slid so that the caret stays in view, with no room
    // left after the text's end that could show more of it.
    const double caretX = offsetOf(caret_);
    const double room = std::max(0.0, area.width() - caretWidth);
    // In an area 100 wide, room is 98, as the caret needs 2. With the caret at the end of a text
    // 150 wide, scroll_ goes from 0 to 52. If the text then shrinks to 120, this clamp leaves 52
    // and the next one brings it down to 22.
    scroll_ = std::clamp(scroll_, caretX - room, caretX);
    scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, textWidth - room));
    showsWhole(true);
    // The label starts scroll_ to the left of the area, so it is widened by as much to still reach
    // the right edge.
    label_->setFrame({{-scroll_, 0}, {std::max(area.width() + scroll_, textWidth + caretWidth), area.height()}});
    const double height = font().lineHeight();
    const double top = area.midY() - height / 2;
    const bool selecting = caret_ != anchor_;
    selection_->setHidden(!selecting);
    if (selecting) {
        const double from = offsetOf(selectionStart()), to = offsetOf(selectionEnd());
        selection_->setFrame({{from - scroll_, top}, {to - from, height}});
    }
    caretView_->setHidden(selecting);
    caretView_->setFrame({{caretX - scroll_, top}, {caretWidth, height}});
}

bool sendKeyboardText(const Window& window, std::string_view utf8) {
    TextField* field = editedFieldIn(window);
    if (field) field->insertText(utf8);
    return field;
}

bool sendEditingKey(const Window& window, EditingKey key, bool extending) {
    TextField* field = editedFieldIn(window);
    if (!field) return false;
    switch (key) {
        case EditingKey::backspace: field->deleteBackward(); break;
        case EditingKey::deleteForward: field->deleteForward(); break;
        case EditingKey::enter: field->enter(); break;
        case EditingKey::left: field->moveLeft(extending); break;
        case EditingKey::right: field->moveRight(extending); break;
        case EditingKey::home: field->moveToStart(extending); break;
        case EditingKey::end: field->moveToEnd(extending); break;
        case EditingKey::selectAll: field->selectAll(); break;
    }
    // The key counts as taken even when it changed nothing, such as Backspace in an empty field.
    return true;
}

}  // namespace pellix::ui
