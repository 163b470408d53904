/*
 * Keeps undo and redo steps on two stacks, newest at the back, and runs them one at a time. A step
 * leaves its stack before it runs, and whatever it registers meanwhile goes to the stack
 * recordingStack picks. Observers are told through the default notification center once the step
 * has finished.
 */
#include "platform/core/UndoManager.hpp"

#include "platform/core/NotificationCenter.hpp"

namespace pellix::core {

void UndoManager::setLevelsOfUndo(std::size_t levels) {
    levels_ = levels;
    // Zero levels means no limit, so nothing is trimmed.
    if (levels_ == 0) return;
    while (undoStack_.size() > levels_) undoStack_.pop_front();
    while (redoStack_.size() > levels_) redoStack_.pop_front();
}

void UndoManager::push(std::deque<Entry>& stack, Entry entry) {
    stack.push_back(std::move(entry));
    if (levels_ != 0 && stack.size() > levels_) stack.pop_front();
}

void UndoManager::registerUndo(Step step) {
    // A new change makes the redo steps obsolete, but one registered by a running step must leave
    // the rest of them in place.
    if (running_ == Running::none) redoStack_.clear();
    push(recordingStack(), {std::move(step), {}});
}

// Names the newest entry, so call it after registerUndo; on an empty stack it does nothing.
void UndoManager::setActionName(const std::string& name) {
    auto& stack = recordingStack();
    if (!stack.empty()) stack.back().name = name;
}

std::string UndoManager::undoActionName() const {
    // The running entry is already off the stack, whose back would name an earlier action.
    if (running_ == Running::undo) return runningName_.value_or("");
    return undoStack_.empty() ? std::string() : undoStack_.back().name;
}

std::string UndoManager::redoActionName() const {
    if (running_ == Running::redo) return runningName_.value_or("");
    return redoStack_.empty() ? std::string() : redoStack_.back().name;
}

// Newest first, the order in which redo would run them.
std::vector<std::string> UndoManager::redoActionNames() const {
    std::vector<std::string> names;
    for (auto it = redoStack_.rbegin(); it != redoStack_.rend(); ++it) names.push_back(it->name);
    return names;
}

void UndoManager::undo() { run(undoStack_, Running::undo, undoManagerDidUndoChangeNotification); }

void UndoManager::redo() { run(redoStack_, Running::redo, undoManagerDidRedoChangeNotification); }

void UndoManager::run(std::deque<Entry>& from, Running kind, const char* notification) {
    // An undo or redo called from within a step is ignored.
    if (running_ != Running::none || from.empty()) return;
    // Moved out first, as the step may change or clear the stacks while it runs.
    Entry entry = std::move(from.back());
    from.pop_back();
    {
        // Back to idle even when the step throws, so the manager stays usable.
        struct BackToIdle {
            UndoManager& manager;
            ~BackToIdle() {
                manager.running_ = Running::none;
                manager.runningName_.reset();
            }
        } backToIdle{*this};
        running_ = kind;
        runningName_ = entry.name;
        if (entry.step) entry.step();
    }
    // Posted after the block, so observers find the manager idle and may undo again; a step that
    // throws skips it.
    NotificationCenter::defaultCenter().post(notification, this);
}

void UndoManager::removeAllActions() {
    undoStack_.clear();
    redoStack_.clear();
}

}  // namespace pellix::core
