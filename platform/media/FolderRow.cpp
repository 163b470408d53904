/*
 * Arranges a path field, an "Open" button and a wrapping problem label in one row, and hands the
 * typed text to a single callback. Enter and the button both end in openTyped. The problem label's
 * hidden flag is the shared state: showProblem sets it, and heightFor reads it to decide whether
 * the row needs more than the field's height.
 */
#include "platform/media/FolderRow.hpp"

#include <algorithm>

namespace pellix::media {
namespace {
constexpr double rowInset = 8;
constexpr double openWidth = 64;
constexpr double problemInset = 6;
}  // namespace

FolderRow::FolderRow(std::function<void(const std::string&)> open) : openAction_(std::move(open)) {
    setBackgroundColor(ui::Color::gray(0.97));
    field_ = std::make_shared<ui::TextField>();
    field_->setBackgroundColor(ui::Color::white());
    field_->layer().setBorderWidth(1);
    field_->layer().setBorderColor(ui::Color::gray(0.8));
    field_->layer().setCornerRadius(8);
    // Enter opens the path and leaves the keyboard with the field, to type another at once.
    field_->addTarget(this, ui::controlEditingDidEndOnExit, [this](ui::Control&, const ui::TouchEvent*) {
        openTyped();
        field_->beginEditing();
    });
    addSubview(field_);
    open_ = std::make_shared<ui::Button>(ui::ButtonType::system);
    open_->setTitle("Open", ui::controlStateNormal);
    open_->titleLabel().setFont(ui::Font::systemFont(17, ui::FontWeight::semibold));
    open_->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) {
        // Unlike Enter, the button gives the keyboard up before the path is opened.
        field_->endEditing();
        openTyped();
    });
    addSubview(open_);
    problem_ = std::make_shared<ui::Label>();
    problem_->setFont(ui::Font::systemFont(14));
    problem_->setTextColor({0.8, 0.1, 0.1, 1});
    problem_->setNumberOfLines(0);
    problem_->setLineBreakMode(ui::LineBreakMode::wordWrap);
    problem_->setHidden(true);
    addSubview(problem_);
}

void FolderRow::showFolder(const std::string& folder) {
    field_->setText(folder);
    showProblem({});
}

void FolderRow::showProblem(const std::string& problem) {
    problem_->setText(problem);
    problem_->setHidden(problem.empty());
    // The row's height depends on the problem text, so it is the superview that has to lay out
    // again.
    if (superview()) superview()->setNeedsLayout();
}

double FolderRow::heightFor(double width) const {
    if (problem_->isHidden()) return fieldHeight;
    // This must stay the label width used in layoutSubviews, or the text would wrap differently
    // from what was measured.
    const double textWidth = std::max(0.0, width - 2 * rowInset);
    return fieldHeight + problem_->sizeThatFits({textWidth, 0}).height + problemInset;
}

void FolderRow::layoutSubviews() {
    const auto b = bounds();
    // The three insets are the left edge, the gap before the button and the right edge: at width
    // 320 the field spans 8 to 240 and the button 248 to 312.
    field_->setFrame({{rowInset, 4}, {std::max(0.0, b.width() - 3 * rowInset - openWidth), fieldHeight - 8}});
    open_->setFrame({{b.width() - rowInset - openWidth, 0}, {openWidth, fieldHeight}});
    problem_->setFrame({{rowInset, fieldHeight},
                        {std::max(0.0, b.width() - 2 * rowInset), std::max(0.0, b.height() - fieldHeight - problemInset)}});
}

void FolderRow::openTyped() {
    if (openAction_) openAction_(field_->text());
}

}  // namespace pellix::media
