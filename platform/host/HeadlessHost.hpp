#pragma once
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/core/Result.hpp"
#include "platform/host/PointerInput.hpp"
#include "platform/image/Bitmap.hpp"
#include "platform/ui/DeviceProfile.hpp"
#include "platform/ui/KeyCommand.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/Window.hpp"

namespace pellix::host {

// Runs the interface without a display: the device profile, the key window, finger input in
// window points, time on the current clock (a manual clock in tests), and frames as pictures.
class HeadlessHost {
public:
    explicit HeadlessHost(const ui::DeviceProfile& profile = ui::DeviceProfile::phone());

    const ui::DeviceProfile& profile() const { return profile_; }
    // The application's key window (one is made when there is none).
    ui::Window& window();

    // Launches the application and makes it active.
    void launch();

    void tap(core::Point2D p);
    void drag(core::Point2D from, core::Point2D to, int steps = 8, double seconds = 0.2);
    // Two fingers about the centre, their distance scaled by `factor` in a few steps.
    void pinch(core::Point2D centre, double factor, int steps = 5);
    // The mouse wheel turned at a point (see PointerInput::wheel); a pinch it starts ends at once.
    void wheel(core::Point2D at, core::Point2D notches, bool turns = false);
    PointerInput& pointer() { return pointer_; }
    // Keyboard input: text typed, the keys that edit it (`extending` with Shift held), and the
    // keys of key commands.
    void type(std::string_view text) { ui::sendKeyboardText(*window_, text); }
    void press(ui::EditingKey key, bool extending = false) { ui::sendEditingKey(*window_, key, extending); }
    bool press(ui::KeyCommand command) { return ui::sendKeyCommand(*window_, command); }

    // Runs the main queue (and animations) for seconds of clock time.
    void advance(double seconds);

    // Lays out and draws the window, at the profile's scale unless another is given.
    img::Bitmap renderFrame(double scale = 0);
    core::Result<bool> writePNG(const std::filesystem::path& path, double scale = 0);

private:
    ui::DeviceProfile profile_;
    std::shared_ptr<ui::Window> window_;
    PointerInput pointer_;
};

}  // namespace pellix::host
