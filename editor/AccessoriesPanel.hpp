#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "content/EyelashModel.hpp"
#include "content/Filter.hpp"
#include "content/HairRecolorModel.hpp"
#include "content/LightFX.hpp"
#include "content/LipRecolorModel.hpp"
#include "foundation/Tool.hpp"
#include "foundation/Tune.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/net/ZVRInternetConnection.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

// A content record chosen in an item panel, as the panel hands it to its owner: the record itself,
// whose class follows the panel's tool (a filter for `Filters`, a light effect for `LightFX`, an
// eyelash for `Eye`, a lip colour for `Lip`, a hair colour for `Hair`), and what the menu reads of it.
struct PanelRecord {
    using Record = std::variant<std::shared_ptr<Filter>, std::shared_ptr<LightFX>, std::shared_ptr<EyelashModel>,
                                std::shared_ptr<LipRecolorModel>, std::shared_ptr<HairRecolorModel>>;
    Record record;
    // The record's slider parameters in the sliders' order: the one tune of a filter, light effect
    // or eyelash; opacity and spotlight of a lip colour; opacity and intensity of a hair colour.
    TuneList tunes;
    bool isFavorite = false;
    // A hair colour's method as the raw value of its `HairMetalMethod` (lut 0 … hsvupdown 6, none −1).
    std::int64_t hairMethod = -1;

    // The record with what the menu reads of it, as it stands now.
    static PanelRecord of(const std::shared_ptr<Filter>& filter) {
        return {filter, {filter->tune}, filter->isFavorite()};
    }
    static PanelRecord of(const std::shared_ptr<LightFX>& effect) {
        return {effect, {effect->tune}, effect->isFavorite()};
    }
    static PanelRecord of(const std::shared_ptr<EyelashModel>& eyelash) {
        return {eyelash, {eyelash->tune}, eyelash->isFavorite()};
    }
    static PanelRecord of(const std::shared_ptr<LipRecolorModel>& lip) {
        return {lip, {lip->opacityTune, lip->spotlightTune}, lip->isFavorite()};
    }
    static PanelRecord of(const std::shared_ptr<HairRecolorModel>& hair) {
        return {hair, {hair->opacityTune, hair->intensityTune}, hair->isFavorite(), static_cast<std::int64_t>(hair->method)};
    }
};

// The one call an item panel makes on its owner: an item whose content is present was chosen.
class AccesoriesPanelDelegate {
public:
    virtual ~AccesoriesPanelDelegate() = default;
    virtual void didSelectItem(Tool tool, const PanelRecord& item) = 0;
};

// An item panel of a catalogue tool (filters, light effects, eyelashes, lip and hair colours): a
// category strip over an item strip. The menu shows it, reloads it, clears its selection when the
// tool is applied or cancelled, and has it flip the favourite flag of its active item. The base
// shows nothing and keeps no favourites; each catalogue's panel derives from it. A panel made with
// a frame hears of every change of the network (on the main queue) through `reachabilityChanged`.
class AccessoriesPanel : public ui::View {
public:
    explicit AccessoriesPanel(core::Rect2D frame = {})
        : ui::View(frame),
          reachabilityObserver_(core::NotificationCenter::defaultCenter().addObserver(
              net::kReachabilityChangedNotification, [this](const core::Notification&) { reachabilityChanged(); })) {}

    std::weak_ptr<AccesoriesPanelDelegate> accessoriesPanelDelegate;
    std::optional<Tool> accessoryType;

    // Rebuilds the category and item strips from their lists, keeping the selection.
    virtual void reloadPanel() {}
    // Clears the item strip's selection and drops the active item.
    virtual void clearSelection() {}
    // Shows a record chosen before as the panel's choice, marked in the item strip and active,
    // without handing it to the owner again; none clears the selection.
    virtual void showChoice(const std::optional<PanelRecord::Record>& choice) {}
    // Flips and stores the favourite flag of the active item and updates the favourites category.
    virtual void toggleFavourite() {}
    // Asks for the panel's catalogue again where it can come late (the makeup panels).
    virtual void refreshCatalogue() {}
    virtual void reachabilityChanged() {}

private:
    // Released with the panel, which ends the observation.
    std::shared_ptr<core::ObserverToken> reachabilityObserver_;
};

}  // namespace pellix
