#pragma once
#include <memory>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/TableViewCell.hpp"

namespace pellix {

// One row of the settings list: an icon, a title, a separator line above it and an arrow.
class SettingsTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "SettingsTableViewCell";

    SettingsTableViewCell();

    // Clips the row to its bounds and rounds all four corners with the radius.
    void roundAllCorners(double radius);
    void layoutSubviews() override;

    std::shared_ptr<ui::Label> lblText;
    std::shared_ptr<ui::View> viewSeparator;
    std::shared_ptr<ui::ImageView> imgViewArrow;
    std::shared_ptr<ui::ImageView> imgView;
};

}  // namespace pellix
