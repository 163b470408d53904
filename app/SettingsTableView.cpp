/*
 * Builds the settings rows from enums and passes taps on to settingDelegate. Section and row
 * indexes are cast straight to enum values, so the enums' order is the order on screen. A tapped
 * row that hands work to another program gets a ticket in waiting_, and the delegate's answer or a
 * timer, whichever comes first, removes it. The map and not the cell holds that state, because
 * cells are reused for other rows.
 */
#include "app/SettingsTableView.hpp"

#include "app/BuildSettings.hpp"
#include "app/SettingsTableViewCell.hpp"
#include "foundation/ImageHelpers.hpp"
#include "platform/core/DispatchQueue.hpp"

namespace pellix {

// Having no default case lets the compiler warn when a new row lacks a title; a value outside the
// enum falls through to the empty text.
std::string title(GeneralSetting row) {
    switch (row) {
        case GeneralSetting::GS_Tutorial: return "Tutorial";
        case GeneralSetting::GS_RateUS: return "Rate us on App Store";
        case GeneralSetting::GeneralSetting_COUNT: break;
    }
    return {};
}

std::string iconName(GeneralSetting row) {
    switch (row) {
        case GeneralSetting::GS_Tutorial: return "st_tutorial";
        case GeneralSetting::GS_RateUS: return "st_rateUS";
        case GeneralSetting::GeneralSetting_COUNT: break;
    }
    return {};
}

std::string title(SupportSetting row) {
    switch (row) {
        case SupportSetting::SS_ContactUs: return "Contact Support";
        case SupportSetting::SS_FAQ: return "FAQ";
        case SupportSetting::SS_Privacy: return "Privacy Policy";
        case SupportSetting::SS_Terms: return "Terms of Service";
        case SupportSetting::SupportSetting_COUNT: break;
    }
    return {};
}

std::string iconName(SupportSetting row) {
    switch (row) {
        case SupportSetting::SS_ContactUs: return "st_contact";
        case SupportSetting::SS_FAQ: return "st_faq";
        case SupportSetting::SS_Privacy: return "st_privacy";
        case SupportSetting::SS_Terms: return "st_terms";
        case SupportSetting::SupportSetting_COUNT: break;
    }
    return {};
}

SettingsTableView::SettingsTableView(core::Rect2D frame) : ui::TableView(frame, ui::TableViewStyle::grouped) {}

void SettingsTableView::awakeFromNib() {
    const auto self = std::static_pointer_cast<SettingsTableView>(shared_from_this());
    setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    // Must come before the first row is asked for: cellForRow dequeues by this identifier and
    // casts the result to SettingsTableViewCell without a check.
    registerCell(SettingsTableViewCell::reuseIdentifier, [] { return std::make_shared<SettingsTableViewCell>(); });
}

int SettingsTableView::numberOfSections(ui::TableView&) { return static_cast<int>(SectionSetting::SECTION_COUNT); }

// The _COUNT enumerators serve as row counts, 2 and 4 here, so they must stay last in their enums.
int SettingsTableView::numberOfRowsInSection(ui::TableView&, int section) {
    switch (static_cast<SectionSetting>(section)) {
        case SectionSetting::SS_General: return static_cast<int>(GeneralSetting::GeneralSetting_COUNT);
        case SectionSetting::SS_Support: return static_cast<int>(SupportSetting::SupportSetting_COUNT);
        case SectionSetting::SECTION_COUNT: break;
    }
    return 0;
}

std::shared_ptr<ui::TableViewCell> SettingsTableView::cellForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<SettingsTableViewCell>(
        dequeueReusableCell(SettingsTableViewCell::reuseIdentifier, indexPath));
    cell->lblText->setTextAlignment(ui::TextAlignment::natural);
    // A reused cell starts plain, whatever row it showed before.
    cell->viewSeparator->setHidden(false);
    // This reset has to precede the rounding below, or it would undo it.
    cell->roundAllCorners(0);
    cell->imgViewArrow->setHidden(false);

    // Whatever is not the general section is read as a support row.
    const bool general = indexPath.section == static_cast<int>(SectionSetting::SS_General);
    const std::string rowTitle = general ? title(static_cast<GeneralSetting>(indexPath.item))
                                         : title(static_cast<SupportSetting>(indexPath.item));
    const std::string rowIcon = general ? iconName(static_cast<GeneralSetting>(indexPath.item))
                                        : iconName(static_cast<SupportSetting>(indexPath.item));
    // Of the four support rows, row 0 gets round top corners, row 3 round bottom ones, and rows 1
    // and 2 stay square, so the section reads as one card.
    if (indexPath.item == 0) {
        cell->viewSeparator->setHidden(true);
        cell->roundTopCorners(cornerRadius);
    }
    if (indexPath.item == numberOfRowsInSection(*this, indexPath.section) - 1) {
        cell->roundBottomCorners(cornerRadius);
    }
    cell->lblText->setText(rowTitle);
    cell->imgView->setImage(zvr_imageWithName(rowIcon));
    // Comes after the resets because it hides the arrow again for a waiting row. Reading the map
    // here also brings the spinner back when a waiting row gets a new cell.
    cell->showWaiting(isWaiting(indexPath));
    return cell;
}

std::shared_ptr<ui::View> SettingsTableView::viewForHeaderInSection(ui::TableView&, int) {
    // Has no height, to match heightForHeaderInSection; the space between the cards comes from the
    // footers.
    return std::make_shared<ui::View>(core::Rect2D{{0, 0}, {bounds().width(), 0}});
}

// The tutorial is the only row that gets no wait; contacting support counts as opening another
// program, as the web pages do.
bool SettingsTableView::opensAnotherProgram(const ui::IndexPath& indexPath) {
    if (indexPath.section == static_cast<int>(SectionSetting::SS_General))
        return indexPath.item == static_cast<int>(GeneralSetting::GS_RateUS);
    return indexPath.section == static_cast<int>(SectionSetting::SS_Support) && indexPath.item >= 0 &&
           indexPath.item < static_cast<int>(SupportSetting::SupportSetting_COUNT);
}

SettingTableViewDelegate::Answered SettingsTableView::beginWaiting(const ui::IndexPath& indexPath) {
    // A fresh number for each wait keep late answers apart. If ticket 1 times out and a second tap
    // stores ticket 2, an answer still holding 1 finds 2 in the map and changes nothing.
    const unsigned ticket = ++tickets_;
    waiting_[indexPath] = ticket;
    showWaiting(indexPath);
    // Held weakly, so neither the timer nor a delegate that keeps the answer keeps the table
    // alive.
    const std::weak_ptr<SettingsTableView> weak = std::static_pointer_cast<SettingsTableView>(shared_from_this());
    // waiting_ has no lock and the timer calls this on the main queue, so the delegate must call
    // it there too.
    const auto end = [weak, indexPath, ticket] {
        if (auto table = weak.lock()) table->endWaiting(indexPath, ticket);
    };
    // The timer and the delegate share one function; whichever comes second finds the ticket gone
    // and does nothing.
    core::DispatchQueue::main().asyncAfter(longestWait, end);
    return end;
}

void SettingsTableView::endWaiting(const ui::IndexPath& indexPath, unsigned ticket) {
    const auto it = waiting_.find(indexPath);
    if (it == waiting_.end() || it->second != ticket) return;
    // Erased before the repaint, since showWaiting reads the map.
    waiting_.erase(it);
    showWaiting(indexPath);
}

void SettingsTableView::showWaiting(const ui::IndexPath& indexPath) {
    // The one-argument cellForRow is the table view's own lookup, not the override above that
    // fills cells. A row without a cell is skipped, as it gets its look when its cell is filled.
    if (auto cell = std::static_pointer_cast<SettingsTableViewCell>(cellForRow(indexPath))) cell->showWaiting(isWaiting(indexPath));
}

void SettingsTableView::didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) {
    deselectRow(indexPath, true);
    // Locking keeps the delegate alive for the whole call. Without one, no wait begins, as nobody
    // would answer it.
    const auto owner = settingDelegate.lock();
    // A click on a row that still waits starts nothing.
    if (!owner || isWaiting(indexPath)) return;
    // The wait starts before the delegate is called, so even an immediate answer finds its ticket.
    // The tutorial row gets an empty function, which its branch does not pass on.
    const SettingTableViewDelegate::Answered answered =
        opensAnotherProgram(indexPath) ? beginWaiting(indexPath) : SettingTableViewDelegate::Answered();
    if (indexPath.section == static_cast<int>(SectionSetting::SS_General)) {
        switch (static_cast<GeneralSetting>(indexPath.item)) {
            case GeneralSetting::GS_Tutorial: owner->didSelectTutorial(); return;
            case GeneralSetting::GS_RateUS: owner->didSelectRateUs(answered); return;
            case GeneralSetting::GeneralSetting_COUNT: return;
        }
    }
    switch (static_cast<SupportSetting>(indexPath.item)) {
        case SupportSetting::SS_ContactUs: owner->didSelectContactSupport(answered); return;
        case SupportSetting::SS_FAQ: owner->didSelectWebPage(BuildSettings::webPage("/support/"), answered); return;
        case SupportSetting::SS_Privacy: owner->didSelectWebPage(BuildSettings::webPage("/privacy/"), answered); return;
        case SupportSetting::SS_Terms:
            owner->didSelectWebPage(BuildSettings::webPage("/terms-conditions/"), answered);
            return;
        case SupportSetting::SupportSetting_COUNT: return;
    }
}

}  // namespace pellix
