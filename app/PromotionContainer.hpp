#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/Promotion.hpp"
#include "platform/cloud/RealtimeDatabase.hpp"

namespace pellix {

// Reads the promotion records of the realtime database and keeps those that may show.
class PromotionContainer {
public:
    using Promotions = std::vector<std::shared_ptr<Promotion>>;
    using Completion = std::function<void(std::optional<Promotions>)>;

    static constexpr const char* chieldPath = "Promotion/Promotions";
    // How many pictures a first read waits for.
    static constexpr std::size_t awaitedPictures = 3;

    static PromotionContainer& shared();
    // The database read (the default one unless a test gives another).
    explicit PromotionContainer(cloud::Database database = cloud::Database::database());

    // One read: none when nothing is there; the first pictures are loaded before the completion
    // and the rest are fetched after it.
    void readOnce(Completion completion);
    // Every change of the records, at once, for as long as the process runs.
    void read(Completion completion);
    void readOnce(Completion first, Completion onChange);

    // The records of a value that may show, in order: a list as it stands, a keyed collection by
    // its keys compared as texts; anything else gives none.
    static Promotions promotionsFrom(const cloud::DatabaseValue& value);

private:
    cloud::Database database_;
};

}  // namespace pellix
