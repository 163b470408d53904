/*
 * Keeps named callbacks in a list behind one mutex and calls those whose name matches a posted
 * notification. Adding an observer returns a token whose destructor takes the entry out again, so
 * the center must outlive its tokens. Posting copies the matching entries under the lock and calls
 * them after releasing it, so a callback may itself post, add an observer or release a token.
 */
#include "platform/core/NotificationCenter.hpp"

#include <algorithm>
#include <atomic>

namespace pellix::core {

struct NotificationCenter::Entry {
    unsigned long long id;
    std::string name;
    Callback callback;
    // Cleared on removal, so a post that has already copied its targets skips this observer.
    std::atomic<bool> live{true};
};

class NotificationCenter::Token final : public ObserverToken {
public:
    Token(NotificationCenter& center, unsigned long long id) : center_(center), id_(id) {}
    ~Token() override { center_.remove(id_); }

private:
    NotificationCenter& center_;
    unsigned long long id_;
};

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed, so a token released during static destruction still finds its center.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

std::shared_ptr<ObserverToken> NotificationCenter::addObserver(const std::string& name, Callback callback) {
    std::lock_guard lock(mutex_);
    auto entry = std::make_shared<Entry>();
    entry->id = nextId_++;
    entry->name = name;
    entry->callback = std::move(callback);
    entries_.push_back(entry);
    return std::make_shared<Token>(*this, entry->id);
}

void NotificationCenter::remove(unsigned long long id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->id == id; });
    if (it == entries_.end()) return;
    (*it)->live = false;
    entries_.erase(it);
}

void NotificationCenter::post(const std::string& name, const void* sender, UserInfo userInfo) {
    // Shared ownership keeps a callback alive while it runs, even if it releases its own token.
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_)
            if (e->name == name) targets.push_back(e);
    }
    const Notification note{name, sender, std::move(userInfo)};
    for (const auto& e : targets)
        if (e->live) e->callback(note);
}

}  // namespace pellix::core
