/*
 * Reads the records under one database path and keeps the promotions that pass shouldAddPromotion.
 * The single read holds its answer back until the first pictures have loaded or failed, then asks
 * for the pictures at low priority; the observing read answers without waiting for pictures. The
 * combined read chains the two, so onChange cannot run before first has returned.
 */
#include "app/PromotionContainer.hpp"

#include <algorithm>

#include "platform/net/ImageDownloader.hpp"

namespace pellix {

PromotionContainer& PromotionContainer::shared() {
    static PromotionContainer container;
    return container;
}

PromotionContainer::PromotionContainer(cloud::Database database) : database_(std::move(database)) {}

PromotionContainer::Promotions PromotionContainer::promotionsFrom(const cloud::DatabaseValue& value) {
    // These point into value, so no record is copied while sorting.
    std::vector<const cloud::DatabaseValue*> records;
    if (value.is_array()) {
        for (const auto& element : value) records.push_back(&element);
    } else if (value.is_object()) {
        std::vector<std::pair<std::string, const cloud::DatabaseValue*>> keyed;
        for (auto it = value.begin(); it != value.end(); ++it) keyed.emplace_back(it.key(), &it.value());
        // Compared as texts, the key "10" comes before "2".
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, record] : keyed) records.push_back(record);
    }
    Promotions kept;
    for (const auto* record : records) {
        if (!record->is_object()) continue;
        auto promotion = Promotion::initWithInfo(*record);
        if (promotion->shouldAddPromotion()) kept.push_back(std::move(promotion));
    }
    return kept;
}

void PromotionContainer::readOnce(Completion completion) {
    database_.reference().child(chieldPath).getData(
        [completion = std::move(completion)](std::optional<cloud::DatabaseError>, std::optional<cloud::DataSnapshot> snapshot) {
            // No snapshot and an empty path both give nullopt, while records that are all filtered
            // out give an empty list.
            if (!snapshot || !snapshot->exists()) return completion(std::nullopt);
            auto kept = std::make_shared<Promotions>(promotionsFrom(snapshot->value()));
            const std::size_t awaited = std::min(kept->size(), awaitedPictures);
            // The plain counter needs no lock because asynchFetch answers on the main queue. With
            // five promotions kept it starts at 3, and failed pictures count down too, so they
            // cannot hold the answer back.
            auto remaining = std::make_shared<std::size_t>(awaited);
            auto finish = [kept, completion] {
                // The other pictures come behind whatever the screens ask for meanwhile.
                for (const auto& promotion : *kept)
                    if (const auto url = promotion->pictureURL())
                        net::ImageDownloader::shared().loadImage(url, Promotion::pictureLongestSide(),
                                                                 {.lowPriority = true}, nullptr, nullptr);
                completion(*kept);
            };
            // With nothing to wait for, no fetch would ever count down to finish.
            if (awaited == 0) return finish();
            for (std::size_t i = 0; i < awaited; ++i)
                (*kept)[i]->asynchFetch([remaining, finish](img::ImagePtr) {
                    if (--*remaining == 0) finish();
                });
        });
}

void PromotionContainer::read(Completion completion) {
    database_.reference().child(chieldPath).observe([completion = std::move(completion)](const cloud::DataSnapshot& snapshot) {
        if (!snapshot.exists()) return completion(std::nullopt);
        completion(promotionsFrom(snapshot.value()));
    });
}

void PromotionContainer::readOnce(Completion first, Completion onChange) {
    // Captures this bare, so the container must outlive the read, as the static shared one does.
    readOnce([this, first = std::move(first), onChange = std::move(onChange)](std::optional<Promotions> promotions) {
        first(std::move(promotions));
        read(onChange);
    });
}

}  // namespace pellix
