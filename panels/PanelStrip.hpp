#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionView.hpp"

namespace pellix {

// What both strips of a panel share.
struct PanelStrip {
    // A strip that is its own data source and delegate, shows one kind of cell, bounces sideways
    // only and shows no scroll bar.
    template <class Strip>
    static void serveItself(const std::shared_ptr<Strip>& strip, const std::string& identifier,
                            ui::CollectionView::CellFactory makeCell) {
        strip->registerCell(identifier, std::move(makeCell));
        strip->alwaysBounceHorizontal = true;
        strip->alwaysBounceVertical = false;
        strip->showsHorizontalScrollIndicator = false;
        strip->showsVerticalScrollIndicator = false;
        strip->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(strip));
        strip->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(strip));
    }
    // After a new list: the first is shown at once; a later one replaces every cell in one batch.
    static void replaceAll(ui::CollectionView& strip, std::optional<int> previousCount, int count);
};

}  // namespace pellix
