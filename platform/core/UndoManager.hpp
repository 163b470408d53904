#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pellix::core {

// Posted on the default centre, with the manager as sender, after an undo or a redo has run.
inline constexpr const char* undoManagerDidUndoChangeNotification = "NSUndoManagerDidUndoChangeNotification";
inline constexpr const char* undoManagerDidRedoChangeNotification = "NSUndoManagerDidRedoChangeNotification";

// Two stacks of steps, each a closure and an action name. A step registered while undoing goes to
// the redo stack, one registered while redoing to the undo stack; any other registration clears
// the redo stack. One registration is one step. Beyond `levelsOfUndo` steps (0: no limit) the
// oldest step of that stack is dropped. Main thread only.
class UndoManager {
public:
    using Step = std::function<void()>;

    explicit UndoManager(std::size_t levelsOfUndo = 0) : levels_(levelsOfUndo) {}
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    std::size_t levelsOfUndo() const { return levels_; }
    void setLevelsOfUndo(std::size_t levels);

    void registerUndo(Step step);
    // Names the step registered last (on the redo stack while undoing).
    void setActionName(const std::string& name);

    bool canUndo() const { return !undoStack_.empty(); }
    bool canRedo() const { return !redoStack_.empty(); }
    // The name of the step an undo would run, or of the one running while undoing; empty when none.
    std::string undoActionName() const;
    std::string redoActionName() const;
    // The names of every step a redo could run, the next one first.
    std::vector<std::string> redoActionNames() const;
    bool isUndoing() const { return running_ == Running::undo; }
    bool isRedoing() const { return running_ == Running::redo; }

    // Runs the top step and posts the change notification after it; nothing with no step, or
    // while an undo or redo is already running.
    void undo();
    void redo();
    void removeAllActions();

    std::size_t undoCount() const { return undoStack_.size(); }
    std::size_t redoCount() const { return redoStack_.size(); }

private:
    struct Entry {
        Step step;
        std::string name;
    };
    enum class Running { none, undo, redo };
    void run(std::deque<Entry>& from, Running kind, const char* notification);
    void push(std::deque<Entry>& stack, Entry entry);
    std::deque<Entry>& recordingStack() { return running_ == Running::undo ? redoStack_ : undoStack_; }

    std::size_t levels_;
    std::deque<Entry> undoStack_, redoStack_;  // newest at the back
    Running running_ = Running::none;
    std::optional<std::string> runningName_;
};

}  // namespace pellix::core
