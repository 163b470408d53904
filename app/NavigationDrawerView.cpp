/*
 * Shows a panel that slides in from the left over a dimmed backdrop, with a table of rows, a
 * footer and a bar of text buttons at the bottom. embedInView is the way in: it fills the fields,
 * then calls setUp, which reads them. drawerActive does both the opening and the closing, and
 * choosing a row, a bar button or the backdrop goes through it to close. Geometry is shared
 * between layoutSubviews, which sizes the parts, and drawerActive, which moves the panel sideways.
 */
#include "app/NavigationDrawerView.hpp"

#include "app/BuildSettings.hpp"
#include "app/NavigationDrawerItemCell.hpp"
#include "foundation/AppStoryboard.hpp"
#include "foundation/AppInfo.hpp"
#include "foundation/SpaceChecker.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/media/URLOpener.hpp"
#include "platform/net/PercentEncoding.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/TapGestureRecognizer.hpp"

namespace pellix {

namespace navigation_drawer {
constexpr double footerHeight = 72;
const ui::Color rowGrey = ui::Color::gray(176 / 255.0);
}  // namespace navigation_drawer

std::shared_ptr<NavigationDrawerView> NavigationDrawerView::embedInView(const std::shared_ptr<ui::View>& host,
                                                                       std::vector<NavigationDrawerItem> rows,
                                                                       std::vector<NavigationDrawerItem> bottomBarItems,
                                                                       double itemHeight, double topInset) {
    // Has to be owned by a shared pointer before setUp runs, because setUp calls shared_from_this;
    // that is also why the wiring is not done in the constructor.
    auto drawer = std::make_shared<NavigationDrawerView>(host->bounds());
    drawer->setAutoresizingMask(ui::autoresizingFlexibleWidth | ui::autoresizingFlexibleHeight);
    drawer->parentView = host;
    for (auto& row : rows) drawer->arrItems.push_back(std::make_shared<const NavigationDrawerItem>(std::move(row)));
    for (auto& entry : bottomBarItems)
        drawer->bottomBarItems.push_back(std::make_shared<const NavigationDrawerItem>(std::move(entry)));
    // Items, height and inset have to be in place before setUp, which lays the bar from
    // bottomBarItems and applies topInset to the table.
    drawer->itemHeight = itemHeight;
    drawer->topInset = topInset;
    host->addSubview(drawer);
    drawer->setUp();
    drawer->setHidden(true);
    return drawer;
}

NavigationDrawerView::NavigationDrawerView(core::Rect2D frame)
    : ui::View(frame),
      tableView(std::make_shared<ui::TableView>()),
      drawerViewBackground(std::make_shared<ui::View>()),
      drawerView(std::make_shared<ui::View>()),
      scrollView(std::make_shared<ui::ScrollView>()) {
    drawerViewBackground->setBackgroundColor(ui::Color::black());
    drawerView->setBackgroundColor(ui::Color::white());
    // Added before the panel, so the backdrop lies beneath it and gets only the taps that miss the
    // panel.
    addSubview(drawerViewBackground);
    addSubview(drawerView);
    drawerView->addSubview(tableView);
    drawerView->addSubview(scrollView);
}

double NavigationDrawerView::panelWidth() const {
    // On a pad the panel takes 40 % of the width; on a phone most of it.
    return bounds().width() * (SpaceChecker::isIPad() ? 0.4 : 0.8);
}

void NavigationDrawerView::setUp() {
    namespace nd = navigation_drawer;
    tableView->registerCell(NavigationDrawerItemCell::reuseIdentifier, [] { return std::make_shared<NavigationDrawerItemCell>(); });
    const auto self = std::static_pointer_cast<NavigationDrawerView>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    auto footer = std::make_shared<FooterView>(core::Rect2D{{0, 0}, {panelWidth(), nd::footerHeight}});
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, [this](ui::GestureRecognizer& r) {
        if (r.state() == ui::GestureState::ended) footerTapped();
    });
    footer->addGestureRecognizer(tap);
    tableView->setTableFooterView(footer);
    tableView->setContentInset({topInset, 0, 0, 0});
    auto backdropTap = std::make_shared<ui::TapGestureRecognizer>();
    backdropTap->addTarget(this, [this](ui::GestureRecognizer& r) {
        if (r.state() == ui::GestureState::ended) drawerActive(false, true);
    });
    drawerViewBackground->addGestureRecognizer(backdropTap);
    // The bar may not have its final width yet; layoutSubviews lays it again once the frame is
    // known.
    layBottomBar();
}

void NavigationDrawerView::layoutSubviews() {
    const core::Rect2D b = bounds();
    const double width = panelWidth();
    drawerViewBackground->setFrame(b);
    drawerView->setBounds({{0, 0}, {width, b.height()}});
    // Only the size and the vertical place are renewed here. The centre is worked out from the
    // panel's present left edge, so with an unchanged width a layout pass neither opens a shut
    // panel nor shuts an open one.
    drawerView->setCenter({drawerView->frame().minX() + width / 2, b.height() / 2});
    // The bar sits above the home indicator on a device with a notch.
    if (SpaceChecker::hasNotch() && !bottomBarShifted_) bottomBarShifted_ = true;
    // With a notch the bar's lower edge ends 34 above the bottom, at 778 in a view 812 high. The
    // table gets all the height above the bar.
    const double barY = b.height() - bottomBarHeight - (bottomBarShifted_ ? 34 : 0);
    scrollView->setFrame({{0, barY}, {width, bottomBarHeight}});
    tableView->setFrame({{0, 0}, {width, barY}});
    layBottomBar();
}

void NavigationDrawerView::layBottomBar() {
    // Walks a copy of the list, since removing a view changes the original. Clearing first lets
    // this method run on each layout without doubling the buttons.
    for (const auto& old : std::vector(scrollView->subviews())) old->removeFromSuperview();
    std::vector<std::shared_ptr<ui::Button>> buttons;
    double contentWidth = 0;
    for (std::size_t i = 0; i < bottomBarItems.size(); ++i) {
        const auto entry = bottomBarItems[i];
        auto button = std::make_shared<ui::Button>(ui::ButtonType::system);
        button->setTitle(entry->title, ui::controlStateNormal);
        button->setTitleColor(entry->titleColor, ui::controlStateNormal);
        button->titleLabel().setFont(entry->titleFont);
        button->setTag(static_cast<int>(i));
        button->sizeToFit();
        // Keeps the width fitted to the title but takes the full height of the bar, which makes
        // the touch area taller than the text.
        button->setFrame({{0, 0}, {button->bounds().width(), bottomBarHeight}});
        // The title's underline.
        auto underline = std::make_shared<ui::View>();
        underline->setBackgroundColor(entry->titleColor);
        underline->setUserInteractionEnabled(false);
        // The huge size leaves the text unconstrained, so the result is its natural width on one
        // line.
        const double textWidth = button->titleLabel().sizeThatFits({1e6, 1e6}).width;
        // Centred under the text, a little below it: for a 14 point font the line lies 7 + 2 = 9
        // below the middle of the bar.
        underline->setFrame({{(button->bounds().width() - textWidth) / 2, bottomBarHeight / 2 + entry->titleFont.pointSize() / 2 + 2},
                             {textWidth, 1}});
        button->addSubview(underline);
        // The handler holds its own share of the entry, so the action does not depend on the loop
        // variable or on the list.
        button->addTarget(this, ui::controlTouchUpInside, [this, entry](ui::Control&, const ui::TouchEvent*) {
            drawerActive(false, true);
            if (entry->action) entry->action(*entry);
        });
        contentWidth += button->bounds().width();
        buttons.push_back(button);
        scrollView->addSubview(button);
    }
    scrollView->setContentSize({contentWidth, bottomBarHeight});
    // The free width is split evenly into the gaps between the buttons and at both ends. Two
    // buttons of 53 in a bar of 256 give (256 - 106) / 3 = 50, so they start at 50 and 153. The
    // added 1 also avoids a division by zero when there are no buttons.
    const double spacing = (scrollView->bounds().width() - contentWidth) / static_cast<double>(buttons.size() + 1);
    double x = spacing;
    for (const auto& button : buttons) {
        button->setFrame({{x, 0}, button->bounds().size});
        x += button->bounds().width() + spacing;
    }
}

void NavigationDrawerView::drawerActive(bool show, bool animated) {
    const double duration = animated ? animationDuration : 0;
    const auto host = parentView.lock();
    // If the host is gone, the drawer's own size stands in for it.
    const core::Rect2D hostBounds = host ? host->bounds() : bounds();
    const double width = panelWidth();
    const auto placePanel = [&](double x) { drawerView->setFrame({{x, 0}, {width, hostBounds.height()}}); };
    if (show) {
        setHidden(false);
        // Brings the view back from where the last closing left it, beyond the host's left edge.
        setFrame({{0, 0}, hostBounds.size});
        // Layout is settled before the starting position is set, so that the slide begins from a
        // finished arrangement: a panel 256 wide goes from x -256 to 0.
        layoutIfNeeded();
        placePanel(-width);
        drawerViewBackground->setAlpha(0);
        ui::View::animate(duration, [&] {
            placePanel(0);
            drawerViewBackground->setAlpha(backdropAlpha);
        });
        return;
    }
    // Closing starts from the fully open state, whatever the panel's position was.
    placePanel(0);
    drawerViewBackground->setAlpha(backdropAlpha);
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(
        duration,
        [&] {
            placePanel(-width);
            drawerViewBackground->setAlpha(0);
        },
        [weak, hostBounds](bool) {
            // After closing, the view is moved aside by the host's width, not hidden, so it no
            // longer covers the host's content. This can run after the method has returned, hence
            // the copied bounds and the weak pointer.
            if (auto self = weak.lock()) self->setFrame({{-hostBounds.width(), 0}, hostBounds.size});
        });
}

std::shared_ptr<ui::TableViewCell> NavigationDrawerView::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<NavigationDrawerItemCell>(
        table.dequeueReusableCell(NavigationDrawerItemCell::reuseIdentifier, indexPath));
    cell->setItem(arrItems[indexPath.item]);
    // A reused cell may still carry the grey of its former row.
    cell->contentView().setBackgroundColor(std::nullopt);
    return cell;
}

void NavigationDrawerView::paintRow(const ui::IndexPath& indexPath, bool grey) {
    // The table may have no cell for the row, for example when it is scrolled out of sight; then
    // there is nothing to paint.
    if (auto cell = tableView->cellForRow(indexPath))
        cell->contentView().setBackgroundColor(grey ? std::optional(navigation_drawer::rowGrey) : std::nullopt);
}

void NavigationDrawerView::didHighlightRow(ui::TableView&, const ui::IndexPath& indexPath) { paintRow(indexPath, true); }

void NavigationDrawerView::didUnhighlightRow(ui::TableView&, const ui::IndexPath& indexPath) { paintRow(indexPath, false); }

void NavigationDrawerView::didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) {
    // The grey stays for half a second while the drawer slides away. The delayed call keeps the
    // index path, not the cell, and looks the cell up again when it fires.
    paintRow(indexPath, true);
    std::weak_ptr<ui::View> weak = weak_from_this();
    core::DispatchQueue::main().asyncAfter(0.5, [weak, indexPath] {
        if (auto self = std::static_pointer_cast<NavigationDrawerView>(weak.lock())) self->paintRow(indexPath, false);
    });
    drawerActive(false, true);
    // Holding a share of the item keeps it alive while its action runs.
    const auto item = arrItems[indexPath.item];
    if (item->action) item->action(*item);
}

void NavigationDrawerView::footerTapped() {
    const std::string url =
        "instagram://user?username=" + net::percentEncoded(BuildSettings::socialAccount());
    auto& opener = media::URLOpener::shared();
    // The drawer closes only when the app can be opened; otherwise it stays and the message
    // appears.
    if (opener.canOpenURL(url)) {
        opener.open(url);
        drawerActive(false, true);
        return;
    }
    showAlertForShareOption("Instagram is not installed.", false);
}

void NavigationDrawerView::showAlertForShareOption(const std::string& message, bool withCancelOption, ui::ViewController* on) {
    // Without a given screen the alert goes on the one now visible, and with neither nothing is
    // shown.
    ui::ViewController* visible = on ? on : AppStoryboard::visibleViewController();
    if (!visible) return;
    auto alert = std::make_shared<ui::AlertController>("Failed", message, ui::AlertControllerStyle::alert);
    // Without this button the alert has no action of its own and goes away only through the timer
    // below.
    if (withCancelOption) alert->addAction({"Ok", ui::AlertActionStyle::cancel, nullptr});
    visible->present(alert, true);
    std::weak_ptr<ui::ViewController> weak = alert;
    core::DispatchQueue::main().asyncAfter(2, [weak] {
        // The user may have closed the alert already, so it is dismissed only if it still exists
        // and is still presented.
        if (auto shown = weak.lock(); shown && shown->presentingViewController()) shown->dismiss(true);
    });
}

}  // namespace pellix
