#pragma once
#include <memory>

#include "app/NavigationDrawerItem.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/TableViewCell.hpp"

namespace pellix {

// A row of the side drawer: the item's picture and its title in its font and colour.
class NavigationDrawerItemCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "Cell";

    NavigationDrawerItemCell();
    void setItem(std::shared_ptr<const NavigationDrawerItem> item);
    const std::shared_ptr<const NavigationDrawerItem>& item() const { return item_; }
    void layoutSubviews() override;

    std::shared_ptr<ui::ImageView> imgView;
    std::shared_ptr<ui::Label> lblTitle;

private:
    std::shared_ptr<const NavigationDrawerItem> item_;
};

// The drawer's footer: the social account and what it is for.
class FooterView : public ui::View {
public:
    explicit FooterView(core::Rect2D frame);
    void layoutSubviews() override;

    std::shared_ptr<ui::ImageView> imgView;
    std::shared_ptr<ui::Label> lblTitle, lblSubTitle;
};

}  // namespace pellix
