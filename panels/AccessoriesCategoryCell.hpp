#pragma once
#include <memory>

#include "content/AccessoryCategoryModel.hpp"
#include "platform/ui/CollectionViewCell.hpp"
#include "platform/ui/Label.hpp"

namespace pellix {

// One tab of a panel's category strip: the category's title on a light tab, or white on a dark
// one while the category is selected, with 4-point corners.
class AccessoriesCategoryCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "AccessoriesCategoryCell";
    static constexpr const char* selectedColour = "4C4C4C";
    static constexpr const char* normalColour = "F7F7F7";

    // The cell as its interface description builds it: the title centred in the tab.
    static std::shared_ptr<AccessoriesCategoryCell> loadFromNib();
    explicit AccessoriesCategoryCell(core::Rect2D frame = {});

    const std::shared_ptr<ui::Label>& title() const { return title_; }
    const AccessoryCategoryModelPtr& model() const { return model_; }
    // Every assignment brings the tab in line with the category.
    void setModel(AccessoryCategoryModelPtr model);
    virtual void configure();

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> title_;
    AccessoryCategoryModelPtr model_;
};

}  // namespace pellix
