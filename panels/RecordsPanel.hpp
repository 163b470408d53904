#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <variant>

#include "panels/CataloguePanel.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {

// A catalogue panel over one kind of record (see CatalogueKinds.hpp). It keeps the catalogue list
// beside the panel categories, entry k of one standing for entry k of the other (entry 0 the
// favourites), resolves a chosen item to its record through its numbers, hands the record to the
// owner and keeps the favourites of both lists in step.
//
// Binding the records to the items is worked out off the main queue from copies of the lists and
// applied on the main queue, where the strips read the items; a binding overtaken by a newer
// catalogue is dropped. Category 1 is selected once its items are bound.
template <class Kind>
class RecordsPanel : public CataloguePanel {
public:
    using Record = typename Kind::Record;
    using RecordPtr = std::shared_ptr<Record>;
    using CategoryPtr = std::shared_ptr<typename Kind::Category>;

    using CataloguePanel::CataloguePanel;

    const std::optional<std::vector<CategoryPtr>>& arrCategories() const { return arrCategories_; }
    // The record last chosen here; none after `clearSelection`.
    const RecordPtr& activeRecord() const { return active_; }

    void clearSelection() override {
        CataloguePanel::clearSelection();
        active_ = nullptr;
    }

    void showChoice(const std::optional<PanelRecord::Record>& choice) override {
        const RecordPtr* record = choice ? std::get_if<RecordPtr>(&*choice) : nullptr;
        if (!record || !*record) return clearSelection();
        itemStrip().markItem(homeItem(Kind::categoryNo(**record), Kind::number(**record)));
        active_ = *record;
    }

    void didSelectCategoryItemWithCategoryItem(const AccessoryCategoryItemModelPtr& item) override {
        CataloguePanel::didSelectCategoryItemWithCategoryItem(item);
        if (!item->categoryNo || !item->filterNo) core::fatal("RecordsPanel: a chosen item without its numbers");
        active_ = recordAt(*item->categoryNo, *item->filterNo);
        if (auto owner = accessoriesPanelDelegate.lock()) owner->didSelectItem(tool(), PanelRecord::of(active_));
    }

    void toggleFavourite() override {
        CataloguePanel::toggleFavourite();
        if (!active_) return;
        const RecordPtr record = active_;
        record->setIsFavorite(!record->isFavorite());
        auto& favouriteRecords = Kind::records(*catalogue().front());
        if (categories().empty()) core::fatal("RecordsPanel: no favourites category");
        auto& favouriteItems = categories().front()->categoryItems;
        if (!favouriteItems) favouriteItems.emplace();
        const std::int64_t categoryNo = Kind::categoryNo(*record), number = Kind::number(*record);
        if (record->isFavorite()) {
            favouriteRecords.push_back(record);
            favouriteItems->push_back(homeItem(categoryNo, number));
        } else {
            std::erase_if(favouriteRecords, [&](const RecordPtr& r) { return Kind::sameEntry(*r, *record); });
            std::erase_if(*favouriteItems, [&](const AccessoryCategoryItemModelPtr& item) {
                return item->categoryNo == std::optional(categoryNo) && item->filterNo == std::optional(number);
            });
        }
        if (itemStrip().selectedCategoryNo == 0) itemStrip().setModels(favouriteItems);
    }

protected:
    void takeCatalogue(std::vector<CategoryPtr> catalogue, std::vector<AccessoryCategoryModelPtr> panelCategories) {
        arrCategories_ = std::move(catalogue);
        setCategories(std::move(panelCategories));
    }

    // Records and items paired category by category, favourites first, from copies of both lists.
    struct Pairs {
        std::vector<std::vector<RecordPtr>> records;
        std::vector<std::vector<AccessoryCategoryItemModelPtr>> items;
    };
    Pairs pairsToBind() const {
        Pairs pairs;
        const std::size_t count = std::min(catalogue().size(), categories().size());
        if (catalogue().size() != categories().size())
            core::log("RecordsPanel: the catalogue has " + std::to_string(catalogue().size()) +
                      " categories and the panel " + std::to_string(categories().size()) + "; binding the first " +
                      std::to_string(count));
        for (std::size_t k = 0; k < count; ++k) {
            pairs.records.push_back(Kind::records(*catalogue()[k]));
            pairs.items.push_back(categories()[k]->categoryItems.value_or(std::vector<AccessoryCategoryItemModelPtr>{}));
        }
        return pairs;
    }

    // Off the main queue, `prepare` turns the copies into what `apply` then does on the main queue,
    // unless a newer binding started meanwhile or the panel is gone.
    template <class Prepare, class Apply>
    void bindOffMain(Prepare prepare, Apply apply) {
        const std::uint64_t generation = ++bindingGeneration_;
        std::weak_ptr<RecordsPanel> weak = std::static_pointer_cast<RecordsPanel>(shared_from_this());
        core::DispatchQueue::global().async([weak, generation, prepare = std::move(prepare), apply = std::move(apply)]() mutable {
            auto prepared = prepare();
            core::DispatchQueue::main().async(
                [weak, generation, apply = std::move(apply), prepared = std::move(prepared)]() mutable {
                    const auto panel = weak.lock();
                    if (!panel || panel->bindingGeneration_ != generation) return;
                    apply(*panel, prepared);
                    if (panel->categories().size() > 1) panel->selectCategory(1);
                });
        });
    }

    // The records bound to their items by `Kind::bind`.
    void bindCategoryItems() {
        struct Binding {
            AccessoryCategoryItemModelPtr item;
            RecordPtr record;
        };
        bindOffMain(
            [pairs = pairsToBind()] {
                std::vector<Binding> bindings;
                for (std::size_t k = 0; k < pairs.records.size(); ++k) {
                    const auto& records = pairs.records[k];
                    const auto& items = pairs.items[k];
                    if (items.size() < records.size())
                        core::log("RecordsPanel: category " + std::to_string(k) + " has " + std::to_string(items.size()) +
                                  " items for " + std::to_string(records.size()) + " records");
                    for (std::size_t i = 0; i < std::min(items.size(), records.size()); ++i)
                        bindings.push_back({items[i], records[i]});
                }
                return bindings;
            },
            [](RecordsPanel&, const std::vector<Binding>& bindings) {
                for (const auto& b : bindings) Kind::bind(*b.item, b.record);
            });
    }

    const std::vector<CategoryPtr>& catalogue() const {
        if (!arrCategories_ || arrCategories_->empty()) core::fatal("RecordsPanel: no catalogue yet");
        return *arrCategories_;
    }

private:
    RecordPtr recordAt(std::int64_t categoryNo, std::int64_t number) {
        const auto& list = catalogue();
        if (categoryNo < 0 || categoryNo >= static_cast<std::int64_t>(list.size()))
            core::fatal("RecordsPanel: no catalogue category " + std::to_string(categoryNo));
        const auto& records = Kind::records(*list[static_cast<std::size_t>(categoryNo)]);
        if (number < 0 || number >= static_cast<std::int64_t>(records.size()))
            core::fatal("RecordsPanel: no record " + std::to_string(number) + " in category " + std::to_string(categoryNo));
        return records[static_cast<std::size_t>(number)];
    }
    // The very item that stands for a record in its own category.
    AccessoryCategoryItemModelPtr homeItem(std::int64_t categoryNo, std::int64_t number) const {
        if (categoryNo < 1 || categoryNo >= static_cast<std::int64_t>(categories().size()))
            core::fatal("RecordsPanel: no panel category " + std::to_string(categoryNo));
        const auto& items = categories()[static_cast<std::size_t>(categoryNo)]->categoryItems;
        if (!items || number < 0 || number >= static_cast<std::int64_t>(items->size()))
            core::fatal("RecordsPanel: no item " + std::to_string(number) + " in category " + std::to_string(categoryNo));
        return (*items)[static_cast<std::size_t>(number)];
    }

    std::optional<std::vector<CategoryPtr>> arrCategories_;
    RecordPtr active_;
    std::uint64_t bindingGeneration_ = 0;
};

}  // namespace pellix
