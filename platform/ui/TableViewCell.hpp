#pragma once
#include <memory>
#include <string>

#include "platform/ui/View.hpp"

namespace pellix::ui {

enum class TableViewCellSelectionStyle { none, gray };

// One row of a table: its content view (which fills it) and its highlighted and selected states,
// which the table sets. With the gray style a grey background shows under the content while the
// row is highlighted or selected; deselected with animation, it fades out.
class TableViewCell : public View {
public:
    explicit TableViewCell(core::Rect2D frame = {});

    View& contentView() const { return *content_; }
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // Called before the table shows the cell for another row.
    virtual void prepareForReuse() {}
    // The name the table made the cell under.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    static Color selectedBackgroundColor() { return Color::gray(0.82); }
    // How long an animated deselection takes to fade the grey out.
    static constexpr double deselectionFadeDuration = 0.25;

private:
    friend class TableView;
    void showSelection(bool animated = false);

    std::shared_ptr<View> selectedBackground_;
    std::shared_ptr<View> content_;
    std::string reuseIdentifier_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::gray;
    bool selected_ = false, highlighted_ = false;
};

}  // namespace pellix::ui
