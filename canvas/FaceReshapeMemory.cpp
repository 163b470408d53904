/*
 * Keeps slider changes as two stacks with the last change between them: a step pushes the last
 * change onto one stack and pops its replacement from the other. Both lists grow through push
 * alone, which enforces the capacity.
 */
#include "canvas/FaceReshapeMemory.hpp"

#include <algorithm>

namespace pellix {

void FaceReshapeMemory::reset(int face) {
    undo_.clear();
    redo_.clear();
    last_ = {0, 0, face};
}

void FaceReshapeMemory::push(std::vector<FaceReshapeEntry>& list, const FaceReshapeEntry& entry) {
    if (list.size() >= capacity) {
        // The search runs oldest first, and an entry's index comes from its address in the vector.
        // With 500 entries, the oldest being state 2 of face 0, pushing another state 2 of face 0
        // erases that oldest one.
        const auto hidden = std::find_if(list.begin(), list.end(), [&](const FaceReshapeEntry& old) {
            const auto same = [&](const FaceReshapeEntry& e) { return e.state == old.state && e.face == old.face; };
            return std::any_of(list.begin() + (&old - list.data()) + 1, list.end(), same) || same(entry);
        });
        list.erase(hidden == list.end() ? list.begin() : hidden);
    }
    list.push_back(entry);
}

void FaceReshapeMemory::beginChange() {
    redo_.clear();
    push(undo_, last_);
}

float FaceReshapeMemory::storedSliderValue(int state, int face) const {
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
        if (it->state == state && it->face == face) return it->slider;
    return 0;
}

bool FaceReshapeMemory::stepBack() {
    if (undo_.empty()) return false;
    // Saved before the next line overwrites it, or redo would lose this value.
    push(redo_, last_);
    last_ = undo_.back();
    undo_.pop_back();
    return true;
}

bool FaceReshapeMemory::stepForward() {
    if (redo_.empty()) return false;
    push(undo_, last_);
    last_ = redo_.back();
    redo_.pop_back();
    return true;
}

std::array<float, 4> FaceReshapeMemory::sliderListOf(int face) const {
    std::array<float, 4> values{};
    for (int state = 0; state < 4; ++state)
        values[state] = last_.face == face && last_.state == state ? last_.slider : storedSliderValue(state, face);
    return values;
}

}  // namespace pellix
