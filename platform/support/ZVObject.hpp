#pragma once
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.hpp"

namespace pellix::support {

// What `serializeIntoInfo` puts for a declared property that holds nothing.
struct NullObject {
    bool operator==(const NullObject&) const = default;
};

// A record read and written by key: values of any kind (numbers, texts, pictures, other records)
// under string keys. Subclasses declare the properties they serialise and may convert values on
// their way in and out by overriding `updateValue` and `serializeValue`.
class ZVObject {
public:
    using Info = core::UserInfo;

    ZVObject() = default;
    virtual ~ZVObject() = default;

    // A new record of class T with every entry of the dictionary set.
    template <class T = ZVObject>
    static std::shared_ptr<T> initWithInfo(const Info& info) {
        auto record = std::make_shared<T>();
        record->updateWithInfo(info);
        return record;
    }

    // Sets each entry, keeping the keys the dictionary does not name.
    void updateWithInfo(const Info& info);
    void setValue(std::any value, const std::string& key) { updateValue(std::move(value), key); }
    // An empty value removes the key.
    virtual void updateValue(std::any value, const std::string& key);
    // Any key, declared or not; an empty value when absent, never an error. A subclass that keeps
    // a key in a typed property of its own answers it here.
    virtual std::any valueForKey(const std::string& key) const;
    // The value as a T, or null when absent or of another type (read from the base's own entries).
    template <class T>
    const T* value(const std::string& key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : std::any_cast<T>(&it->second);
    }
    virtual std::any serializeValue(const std::string& key) const { return valueForKey(key); }
    // The declared properties, an absent one as NullObject.
    Info serializeIntoInfo() const;

protected:
    virtual std::vector<std::string> declaredProperties() const { return {}; }

private:
    Info values_;
};

using ZVObjectPtr = std::shared_ptr<ZVObject>;

}  // namespace pellix::support
