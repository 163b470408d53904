#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableView.hpp"

namespace pellix {

enum class SectionSetting { SS_General, SS_Support, SECTION_COUNT };
enum class GeneralSetting { GS_Tutorial = 0, GS_RateUS = 1, GeneralSetting_COUNT = 2 };
enum class SupportSetting { SS_ContactUs = 0, SS_FAQ = 1, SS_Privacy = 2, SS_Terms = 3, SupportSetting_COUNT = 4 };

// A row's title and icon picture name; the _COUNT cases give empty texts.
std::string title(GeneralSetting row);
std::string iconName(GeneralSetting row);
std::string title(SupportSetting row);
std::string iconName(SupportSetting row);

// What the settings screen does for the rows the list does not handle itself. The rows that hand
// their work to another program are told, through `answered`, once the program took it or the
// user was told what happened instead.
class SettingTableViewDelegate {
public:
    using Answered = std::function<void()>;

    virtual ~SettingTableViewDelegate() = default;
    virtual void didSelectContactSupport(Answered answered) = 0;
    virtual void didSelectWebPage(const std::optional<std::string>& url, Answered answered) = 0;
    virtual void didSelectTutorial() = 0;
    // The store's write-review page, which the screen opens and reports on as it does other pages.
    virtual void didSelectRateUs(Answered answered) = 0;
};

// The settings list: two sections of rows that look like rounded cards, and what a tap means.
class SettingsTableView : public ui::TableView, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double rowHeightPoints = 48;
    static constexpr double footerHeightPoints = 38;
    static constexpr double cornerRadius = 10;
    // A row that opens another program stays grey with a spinner from its click until the program
    // took the work or the user was told, or for this long at most: an opener may stay on as the
    // program it started, long after the program shows.
    static constexpr double longestWait = 8;

    static bool opensAnotherProgram(const ui::IndexPath& indexPath);
    bool isWaiting(const ui::IndexPath& indexPath) const { return waiting_.count(indexPath) > 0; }

    explicit SettingsTableView(core::Rect2D frame = {});

    // Becomes its own data source and delegate and registers its cell (after it is owned).
    void awakeFromNib() override;

    std::weak_ptr<SettingTableViewDelegate> settingDelegate;

    using ui::TableView::cellForRow;
    using ui::TableView::numberOfSections;

    int numberOfSections(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRow(ui::TableView&, const ui::IndexPath&) override { return rowHeightPoints; }
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 0; }
    std::optional<double> heightForFooterInSection(ui::TableView&, int) override { return footerHeightPoints; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int) override;
    void didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) override;

private:
    // Marks the row as waiting; what it returns ends that wait (and no later one of the row).
    SettingTableViewDelegate::Answered beginWaiting(const ui::IndexPath& indexPath);
    void endWaiting(const ui::IndexPath& indexPath, unsigned ticket);
    void showWaiting(const ui::IndexPath& indexPath);

    std::map<ui::IndexPath, unsigned> waiting_;  // each waiting row's ticket
    unsigned tickets_ = 0;
};

}  // namespace pellix
