#pragma once
#include <memory>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ProgressHud.hpp"
#include "platform/ui/TableViewCell.hpp"

namespace pellix {

// One row of the settings list: an icon, a title, a separator line above it and an arrow, or a
// spinner while the row waits.
class SettingsTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "SettingsTableViewCell";

    SettingsTableViewCell();

    // Clips the row to its bounds and rounds all four corners with the radius.
    void roundAllCorners(double radius);
    // Grey, with a spinner in the arrow's place, while the row waits for the program it opened.
    void showWaiting(bool waiting);
    bool isShowingWait() const { return !waitIndicator->isHidden(); }
    void layoutSubviews() override;

    std::shared_ptr<ui::Label> lblText;
    std::shared_ptr<ui::View> viewSeparator;
    std::shared_ptr<ui::ImageView> imgViewArrow;
    std::shared_ptr<ui::ImageView> imgView;
    std::shared_ptr<ui::ActivityIndicatorView> waitIndicator;
};

}  // namespace pellix
