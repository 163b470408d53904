#pragma once
#include <string>

#include "platform/core/UndoManager.hpp"
#include "platform/support/ZVObject.hpp"

namespace pellix {

// What the canvas's stroke undo and the editor's project undo share over the platform's undo
// manager: steps are keyed records registered under an action name.
class UndoManagerProtocol {
public:
    virtual ~UndoManagerProtocol() = default;

    virtual core::UndoManager& manager() = 0;
    virtual void undo() = 0;
    virtual bool canUndo() const = 0;
    virtual void redo() = 0;
    virtual bool canRedo() const = 0;
    virtual void clearUndoRedo() = 0;
    virtual void registerUndoAction(const std::string& action, const support::ZVObjectPtr& state) = 0;
    virtual void registerRedoAction(const std::string& action, const support::ZVObjectPtr& state) = 0;
    // Run by the platform manager during an undo or a redo of a step registered here.
    virtual void undoChanges(const std::string& action, const support::ZVObjectPtr& state) = 0;
    virtual void redoChanges(const std::string& action, const support::ZVObjectPtr& state) = 0;
};

}  // namespace pellix
