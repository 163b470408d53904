#pragma once
#include <memory>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

// The card shown after a save: a dark rounded box with the animated check mark above a line of text,
// and, when the card is made taller than its standard 94 points, where the file went beneath it.
class SaveSuccessView : public ui::View {
public:
    explicit SaveSuccessView(core::Rect2D frame);
    // Made from an archived interface: not supported; ends the program.
    [[noreturn]] static std::shared_ptr<SaveSuccessView> initWithCoder();

    // The interface's root view, filling this one.
    const std::shared_ptr<ui::View>& view() const { return view_; }
    ui::ImageView* doneImageView() const { return doneImageView_.lock().get(); }
    ui::Label* modifyLabel() const { return modifyLabel_.lock().get(); }
    ui::Label* placeLabel() const { return placeLabel_.lock().get(); }

    static constexpr double standardHeight = 94;

private:
    std::shared_ptr<ui::View> view_;
    std::weak_ptr<ui::ImageView> doneImageView_;
    std::weak_ptr<ui::Label> modifyLabel_;
    std::weak_ptr<ui::Label> placeLabel_;
};

}  // namespace pellix
