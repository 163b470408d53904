#pragma once
#include <memory>

#include "panels/CatalogueKinds.hpp"
#include "panels/RecordsPanel.hpp"

namespace pellix {

// A panel of one makeup catalogue (lip colours, hair colours, eyelashes): it asks the makeup
// catalogue for its categories while it is made, binds the looks to their items and, while it
// holds no more than the favourites, asks again whenever the network changes. The looks are the
// catalogue's, shared with the panels of editors before: the first catalogue the panel shows gives
// every look fresh tunes, so that no slider starts where another project left it; one delivered
// again while it shows a catalogue keeps the values the user has set.
template <class Kind>
class MakeupPanelView : public RecordsPanel<Kind> {
public:
    using RecordsPanel<Kind>::RecordsPanel;

    void setupViews() override {
        RecordsPanel<Kind>::setupViews();
        this->accessoryType = Tool(Kind::tool);
        this->categoryStrip().type = Tool(Kind::tool);
        requestCatalogue();
    }

    void refreshCatalogue() override {
        if (this->categories().size() > 1) return;
        requestCatalogue();
    }
    void reachabilityChanged() override { refreshCatalogue(); }

private:
    void requestCatalogue() {
        std::weak_ptr<MakeupPanelView> weak = std::static_pointer_cast<MakeupPanelView>(this->shared_from_this());
        Kind::request(*this->services().makeupData(), [weak](const auto& catalogue) {
            const auto panel = weak.lock();
            if (!panel) return;
            if (panel->categories().size() <= 1)
                for (const auto& category : catalogue)
                    for (const auto& record : Kind::records(*category)) Kind::resetTunes(*record);
            panel->takeCatalogue(catalogue, AccessoryCategoryModel::createCategories(catalogue));
            panel->bindCategoryItems();
        });
    }
};

class LipPanelView : public MakeupPanelView<LipKind> {
public:
    using MakeupPanelView::MakeupPanelView;
    const LipRecolorModelPtr& activeLip() const { return activeRecord(); }
};

class HairPanelView : public MakeupPanelView<HairKind> {
public:
    using MakeupPanelView::MakeupPanelView;
    const HairRecolorModelPtr& activeHairRecolorModel() const { return activeRecord(); }
};

class EyePanelView : public MakeupPanelView<EyeKind> {
public:
    using MakeupPanelView::MakeupPanelView;
    const EyelashModelPtr& activeEye() const { return activeRecord(); }
};

}  // namespace pellix
