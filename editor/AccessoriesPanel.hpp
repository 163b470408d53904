#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "foundation/Tool.hpp"
#include "foundation/Tune.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

class Filter;
class LightFX;
class EyelashModel;
class LipRecolorModel;
class HairRecolorModel;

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
// shows nothing and keeps no favourites; each catalogue's panel derives from it.
class AccessoriesPanel : public ui::View {
public:
    using ui::View::View;

    std::weak_ptr<AccesoriesPanelDelegate> accessoriesPanelDelegate;
    std::optional<Tool> accessoryType;

    // Rebuilds the category and item strips from their lists, keeping the selection.
    virtual void reloadPanel() {}
    // Clears the item strip's selection and drops the active item.
    virtual void clearSelection() {}
    // Flips and stores the favourite flag of the active item and updates the favourites category.
    virtual void toggleFavourite() {}
};

}  // namespace pellix
