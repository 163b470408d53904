/*
 * Builds a strip of picture buttons from two JSON files and handles their presses. Initialization
 * stacks the hairline, the background and the scroll view in that order, then reads the layout and
 * the tool list, scales the layout to the bar and places one item per entry. An item's tag is its
 * position in arrAllToolInfo, which links the list to the views in later lookups. A press comes
 * back through toolItemPressed, which selects, animates and then reports to the delegate.
 */
#include "editor/ZVToolBar.hpp"

#include <algorithm>
#include <cmath>

#include "foundation/ZVRColor.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Label.hpp"

namespace pellix {
namespace {
constexpr double pressSeconds = 0.2;
constexpr double releaseSeconds = 0.1;
}  // namespace

ZVToolBar::ZVToolBar(core::Rect2D frame, std::string toolsInfoJsonFileName, std::filesystem::path bundle)
    : ui::View(frame), allToolsInfoJsonFilename_(std::move(toolsInfoJsonFileName)), bundle_(std::move(bundle)) {}

core::Result<bool> ZVToolBar::initialization() {
    setUpperBorderline();
    setToolBarBackground();
    // An error ends the setup here, so the hook below runs only on a bar whose tools are in place.
    if (auto built = initToolContainer(); !built) return built;
    setAditionalThings();
    return true;
}

void ZVToolBar::setUpperBorderline() {
    // Lies just above the bar's top edge, outside its bounds, so clipping the bar would hide it.
    auto line = std::make_shared<ui::Label>(core::Rect2D{{0, -1}, {frame().width(), 1}});
    line->setAlpha(0.1);
    line->setBackgroundColor(getUpperBorderlineColor());
    addSubview(line);
}

void ZVToolBar::setToolBarBackground() {
    viewBlurBackground = std::make_shared<ui::VisualEffectView>(getBlurEffectStyle(), bounds());
    addSubview(viewBlurBackground);
}

// Replaces the blur with a plain view, so viewBlurBackground stays null in this variant.
void GlimoraToolBar::setToolBarBackground() {
    auto background = std::make_shared<ui::View>(bounds());
    background->setBackgroundColor(ZVRColor::colorWithHexaValue("222733", 1));
    addSubview(background);
}

core::Result<bool> ZVToolBar::initToolContainer() {
    scViewToolContainer = std::make_shared<ui::ScrollView>(bounds());
    scViewToolContainer->alwaysBounceHorizontal = true;
    scViewToolContainer->showsHorizontalScrollIndicator = false;
    scViewToolContainer->showsVerticalScrollIndicator = false;
    addSubview(scViewToolContainer);
    return addTools();
}

void ZVToolBar::getUpdateValue(ZVToolBarSettingInfo& settings) const {
    const double w = frame().width(), h = frame().height();
    settings.mintopInset = h * settings.mintopInset / settings.toolBarHeight;
    // The width the visible tools take unscaled; the gap then grows with what remains. In a bar
    // 375 wide, 5.5 tools of 50 take 275 and leave 100, so a gap of 10 designed for a free space
    // of 50 becomes 20. freeSpace and toolBarHeight are divisors and must not be zero.
    const float designed = static_cast<float>(settings.toolWidth) * static_cast<float>(settings.maxVisibleTools);
    settings.spaceBetweenTools = (w - designed) * settings.spaceBetweenTools / settings.freeSpace;
}

core::Result<bool> ZVToolBar::addTools() {
    auto read = ZVToolBarSettingInfo::getToolBarSettingInfoFromJsonFile(getSettingInfoJsonFilename(), bundle_);
    if (!read) return core::Error{read.error()};
    ZVToolBarSettingInfo settings = *read;
    getUpdateValue(settings);
    auto tools = ZVToolInfo::getAllToolsInfoFromJsonFile(allToolsInfoJsonFilename(), bundle_);
    if (!tools) return core::Error{tools.error()};
    arrAllToolInfo = std::move(tools).value();
    // Sorting has to come before the items are made, since tags and positions follow the list's
    // order.
    if (shouldSortToolsByOrder()) getSortedArray(arrAllToolInfo);

    ui::ScrollView& container = *scViewToolContainer;
    const double w = frame().width();
    const double top = settings.mintopInset, space = settings.spaceBetweenTools;
    const double side = std::max(container.frame().height(), settings.toolHeight);
    const double rows = settings.toolBarRows;
    const auto perRow = static_cast<long>(settings.maxVisibleTools);
    const auto n = static_cast<long>(arrAllToolInfo.size());
    const double step = side + space;
    // Centres a single row, but never closer to the edge than minleftInset. With a step of 60 and
    // a gap of 10, 8 tools need 470; in a width of 375 the centred start would be -47.5, so the
    // inset is used.
    double left = std::max((w - (step * n - space)) / 2, settings.minleftInset);
    // With several rows the start is that of a full row, so that all rows line up on the left.
    if (rows > 1) left = std::max((w - (step * perRow - space)) / 2, settings.minleftInset);

    double x = left, y = top;
    for (long i = 0; i < n; ++i) {
        const ZVToolInfo& info = arrAllToolInfo[i];
        auto item = ZVToolItem::initWithFrame({{x, y}, {side, side}}, info);
        item->setTag(static_cast<int>(i));
        item->customDelegate = this;
        container.addSubview(item);
        // The hook runs once the item has its frame, tag and place in the container, so it can
        // rely on them or change them.
        modifyItem(*item, info);
        x += step;
        // The last item does not wrap, which keeps x and y on its row for the content size below.
        if (rows >= 2 && (i + 1) % perRow == 0 && i != n - 1) {
            y += step;
            x = left;
        }
    }
    // x is one step past the last item, so x - space is its right edge, and the left margin is
    // repeated after it. Starting at 20, 8 steps of 60 give x = 500 and a content width of 20 +
    // 500 - 10 = 510.
    if (x > container.frame().width()) container.setContentSize({left + x - space, container.contentSize().height});
    if (y > container.frame().height()) container.setContentSize({container.contentSize().width, side + top + y});
    return true;
}

// Entries of equal order may change places: orders 2a, 2b, 1 become 1, 2b, 2a, because 1 is
// exchanged with 2a.
void ZVToolBar::getSortedArray(std::vector<ZVToolInfo>& tools) {
    for (std::size_t i = 0; i < tools.size(); ++i)
        for (std::size_t j = i + 1; j < tools.size(); ++j)
            if (tools[j].order < tools[i].order) std::swap(tools[i], tools[j]);
}

void ZVToolBar::toolItemPressed(ZVToolItem& item) {
    deselectAllTools();
    item.setSelected(true);
    animateToolBarForTool(item);
    if (auto delegate = customDelegate.lock()) delegate->toolPressed(item);
}

void ZVToolBar::animateToolBarForTool(ZVToolItem& item) {
    ui::ScrollView& container = *scViewToolContainer;
    double offset = item.center().x - container.frame().width() / 2;
    // The upper limit comes first and zero last, so content narrower than the strip stays at
    // offset 0. With a width of 320 and content of 510, an item centred at 450 would need 290 and
    // gets 190.
    offset = std::min(offset, container.contentSize().width - container.frame().width());
    offset = std::max(offset, 0.0);
    const double scale = getTransformMaxValue();
    const std::weak_ptr<ui::View> weak = item.weak_from_this();
    ui::View::animate(
        pressSeconds,
        [&] {
            // Touches are ignored while the item grows. Each begin needs its end in the
            // completion, which is called even if the item is gone by then.
            ui::Application::shared().beginIgnoringInteractionEvents();
            item.setTransform(core::Affine::scale(scale, scale));
            container.setContentOffset({offset, container.contentOffset().y});
        },
        [weak](bool) {
            ui::Application::shared().endIgnoringInteractionEvents();
            ui::View::animate(releaseSeconds, [weak] {
                if (auto view = weak.lock()) view->setTransform(core::Affine::identity());
            });
        });
}

std::vector<ZVToolItem*> ZVToolBar::toolItems() const {
    std::vector<ZVToolItem*> items;
    if (!scViewToolContainer) return items;
    // The cast skips subviews that are not tools. The returned pointers are owned by the container
    // and last only as long as the items stay alive.
    for (const auto& view : scViewToolContainer->subviews())
        if (auto* item = dynamic_cast<ZVToolItem*>(view.get())) items.push_back(item);
    return items;
}

void ZVToolBar::deselectAllTools() {
    for (ZVToolItem* item : toolItems()) item->setSelected(false);
}

// Selects each tool with this title, or none if no title matches; it neither scrolls nor tells the
// delegate.
void ZVToolBar::selectToolOfTitle(const std::string& title) {
    deselectAllTools();
    for (ZVToolItem* item : toolItems())
        if (item->infoTool.title == title) item->setSelected(true);
}

void ZVToolBar::selectToolOfOrder(int order) {
    deselectAllTools();
    for (ZVToolItem* item : toolItems())
        if (item->infoTool.order == order) item->setSelected(true);
}

core::Rect2D ZVToolBar::getToolRectOfTitle(const std::string& title) const {
    // The first match wins. The item's frame is in the container's coordinates, so the converted
    // result depends on how far the strip is scrolled.
    for (ZVToolItem* item : toolItems())
        if (item->infoTool.title == title) return scViewToolContainer->convertRectTo(item->frame(), this);
    return {};
}

ui::View* ZVToolBar::getToolViewOfIndex(int index) const {
    if (!scViewToolContainer) return nullptr;
    for (const auto& view : scViewToolContainer->subviews())
        if (dynamic_cast<ui::Button*>(view.get()) && view->tag() == index) return view.get();
    return nullptr;
}

void ZVToolBar::fitToolBarItems() {
    const double side = scViewToolContainer->frame().height();
    for (const auto& view : scViewToolContainer->subviews()) {
        if (!dynamic_cast<ui::Button*>(view.get())) continue;
        const double cx = view->center().x;
        view->setFrame({{cx - side / 2, 0}, {side, side}});
    }
}

void ZVToolBar::adjustToolsForMaxVisibleTool(double count, double leftInset) {
    const double whole = std::trunc(count);
    // Written as a negation so that a count that is not a number is refused as well.
    if (!(whole >= 1)) return;
    const ui::View* first = getToolViewOfIndex(0);
    const double w0 = first ? first->frame().width() : 0;
    // The gaps are counted by the whole part, so a fraction leaves part of the next tool in view.
    // For a width of 375, tools of 50 and a count of 5.5 the gap is (375 - 275 - 10) / 5 = 18;
    // from an inset of 10 the sixth tool starts at 350 and shows half.
    const double gap = (frame().width() - w0 * count - 10) / whole;
    double x = leftInset;
    for (int i = 0; i < static_cast<int>(arrAllToolInfo.size()); ++i) {
        ui::View* view = getToolViewOfIndex(i);
        if (!view) continue;
        core::Rect2D f = view->frame();
        f.origin.x = x;
        view->setFrame(f);
        x += gap + f.width();
    }
    if (x > scViewToolContainer->frame().width())
        scViewToolContainer->setContentSize({x - gap + leftInset, scViewToolContainer->contentSize().height});
}

}  // namespace pellix
