#pragma once
#include <memory>
#include <optional>

#include "foundation/Tool.hpp"
#include "foundation/ToolItem.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

// Told which sub-tool was chosen in a tool view, and which one a shown tool view starts with.
class EditingToolDelegate {
public:
    virtual ~EditingToolDelegate() = default;
    virtual void didSelectSubTool(const ToolItem::Ptr& item, std::optional<Tool> tool) = 0;
};

// A panel of the menu for one tool: its interface description gives a root view (`container`)
// and the area that receives the tool's strip (`toolContainer`). Shown and hidden by the menu.
class EditingToolView : public ui::View {
public:
    // Made in code: loads the interface description, then sets the view up.
    static std::shared_ptr<EditingToolView> create(core::Rect2D frame);

    ui::View& container() const { return *container_; }
    ui::View& toolContainer() const { return *toolContainer_; }
    std::weak_ptr<EditingToolDelegate> delegate;
    std::optional<Tool> toolType;

    virtual void loadFromNib();
    virtual void setupViews() {}
    virtual void show();
    virtual void hide();
    virtual void resetTunes() {}

protected:
    struct Private {};
    // The steps of creation that reach into subclasses, once the object is whole.
    template <class Made>
    static std::shared_ptr<Made> finishCreation(std::shared_ptr<Made> view) {
        view->loadFromNib();
        view->setupViews();
        return view;
    }

public:
    EditingToolView(Private, core::Rect2D frame);

private:
    std::shared_ptr<ui::View> container_;
    std::shared_ptr<ui::View> toolContainer_;
};

}  // namespace pellix
