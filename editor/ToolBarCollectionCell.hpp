#pragma once
#include <memory>
#include <optional>

#include "foundation/ToolItem.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CollectionView.hpp"

namespace pellix {

// What a tool-strip cell tells the strip that owns it.
class ToolBarCellSelectionDelegate {
public:
    virtual ~ToolBarCellSelectionDelegate() = default;
    virtual void didPressCell(int index) = 0;
};

// The one cell of every tool strip: a button showing an entry's picture (its selected picture
// while the cell is selected) and, in strips of tools, the tool's title under it. A press is
// reported to the strip with the cell's index.
class ToolBarCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "ToolBarCollectionCell";
    // The cell as its interface description builds it.
    static std::shared_ptr<ToolBarCollectionCell> loadFromNib();
    // Registers the cell under its identifier.
    static void registerIn(ui::CollectionView& strip);
    // The strip's cell for an entry of its list; an index outside the list, or a cell of another
    // kind, is a programming error.
    static std::shared_ptr<ToolBarCollectionCell> dequeue(ui::CollectionView& strip,
                                                          const std::optional<ToolItem::List>& items,
                                                          const ui::IndexPath& indexPath);

    explicit ToolBarCollectionCell(core::Rect2D frame = {});

    ui::Button& btnFeature() const { return *button_; }
    std::weak_ptr<ToolBarCellSelectionDelegate> delegate;
    // The cell's item in its strip; none until the strip configures it.
    std::optional<int> index;

    // Also selects the button, which then shows its selected picture.
    void setSelected(bool selected) override;
    void btnPressed();

    // Shows the entry's two pictures and reports presses as item `index` to `owner`. An entry
    // without both picture names is a programming error.
    void configure(const ToolItem& item, int index, std::weak_ptr<ToolBarCellSelectionDelegate> owner);
    // The title under the picture, in the idiom's title font.
    void setTitle(std::string_view title);

private:
    std::shared_ptr<ui::Button> button_;
};

}  // namespace pellix
