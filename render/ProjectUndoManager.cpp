/*
 * Keeps a history of whole pictures on the platform undo manager and leaves the restoring to a
 * delegate. Registering a step stores a closure with its name and state; undoing or redoing runs
 * that closure, which passes the state to the delegate. The delegate registers the opposite step
 * while the undo or redo is still running, and once the platform manager announces the end, the
 * delegate is asked to refresh its interface.
 */
#include "render/ProjectUndoManager.hpp"

#include "platform/core/Console.hpp"
#include "platform/core/Uuid.hpp"

namespace pellix {

img::ImagePtr ProjectUndoState::media() const {
    const auto* picture = value<img::ImagePtr>("media");
    return picture ? *picture : nullptr;
}

std::string ProjectUndoState::actionTitle() const {
    const auto* title = value<std::string>("actionTitle");
    return title ? *title : std::string();
}

ProjectUndoManager::ProjectUndoManager() {
    // The notification centre is shared, so the sender is compared to leave out other undo
    // managers. The delegate is looked up at each notification, so it may be set or cleared after
    // construction.
    const auto changed = [this](const core::Notification& note) {
        if (note.sender == &actionUndoManager && delegate) delegate->updateUIState(*this);
    };
    auto& center = core::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(core::undoManagerDidUndoChangeNotification, changed));
    observers_.push_back(center.addObserver(core::undoManagerDidRedoChangeNotification, changed));
}

// The stored steps and the observer callbacks both capture a plain `this`, so both are dropped
// here while the object is still whole.
ProjectUndoManager::~ProjectUndoManager() {
    clearUndoRedo();
    observers_.clear();
    core::log("dealloc ProjectUndoManager");
}

std::string ProjectUndoManager::actionName(const std::string& toolName) { return core::makeUuidString() + ":" + toolName; }

// Searching from the end skips the UUID: "id:Crop" gives "Crop", and "id:" gives an empty title.
std::string ProjectUndoManager::parsedActionTitle(const std::string& action) {
    const auto colon = action.rfind(':');
    return colon == std::string::npos ? action : action.substr(colon + 1);
}

ProjectUndoStatePtr ProjectUndoManager::stateOf(const std::string& action, const img::ImagePtr& picture) {
    auto state = support::ZVObject::initWithInfo<ProjectUndoState>({{"media", picture}});
    state->setActionTitle(parsedActionTitle(action));
    return state;
}

void ProjectUndoManager::registerUndoAction(const std::string& action, const img::ImagePtr& picture) {
    registerUndoAction(action, stateOf(action, picture));
}

void ProjectUndoManager::registerRedoAction(const std::string& action, const img::ImagePtr& picture) {
    registerRedoAction(action, stateOf(action, picture));
}

void ProjectUndoManager::registerUndoAction(const std::string& action, const support::ZVObjectPtr& state) {
    // The closure shares ownership of the state, so its picture lives as long as the step stays in
    // the history.
    actionUndoManager.registerUndo([this, action, state] { undoChanges(action, state); });
    actionUndoManager.setActionName(action);
}

void ProjectUndoManager::registerRedoAction(const std::string& action, const support::ZVObjectPtr& state) {
    // This also calls `registerUndo`: the platform manager files a step registered during an undo
    // as a redo.
    actionUndoManager.registerUndo([this, action, state] { redoChanges(action, state); });
    actionUndoManager.setActionName(action);
}

void ProjectUndoManager::undoChanges(const std::string&, const support::ZVObjectPtr& state) {
    // The name comes from the manager, not from the argument. A state of another type reaches the
    // delegate as null.
    if (delegate)
        delegate->projectUndoManagerUndoAction(*this, actionUndoManager.undoActionName(),
                                               std::dynamic_pointer_cast<ProjectUndoState>(state));
}

void ProjectUndoManager::redoChanges(const std::string&, const support::ZVObjectPtr& state) {
    if (delegate)
        delegate->projectUndoManagerRedoAction(*this, actionUndoManager.redoActionName(),
                                               std::dynamic_pointer_cast<ProjectUndoState>(state));
}

}  // namespace pellix
