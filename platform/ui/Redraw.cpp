#include "platform/ui/Redraw.hpp"

#include <atomic>

namespace pellix::ui {
namespace {
std::atomic<bool> needed{true};
std::atomic<double> animatingUntil{0};
}  // namespace

void Redraw::setNeeded() { needed.store(true, std::memory_order_release); }
bool Redraw::isNeeded() { return needed.load(std::memory_order_acquire); }
bool Redraw::take() { return needed.exchange(false, std::memory_order_acq_rel); }

void Redraw::animateUntil(double clockTime) {
    double current = animatingUntil.load();
    while (clockTime > current && !animatingUntil.compare_exchange_weak(current, clockTime)) {
    }
    setNeeded();
}

bool Redraw::isAnimating(double clockTime) { return clockTime < animatingUntil.load(); }

}  // namespace pellix::ui
