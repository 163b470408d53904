#pragma once
#include <memory>

#include "platform/ui/ViewController.hpp"
#include "platform/ui/Window.hpp"

namespace pellix {

// The first of the application's windows that is the key window; none when none is.
std::shared_ptr<ui::Window> currentKeyWindow();
// The visible screen of the key window's root navigation stack; none when the root is not a
// navigation controller.
ui::ViewController* topVisibleViewController();

}  // namespace pellix
