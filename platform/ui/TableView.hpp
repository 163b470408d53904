#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewLayout.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/TableViewCell.hpp"

namespace pellix::ui {

class TableView;

// Where the rows come from. Cells must come from the table's dequeueReusableCell. Index paths
// name rows by their `item`.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) = 0;
};

// What the table asks its owner and tells it. Sizes default to the table's properties, section
// header and footer views to none.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRow(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void didHighlightRow(TableView&, const IndexPath&) {}
    virtual void didUnhighlightRow(TableView&, const IndexPath&) {}
    // A tap chose the row (selections made in code are not reported).
    virtual void didSelectRow(TableView&, const IndexPath&) {}
};

enum class TableViewStyle { plain, grouped };

// A vertical list of rows in sections, each section between an optional header and footer, under
// an optional table header and over an optional table footer. Only the rows in sight have cells,
// taken from a pool of cells made by registered factories and reused as the table scrolls. A tap
// on a row highlights it while the finger is down and selects it when the finger lifts on it.
// Main thread only.
class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

    explicit TableView(core::Rect2D frame = {}, TableViewStyle style = TableViewStyle::plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    // Reloads the data.
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate; reloads the data, since it decides the sizes.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    double rowHeight = 44;
    double sectionHeaderHeight = 0;
    double sectionFooterHeight = 0;
    bool allowsSelection = true;

    // Views above the first section and below the last, as tall as they are, as wide as the table.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeader_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooter_; }
    void setTableFooterView(std::shared_ptr<View> view);

    void registerCell(const std::string& reuseIdentifier, CellFactory factory);
    // A cell from the pool, or a new one; an identifier never registered is a programming error.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath& indexPath);

    // Asks the data source and the delegate again and shows every row afresh; clears the selection.
    void reloadData();
    int numberOfSections() const;
    int numberOfRows(int section) const;

    // In the table's content coordinates; empty for rows and sections that do not exist.
    core::Rect2D rectForRow(const IndexPath& indexPath) const;
    core::Rect2D rectForHeaderInSection(int section) const;
    core::Rect2D rectForFooterInSection(int section) const;
    // Only rows in sight have cells.
    std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::optional<IndexPath> indexPathForRowAtPoint(core::Point2D point) const;
    // The section header or footer view the delegate gave, once shown.
    std::shared_ptr<View> headerViewForSection(int section) const;
    std::shared_ptr<View> footerViewForSection(int section) const;

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // In code, without the delegate; none clears the selection.
    void selectRow(std::optional<IndexPath> indexPath, bool animated);
    void deselectRow(const IndexPath& indexPath, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
    void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

protected:
    void contentOffsetDidChange() override { setNeedsLayout(); }

private:
    struct SectionGeometry {
        double headerTop = 0, headerHeight = 0;
        std::vector<double> rowTops, rowHeights;
        double footerTop = 0, footerHeight = 0;
        std::shared_ptr<View> header, footer;
    };
    void replaceTableAccessory(std::shared_ptr<View>& slot, std::shared_ptr<View> view);
    void measureIfNeeded();
    void showRowsInSight();
    void placeSupplementaryViews();
    void endDisplaying(const IndexPath& indexPath);
    void setHighlightedRow(std::optional<IndexPath> indexPath);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    std::map<std::string, CellFactory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    std::vector<SectionGeometry> sections_;
    bool stale_ = true;
    double measuredWidth_ = -1;
    std::shared_ptr<View> tableHeader_, tableFooter_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> shown_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> touched_;
};

}  // namespace pellix::ui
