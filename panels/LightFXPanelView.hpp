#pragma once
#include "panels/CatalogueKinds.hpp"
#include "panels/RecordsPanel.hpp"

namespace pellix {

// The light-effect panel: the catalogue of the run, read at once from its holder and shared by
// every light-effect panel, each effect bound to its item; network changes do not concern it.
class LightFXPanelView : public RecordsPanel<LightFXKind> {
public:
    using RecordsPanel::RecordsPanel;

    const LightFXPtr& activeLightFX() const { return activeRecord(); }
    void setupViews() override;
};

}  // namespace pellix
