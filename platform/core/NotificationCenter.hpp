#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pellix::core {

// Small dictionary carried by a notification: values are plain data or shared objects.
using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    const void* sender = nullptr;
    UserInfo userInfo;

    template <class T>
    const T* value(const std::string& key) const {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

// Removes its observer when released.
class ObserverToken {
public:
    virtual ~ObserverToken() = default;
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Observes every notification of the name, from any sender, until the token is released.
    [[nodiscard]] std::shared_ptr<ObserverToken> addObserver(const std::string& name, Callback callback);
    // Delivers at once, on the posting thread, to the observers present when posting started.
    void post(const std::string& name, const void* sender = nullptr, UserInfo userInfo = {});

private:
    struct Entry;
    class Token;
    void remove(unsigned long long id);

    std::mutex mutex_;
    unsigned long long nextId_ = 1;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace pellix::core
