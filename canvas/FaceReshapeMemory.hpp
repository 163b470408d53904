#pragma once
#include <array>
#include <cstddef>
#include <vector>

namespace pellix {

// One slider change of a face-reshape tool: feature `state` of face `face` had the value `slider`.
struct FaceReshapeEntry {
    int state = 0;
    float slider = 0;
    int face = 0;
    bool operator==(const FaceReshapeEntry&) const = default;
};

// The canvas's memory of face-reshape slider values, per face and per feature, with its own undo
// and redo lists that follow the stroke undo's steps. The newest change (`last`) is not in the
// undo list until the next change begins. Each list holds at most `capacity` entries: a push onto
// a full list drops its oldest entry that a newer entry of the same feature and face hides, so
// every feature keeps its value; only when no entry is hidden does the oldest go.
class FaceReshapeMemory {
public:
    static constexpr std::size_t capacity = 500;

    const FaceReshapeEntry& last() const { return last_; }
    void setLast(const FaceReshapeEntry& entry) { last_ = entry; }
    std::size_t undoCount() const { return undo_.size(); }
    std::size_t redoCount() const { return redo_.size(); }

    // Empty lists and a zero last change on the face.
    void reset(int face);
    // A change begins: the redo list empties and the last change joins the undo list.
    void beginChange();
    // The newest value of the feature of the face in the undo list, or 0.
    float storedSliderValue(int state, int face) const;
    // Undo: the last change goes to the redo list and the newest undo entry becomes the last
    // change. False, with nothing changed, when the undo list is empty.
    bool stepBack();
    // Redo: the last change goes back to the undo list and the newest redo entry becomes the last
    // change. False, with nothing changed, when the redo list is empty.
    bool stepForward();
    // The stored values of features 0 to 3 of the face, counting the last change as stored.
    std::array<float, 4> sliderListOf(int face) const;

private:
    static void push(std::vector<FaceReshapeEntry>& list, const FaceReshapeEntry& entry);

    std::vector<FaceReshapeEntry> undo_, redo_;  // oldest first
    FaceReshapeEntry last_;
};

}  // namespace pellix
