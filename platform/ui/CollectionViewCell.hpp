#pragma once
#include <string>

#include "platform/ui/View.hpp"

namespace pellix::ui {

// One item of a collection: its content view (which fills it) and its selected and highlighted
// states, which the collection sets.
class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(core::Rect2D frame = {});

    View& contentView() const { return *content_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    // Called before the collection shows the cell for another item.
    virtual void prepareForReuse() {}
    // The name the collection made the cell under.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

private:
    friend class CollectionView;
    std::shared_ptr<View> content_;
    std::string reuseIdentifier_;
    bool selected_ = false, highlighted_ = false;
};

}  // namespace pellix::ui
