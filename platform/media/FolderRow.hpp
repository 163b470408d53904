#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/TextField.hpp"

namespace pellix::media {

// Where the user types the folder a picker lists: the path in a field with "Open" beside it, and,
// beneath, what went wrong with the last path opened. Enter or "Open" hands the typed path on;
// after Enter the field keeps the keyboard.
class FolderRow : public ui::View {
public:
    static constexpr double fieldHeight = 44;

    explicit FolderRow(std::function<void(const std::string& typed)> open);

    ui::TextField& field() const { return *field_; }
    ui::Button& openButton() const { return *open_; }
    // The folder now listed: into the field, and the problem cleared.
    void showFolder(const std::string& folder);
    void showProblem(const std::string& problem);
    // Empty when there is none.
    std::string problem() const { return problem_->isHidden() ? std::string() : problem_->text(); }
    // The row's height for a width: the field, and the problem when there is one.
    double heightFor(double width) const;

    void layoutSubviews() override;

private:
    void openTyped();

    std::function<void(const std::string&)> openAction_;
    std::shared_ptr<ui::TextField> field_;
    std::shared_ptr<ui::Button> open_;
    std::shared_ptr<ui::Label> problem_;
};

}  // namespace pellix::media
