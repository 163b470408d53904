#pragma once

namespace pellix::ui {

class Control;
class ViewController;
class Window;

// What the keyboard asks of the screen in front, beyond the text a field takes: Escape closes the
// front alert, sheet or screen as its cancel, close or back button does, or gives up a wait as
// the way-out button of the progress indicator over the screen does; undo and redo do what the
// screen's own buttons for them do.
enum class KeyCommand { escape, undo, redo };

// Sends the command to the screen in front in the window (the front presented screen, or else
// the root one): to the top screen of a navigation stack first, then to the screens holding it.
// True when one took it. Nothing is sent while the application ignores interaction, nor while
// the screen in front comes or goes.
bool sendKeyCommand(Window& window, KeyCommand command);

// What a click on the middle of the control would do, when such a click would reach it (it is in
// a window, enabled, and the hit test there finds it): its touch-up-inside actions. True when sent.
bool pressControl(Control& control);

// For a screen whose way out is one button (its close, cancel or back): Escape presses it, as
// pressControl does. False for the other commands and for no button.
bool pressForEscape(KeyCommand command, Control* wayOut);

}  // namespace pellix::ui
