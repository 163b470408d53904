#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/ZVToolItem.hpp"
#include "platform/core/Result.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/VisualEffectView.hpp"

namespace pellix {

// Told which tool was pressed; every call has an empty default.
class ZVToolBarDelegate {
public:
    virtual ~ZVToolBarDelegate() = default;
    virtual void toolPressed(ZVToolItem&) {}
};

// A horizontal strip of square picture buttons, with no scroll bars, over a blurred background
// with a hairline above it, configured by two JSON files of the bundle: the tool list and the
// layout. The pressed tool is selected, briefly enlarged while the strip scrolls it towards the
// middle, and reported to the delegate. Variants change the file names, colours, background and a few hooks. Everything
// is laid out once, when the bar is made. Main thread only.
class ZVToolBar : public ui::View, public ZVToolItemDelegate {
public:
    // A bar of the kind T laid out from the tool list and layout files (of the bundle, or of the
    // given folder); an error names the file that is missing or wrong, and then there is no bar.
    template <class T = ZVToolBar>
    static core::Result<std::shared_ptr<T>> initWithFrame(core::Rect2D frame,
                                                          std::string toolsInfoJsonFileName = "ZVToolBarAllToolInfo",
                                                          std::filesystem::path bundle = {}) {
        auto bar = std::make_shared<T>(frame, std::move(toolsInfoJsonFileName), std::move(bundle));
        if (auto built = bar->initialization(); !built) return core::Error{built.error()};
        return bar;
    }

    ZVToolBar(core::Rect2D frame, std::string toolsInfoJsonFileName, std::filesystem::path bundle);

    std::vector<ZVToolInfo> arrAllToolInfo;
    std::weak_ptr<ZVToolBarDelegate> customDelegate;
    std::shared_ptr<ui::VisualEffectView> viewBlurBackground;
    std::shared_ptr<ui::ScrollView> scViewToolContainer;

    // Hooks.
    virtual std::string getSettingInfoJsonFilename() const { return "ZVToolBarSettingInfo"; }
    virtual std::string allToolsInfoJsonFilename() const { return allToolsInfoJsonFilename_; }
    virtual bool shouldSortToolsByOrder() const { return false; }
    virtual ui::Color getUpperBorderlineColor() const { return ui::Color::black(); }
    virtual ui::BlurStyle getBlurEffectStyle() const { return ui::BlurStyle::extraLight; }
    virtual double getTransformMaxValue() const { return 1.2; }
    virtual void setToolBarBackground();
    virtual void setAditionalThings() {}
    virtual void modifyItem(ZVToolItem&, const ZVToolInfo&) {}

    core::Result<bool> initialization();
    void setUpperBorderline();
    core::Result<bool> initToolContainer();
    core::Result<bool> addTools();
    // The layout values scaled to this bar: the top inset by its height, the gap between tools by
    // its free width.
    void getUpdateValue(ZVToolBarSettingInfo& settings) const;
    // Ascending by order, exchanging entries in place.
    static void getSortedArray(std::vector<ZVToolInfo>& tools);

    void toolItemPressed(ZVToolItem& item) override;
    void animateToolBarForTool(ZVToolItem& item);
    void deselectAllTools();
    void selectToolOfTitle(const std::string& title);
    void selectToolOfOrder(int order);
    // In the bar's coordinates; the zero rectangle for a title no tool has.
    core::Rect2D getToolRectOfTitle(const std::string& title) const;
    ui::View* getToolViewOfIndex(int index) const;
    // Every tool a square as high as the strip, centred vertically, keeping its centre x.
    void fitToolBarItems();
    // Spreads the tools so that `count` fit across, from the left inset; nothing for a count below 1.
    void adjustToolsForMaxVisibleTool(double count, double leftInset);

    std::vector<ZVToolItem*> toolItems() const;

private:
    std::string allToolsInfoJsonFilename_;
    std::filesystem::path bundle_;
};

// The face-tune variant: its own files, the tools sorted by order, no hairline colour and a plain
// dark background, and no enlargement when pressed.
class GlimoraToolBar : public ZVToolBar {
public:
    using ZVToolBar::ZVToolBar;
    std::string getSettingInfoJsonFilename() const override { return "GlimoraToolBarSettingsInfo"; }
    std::string allToolsInfoJsonFilename() const override { return "GlimoraToolBarAllToolsInfo"; }
    bool shouldSortToolsByOrder() const override { return true; }
    ui::Color getUpperBorderlineColor() const override { return ui::Color::clear(); }
    double getTransformMaxValue() const override { return 1.0; }
    void setToolBarBackground() override;
};

}  // namespace pellix
