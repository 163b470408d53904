#pragma once

namespace pellix::ui {

// Whether anything shown has changed since the host last drew: layers and views raise it on every
// change, drawables when they present (from any thread), and the host takes it before drawing.
// Running animations change what is shown without any call, so they say until when they run.
class Redraw {
public:
    static void setNeeded();
    static bool isNeeded();
    // Answers whether a redraw was needed and lowers the flag.
    static bool take();

    // An animation shows changes until this clock time.
    static void animateUntil(double clockTime);
    static bool isAnimating(double clockTime);
};

}  // namespace pellix::ui
