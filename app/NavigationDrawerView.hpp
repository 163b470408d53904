#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/NavigationDrawerItem.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/TableView.hpp"

namespace pellix {

// A side drawer over a host view: a dimmed backdrop, a panel that slides in from the left with
// a list of rows over a footer, and a bottom bar of underlined text buttons. Hidden until shown.
class NavigationDrawerView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double animationDuration = 0.3;
    static constexpr double backdropAlpha = 0.5;
    static constexpr double bottomBarHeight = 44;

    // The drawer sized to the host's bounds, following its size, set up, added to it and hidden.
    static std::shared_ptr<NavigationDrawerView> embedInView(const std::shared_ptr<ui::View>& host,
                                                             std::vector<NavigationDrawerItem> rows,
                                                             std::vector<NavigationDrawerItem> bottomBarItems,
                                                             double itemHeight, double topInset);
    explicit NavigationDrawerView(core::Rect2D frame);

    void drawerActive(bool show, bool animated);
    // "Failed" with the message, an "Ok" button only when asked, on the screen given or else the
    // visible one; it goes away by itself after 2 seconds.
    static void showAlertForShareOption(const std::string& message, bool withCancelOption, ui::ViewController* on = nullptr);

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::View> drawerViewBackground;  // the dimmed backdrop
    std::shared_ptr<ui::View> drawerView;            // the sliding panel
    std::shared_ptr<ui::ScrollView> scrollView;      // the bottom bar
    std::weak_ptr<ui::View> parentView;
    std::vector<std::shared_ptr<const NavigationDrawerItem>> arrItems, bottomBarItems;
    double topInset = 44, itemHeight = 50;

    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(arrItems.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRow(ui::TableView&, const ui::IndexPath&) override { return itemHeight; }
    void didHighlightRow(ui::TableView&, const ui::IndexPath& indexPath) override;
    void didUnhighlightRow(ui::TableView&, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) override;

    void layoutSubviews() override;

private:
    void setUp();
    void layBottomBar();
    void footerTapped();
    double panelWidth() const;
    void paintRow(const ui::IndexPath& indexPath, bool grey);

    bool bottomBarShifted_ = false;
};

}  // namespace pellix
