#pragma once
#include <memory>

#include "platform/ui/Button.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ViewController.hpp"

namespace pellix::host::test {

// The screen both hosts show in tests, on the phone profile: a title in Quicksand, a gradient, a
// rounded card with a shadow, a generated picture, and a button that counts its taps in a label.
struct TestScreen {
    static constexpr core::Rect2D titleFrame{{20, 60}, {350, 44}};
    static constexpr core::Rect2D gradientFrame{{20, 120}, {350, 100}};
    static constexpr core::Rect2D cardFrame{{40, 260}, {140, 140}};
    static constexpr core::Rect2D pictureFrame{{210, 260}, {140, 140}};
    static constexpr core::Rect2D buttonFrame{{95, 460}, {200, 56}};
    static constexpr core::Rect2D counterFrame{{20, 540}, {350, 30}};

    TestScreen();
    void tapped();

    std::shared_ptr<ui::ViewController> controller;
    std::shared_ptr<ui::Label> title, counter;
    std::shared_ptr<ui::Button> button;
    int taps = 0;
};

// A picture of four quadrants (red, green, blue, yellow from the top left, clockwise), 140 points
// a side at three pixels per point.
img::ImagePtr quadrantPicture();

}  // namespace pellix::host::test
