/*
 * Picks the panel class for a tool and builds it over the frame, or gives a null pointer for a
 * tool without a catalogue panel. The maker wraps the same choice in a closure for the menu bar.
 */
#include "panels/CataloguePanels.hpp"

#include "panels/FilterPanelView.hpp"
#include "panels/LightFXPanelView.hpp"
#include "panels/MakeupPanels.hpp"

namespace pellix {

std::shared_ptr<AccessoriesPanel> makeCataloguePanel(Tool tool, core::Rect2D frame, const PanelServices& services) {
    switch (tool) {
    case Tool::Filters:
        return CataloguePanel::make<FilterPanelView>(frame, services);
    case Tool::LightFX:
        return CataloguePanel::make<LightFXPanelView>(frame, services);
    case Tool::Eye:
        return CataloguePanel::make<EyePanelView>(frame, services);
    case Tool::Lip:
        return CataloguePanel::make<LipPanelView>(frame, services);
    case Tool::Hair:
        return CataloguePanel::make<HairPanelView>(frame, services);
    default:
        return nullptr;
    }
}

MenuBar::PanelMaker cataloguePanelMaker(PanelServices services) {
    // The closure owns its copy of the services, so the caller's may go; the instances behind its
    // raw pointers are not copied.
    return [services = std::move(services)](Tool tool, core::Rect2D frame) { return makeCataloguePanel(tool, frame, services); };
}

}  // namespace pellix
