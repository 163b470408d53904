/*
 * Keeps shader functions in a map by name and hands them out as shared pointers to const.
 * Registration wraps a kernel type or a vertex body in a Function, and lookup returns that same
 * object, so those who ask for a name share one instance.
 */
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/gpu/Rasterizer.hpp"

namespace pellix::gpu {

// A named shader function: either a vertex or a fragment stage.
class Function {
public:
    Function(std::string name, std::shared_ptr<const VertexFunction> vertex)
        : name_(std::move(name)), vertex_(std::move(vertex)) {}
    Function(std::string name, std::shared_ptr<const FragmentFunction> fragment)
        : name_(std::move(name)), fragment_(std::move(fragment)) {}

    const std::string& name() const { return name_; }
    const VertexFunction* vertex() const { return vertex_.get(); }
    const FragmentFunction* fragment() const { return fragment_.get(); }

private:
    // Each constructor sets one stage pointer and leaves the other null, so the accessor that
    // gives a non-null pointer tells the stage.
    std::string name_;
    std::shared_ptr<const VertexFunction> vertex_;
    std::shared_ptr<const FragmentFunction> fragment_;
};

using FunctionPtr = std::shared_ptr<const Function>;

// Functions found by their exact name; an unknown name yields none.
class ShaderLibrary {
public:
    template <class Kernel>
    void addFragment(const std::string& name) {
        // A name registered again replaces its entry, even across stages, since both kinds share
        // the map. A pointer handed out earlier keeps the old function alive.
        functions_[name] = std::make_shared<Function>(name, std::make_shared<FragmentFunctionOf<Kernel>>());
    }
    template <int Varyings>
    void addVertex(const std::string& name, typename VertexFunctionOf<Varyings>::Body body) {
        functions_[name] = std::make_shared<Function>(name, std::make_shared<VertexFunctionOf<Varyings>>(body));
    }
    void remove(const std::string& name) { functions_.erase(name); }

    FunctionPtr newFunctionWithName(const std::string& name) const {
        auto it = functions_.find(name);
        return it == functions_.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, FunctionPtr> functions_;
};

using ShaderLibraryPtr = std::shared_ptr<ShaderLibrary>;

}  // namespace pellix::gpu
