#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Fatal.hpp"
#include "platform/core/Result.hpp"
#include "platform/support/FetchRequest.hpp"
#include "platform/support/ObjectContext.hpp"

namespace pellix::support {

// Base of every stored entity class. An entity class T names its entity in
// `static constexpr const char* entity` (the class's own name) and is made by the model.
class ZVCoreObject : public std::enable_shared_from_this<ZVCoreObject> {
public:
    ZVCoreObject() = default;
    virtual ~ZVCoreObject() = default;
    ZVCoreObject(const ZVCoreObject&) = delete;
    ZVCoreObject& operator=(const ZVCoreObject&) = delete;

    const std::string& entityName() const { return entityName_; }
    std::string guid() const;
    // The attribute's current value in this context; null when unset.
    const nlohmann::json& value(std::string_view key) const;
    // Changes the value in the context; the store gets it with the next save.
    core::Result<bool> setValue(const std::string& key, nlohmann::json value);
    // The context it lives in; null once that context is closed.
    std::shared_ptr<ObjectContext> context() const { return context_.lock(); }
    bool isDeleted() const { return state_ == State::deleting || state_ == State::removed; }

    template <class T>
    static FetchRequest fetchRequest() {
        return FetchRequest{T::entity, {}, true, std::nullopt};
    }

    template <class T>
    static core::Result<std::shared_ptr<T>> insertIntoContext(ObjectContext& context,
                                                              const nlohmann::json& properties) {
        auto made = context.insert(T::entity, properties);
        if (!made) return core::Error{made.error()};
        return typed<T>(made.value());
    }

    // Every object of T's entity in the order given; `searchHandler` may adjust the request first.
    template <class T>
    static core::Result<std::vector<std::shared_ptr<T>>> readUsing(
        ObjectContext& context, std::vector<SortDescriptor> sortDescriptors,
        const std::function<void(FetchRequest&)>& searchHandler = {}) {
        FetchRequest request = fetchRequest<T>();
        request.sortDescriptors = std::move(sortDescriptors);
        if (searchHandler) searchHandler(request);
        auto found = context.execute(request);
        if (!found) return core::Error{found.error()};
        std::vector<std::shared_ptr<T>> objects;
        objects.reserve(found.value().size());
        for (const auto& object : found.value()) objects.push_back(typed<T>(object));
        return objects;
    }

    // The object with that guid, or null when there is none.
    template <class T>
    static core::Result<std::shared_ptr<T>> readByGuid(const std::string& guid, ObjectContext& context) {
        FetchRequest request = fetchRequest<T>();
        request.match = AttributeMatch{"guid", guid};
        auto found = context.execute(request);
        if (!found) return core::Error{found.error()};
        if (found.value().empty()) return std::shared_ptr<T>();
        return typed<T>(found.value().front());
    }

protected:
    // For the typed accessors of entity classes, whose kinds are right by construction: a failure
    // here (a wrong kind, a write after deletion or after the context closed) is a programming error.
    void mustSet(const std::string& key, nlohmann::json value);

private:
    friend class ObjectContext;
    enum class State { inserted, stored, deleting, removed };

    template <class T>
    static std::shared_ptr<T> typed(const std::shared_ptr<ZVCoreObject>& object) {
        auto cast = std::dynamic_pointer_cast<T>(object);
        if (!cast) core::fatal("the model made " + object->entityName() + " with a class that is not " + T::entity);
        return cast;
    }

    std::string entityName_;
    std::weak_ptr<ObjectContext> context_;
    State state_ = State::removed;
    std::int64_t key_ = 0;
    std::int64_t order_ = 0;  // insertion order: ties of a sort keep it
    nlohmann::json values_ = nlohmann::json::object();
    std::optional<nlohmann::json> storedValues_;  // the values as stored, while changed and unsaved
};

}  // namespace pellix::support
