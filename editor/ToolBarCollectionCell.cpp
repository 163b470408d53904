/*
 * Builds the cells of a tool strip, each a single button filling the cell with a picture and an
 * optional title. A strip registers the cell once, then dequeues one for an index path, configures
 * it from its item and may set a title afterwards. A press goes from the button to the cell, which
 * passes its index to a weakly held delegate. The selected look comes from the button's own
 * selected state.
 */
#include "editor/ToolBarCollectionCell.hpp"

#include <map>
#include <string>

#include "editor/MenuColours.hpp"
#include "foundation/DeviceWrapper.hpp"
#include "foundation/ImageHelpers.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/image/DrawContext.hpp"

namespace pellix {
namespace {

// The strips show the same few pictures again and again: each is read once per screen scale.
img::ImagePtr icon(const std::string& name) {
    static std::map<std::pair<std::string, double>, img::ImagePtr> loaded;
    const auto key = std::make_pair(name, img::screenScale());
    auto it = loaded.find(key);
    if (it == loaded.end()) it = loaded.emplace(key, zvr_imageWithName(name)).first;
    return it->second;
}

// The picture above the title, both centred; the picture alone is centred and a little larger.
class ToolBarButton : public ui::Button {
public:
    ToolBarButton() {
        imageView().setContentMode(ui::ContentMode::scaleAspectFit);
        setTitleColor(kMenuInkColour, ui::controlStateNormal);
        setTitleColor(kMenuAccentColour, ui::controlStateSelected);
    }

    // The base class lays out first and its frames are then replaced. An empty title counts as
    // none. In a 60 by 60 cell with a title 12 high, the picture is 27 wide and starts at 8.5, so
    // picture, gap and title are centred as one block.
    void layoutSubviews() override {
        ui::Button::layoutSubviews();
        const core::Rect2D b = bounds();
        const bool titled = currentTitle() && !currentTitle()->empty();
        const double side = std::round(std::min(b.width(), b.height()) * (titled ? 0.45 : 0.6));
        const double titleHeight = titled ? std::ceil(titleLabel().font().lineHeight()) : 0;
        const double gap = titled ? 4 : 0;
        const double top = b.minY() + (b.height() - side - gap - titleHeight) / 2;
        imageView().setFrame({{b.midX() - side / 2, top}, {side, side}});
        titleLabel().setFrame({{b.minX(), top + side + gap}, {b.width(), titleHeight}});
    }
};

}  // namespace

std::shared_ptr<ToolBarCollectionCell> ToolBarCollectionCell::loadFromNib() {
    return std::make_shared<ToolBarCollectionCell>();
}

void ToolBarCollectionCell::registerIn(ui::CollectionView& strip) {
    strip.registerCell(reuseIdentifier, [] { return loadFromNib(); });
}

// Checks the index path against the list before dequeuing, so a strip and a list that have fallen
// out of step stop here and not at a later item lookup. The returned cell may still show its
// earlier item until it is configured.
std::shared_ptr<ToolBarCollectionCell> ToolBarCollectionCell::dequeue(ui::CollectionView& strip,
                                                                      const std::optional<ToolItem::List>& items,
                                                                      const ui::IndexPath& indexPath) {
    if (!items || indexPath.item < 0 || indexPath.item >= static_cast<int>(items->size()))
        core::fatal("A tool strip was asked for an item outside its list");
    auto cell = std::dynamic_pointer_cast<ToolBarCollectionCell>(strip.dequeueReusableCell(reuseIdentifier, indexPath));
    if (!cell) core::fatal("A tool strip dequeued a cell that is not a ToolBarCollectionCell");
    return cell;
}

ToolBarCollectionCell::ToolBarCollectionCell(core::Rect2D frame)
    : ui::CollectionViewCell(frame), button_(std::make_shared<ToolBarButton>()) {
    button_->setLayoutRule([](const ui::View& superview) { return superview.bounds(); });
    contentView().addSubview(button_);
    // One cell pressed at a time.
    button_->setExclusiveTouch(true);
    button_->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) { btnPressed(); });
}

// Passes the state on to the button, which switches both picture and title colour.
void ToolBarCollectionCell::setSelected(bool selected) {
    ui::CollectionViewCell::setSelected(selected);
    button_->setSelected(selected);
}

void ToolBarCollectionCell::btnPressed() {
    // A cell on its way out (or greyed) may still see the end of a touch it had; it reports nothing.
    if (!isUserInteractionEnabled()) return;
    // Nothing is sent once the delegate is gone. A cell without an index reports 0.
    if (auto owner = delegate.lock()) owner->didPressCell(index.value_or(0));
}

// Both picture names are required. The title is cleared because a reused cell may still carry one,
// so setTitle has to come after this call, not before it.
void ToolBarCollectionCell::configure(const ToolItem& item, int itemIndex,
                                      std::weak_ptr<ToolBarCellSelectionDelegate> owner) {
    if (!item.iconName || !item.selectedIcon) core::fatal("A tool strip entry has no picture name");
    button_->setImage(icon(*item.iconName), ui::controlStateNormal);
    button_->setImage(icon(*item.selectedIcon), ui::controlStateSelected);
    button_->setTitle(std::nullopt, ui::controlStateNormal);
    delegate = std::move(owner);
    index = itemIndex;
}

// The font set here also decides the title height that the button's layout reserves below the
// picture.
void ToolBarCollectionCell::setTitle(std::string_view title) {
    button_->setTitle(std::string(title), ui::controlStateNormal);
    button_->titleLabel().setFont(ui::Font::systemFont(DeviceWrapper::isIpad() ? 12 : 10));
}

}  // namespace pellix
