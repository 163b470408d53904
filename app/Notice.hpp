#pragma once
#include <string>

namespace pellix {

namespace ui {
class ViewController;
}

// Tells the user what happened: an alert with the title, the message and "OK", over the screen.
void presentNotice(ui::ViewController& screen, const std::string& title, const std::string& message);

}  // namespace pellix
