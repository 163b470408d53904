#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.hpp"
#include "platform/image/Image.hpp"
#include "render/UndoManagerProtocol.hpp"

namespace pellix {

class ProjectUndoManager;

// One step of the project history: the whole picture and a short title (the applied tool's name).
class ProjectUndoState : public support::ZVObject {
public:
    img::ImagePtr media() const;
    std::string actionTitle() const;
    void setActionTitle(const std::string& title) { updateValue(title, "actionTitle"); }

protected:
    std::vector<std::string> declaredProperties() const override { return {"media", "actionTitle"}; }
};

using ProjectUndoStatePtr = std::shared_ptr<ProjectUndoState>;

// Does the restoring: on an undo it registers the opposite step (`registerRedoAction` with the
// picture it is about to replace) under the given name and shows the state's picture; a redo the same
// with `registerUndoAction`.
class ProjectUndoManagerDelegate {
public:
    virtual ~ProjectUndoManagerDelegate() = default;
    virtual void projectUndoManagerUndoAction(ProjectUndoManager& manager, const std::string& action,
                                              const ProjectUndoStatePtr& state) = 0;
    virtual void projectUndoManagerRedoAction(ProjectUndoManager& manager, const std::string& action,
                                              const ProjectUndoStatePtr& state) = 0;
    // After every undo and redo, once the platform manager has finished it.
    virtual void updateUIState(UndoManagerProtocol& manager) {}
};

// The editor's undo across tools: each step holds the project's picture as it was before a tool
// was applied, 20 steps deep. It only keeps states and tells its delegate. Main thread only.
class ProjectUndoManager : public UndoManagerProtocol {
public:
    static constexpr std::size_t levels = 20;

    ProjectUndoManager();
    ~ProjectUndoManager() override;

    ProjectUndoManagerDelegate* delegate = nullptr;  // not owned; the owner clears it
    core::UndoManager actionUndoManager{levels};

    // The name of a step for the tool applied: a fresh UUID, a colon and the tool's name.
    static std::string actionName(const std::string& toolName);
    // The text after the last ":" of the name, or the whole name without one.
    static std::string parsedActionTitle(const std::string& action);
    // The state of a step: the picture, titled after the name. The editor may keep more with the
    // picture under keys of its own before registering the state.
    static ProjectUndoStatePtr stateOf(const std::string& action, const img::ImagePtr& picture);
    void registerUndoAction(const std::string& action, const img::ImagePtr& picture);
    void registerRedoAction(const std::string& action, const img::ImagePtr& picture);

    core::UndoManager& manager() override { return actionUndoManager; }
    bool canUndo() const override { return actionUndoManager.canUndo(); }
    bool canRedo() const override { return actionUndoManager.canRedo(); }
    void undo() override { actionUndoManager.undo(); }
    void redo() override { actionUndoManager.redo(); }
    void clearUndoRedo() override { actionUndoManager.removeAllActions(); }
    void registerUndoAction(const std::string& action, const support::ZVObjectPtr& state) override;
    void registerRedoAction(const std::string& action, const support::ZVObjectPtr& state) override;
    // Hand the state to the delegate under the name of the step being undone or redone.
    void undoChanges(const std::string& action, const support::ZVObjectPtr& state) override;
    void redoChanges(const std::string& action, const support::ZVObjectPtr& state) override;

private:
    std::vector<std::shared_ptr<core::ObserverToken>> observers_;
};

}  // namespace pellix
