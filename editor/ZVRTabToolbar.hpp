#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/ScrollView.hpp"

namespace pellix {

// Told which tab the user pressed.
class ZVRTabToolbarDelegate {
public:
    virtual ~ZVRTabToolbarDelegate() = default;
    virtual void tabToolPressed(int index) = 0;
};

// A horizontally scrolling row of text tabs made from a list of titles, with no scroll bar. The
// chosen tab shows its selected title colour and font over a selector with rounded corners, which
// slides to it while the row scrolls it towards the middle. Colours, fonts and spacing come from the hooks that
// variants override. Main thread only.
class ZVRTabToolbar : public ui::View {
public:
    // A bar of the kind T with one tab per title (tagged with its index), the first one pressed.
    template <class T = ZVRTabToolbar>
    static std::shared_ptr<T> initWithToolInfo(std::vector<std::string> titles) {
        auto bar = std::make_shared<T>();
        bar->setFrame({{0, 100}, {320, 44}});
        bar->toolInfo = std::move(titles);
        bar->initialization();
        return bar;
    }

    std::shared_ptr<ui::ScrollView> scView;
    std::vector<std::string> toolInfo;
    std::shared_ptr<ui::View> viewSelector;
    std::weak_ptr<ZVRTabToolbarDelegate> customDelegate;
    int currentToolIndex = 0;

    void setCustomDelegate(std::weak_ptr<ZVRTabToolbarDelegate> delegate) { customDelegate = std::move(delegate); }

    // Hooks.
    virtual ui::Color getMainBackgroundColor() const { return ui::Color::black(); }
    virtual ui::Color getSelectorBackgroundColor() const { return ui::Color::clear(); }
    virtual ui::Color getSelectorBackgroundColorForToolIndex(int) const { return getSelectorBackgroundColor(); }
    virtual ui::Color getBackgroundColorForTool() const { return ui::Color::clear(); }
    virtual ui::Color getToolTitleColorForNormalState() const { return {1, 0, 0, 1}; }
    virtual ui::Color getToolTitleColorForSelectedState() const { return ui::Color::gray(0.5); }
    virtual ui::Font getToolTitleFont() const;
    virtual ui::Font getToolTitleSelectionFont() const;
    virtual double getSpaceBetweenTools() const { return 10; }

    void initialization();
    void addScrollView();
    // Tabs for the titles, centred as a row when they are narrower than the bar, then the hidden
    // selector; with `autoSelection` the first tab is pressed.
    void addToolsWithAutoSelection(bool autoSelection);
    void removeAllSubViews();
    // Resizes the bar and builds its tabs again, none of them chosen.
    void updateToolBarSize(double width, double height);
    void updateToolBarContentSize(core::Size2D size);
    void adjustToolPositions();
    void adjustToolPositionsForToolInfo(std::vector<std::string> titles);
    // Presses the tab without animation and tells the delegate; a tag without a tab does nothing.
    void selectDefaultTool(int index);
    // Moves the selection to the tab with animation, without telling the delegate.
    void changeSelectionToDefaultTool(int index);
    std::string getTitleForToolNo(int index) const;
    void toolPressed(ui::Button& button, bool animate);
    void selectBtn(ui::Button& button, bool animate);
    void deselectAllTools();
    void animateToolBarForTool(ui::Button& button);
    void scrollToolToCenter(ui::Button& button, bool animate);

    // The tab of a tag, if there is one.
    ui::Button* tab(int index) const;
    std::vector<ui::Button*> tabs() const;

private:
    void addSelector();
    void updateSelectorForButton(ui::Button& button);
    void updateToolPositionsForSpace(double space);
};

// The pack tabs of the accessory artwork screen: dark grey titles, white when chosen, over a dark
// grey selector.
class BriselTabToolbar : public ZVRTabToolbar {
public:
    ui::Color getMainBackgroundColor() const override { return ui::Color::clear(); }
    ui::Color getSelectorBackgroundColor() const override { return ui::Color::gray(1.0 / 3); }
    ui::Color getToolTitleColorForNormalState() const override { return ui::Color::gray(1.0 / 3); }
    ui::Color getToolTitleColorForSelectedState() const override { return ui::Color::white(); }
    ui::Font getToolTitleFont() const override { return ui::Font::systemFont(13); }
    ui::Font getToolTitleSelectionFont() const override { return ui::Font::systemFont(13); }
    double getSpaceBetweenTools() const override { return 20; }
};

// Grey titles over a white selector.
class LurnTabToolBar : public ZVRTabToolbar {
public:
    ui::Color getMainBackgroundColor() const override { return ui::Color::clear(); }
    ui::Color getSelectorBackgroundColor() const override { return ui::Color::white(); }
    ui::Color getToolTitleColorForNormalState() const override { return ui::Color::gray(125 / 255.0); }
    ui::Color getToolTitleColorForSelectedState() const override { return ui::Color::gray(125 / 255.0); }
    ui::Font getToolTitleFont() const override { return ui::Font::systemFont(13); }
    ui::Font getToolTitleSelectionFont() const override { return ui::Font::systemFont(13); }
    double getSpaceBetweenTools() const override { return 20; }
};

}  // namespace pellix
