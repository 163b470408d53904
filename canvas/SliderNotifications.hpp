#pragma once

namespace pellix {

// Posted on the default centre by the editor's slider when it starts and stops moving; the canvas
// takes a snapshot at the start and registers an undo step at the end.
inline constexpr const char* kMenuBarSliderDidBeginSliding = "kMenuBarSliderDidBeginSliding";
inline constexpr const char* kMenuBarSliderDidEndSliding = "kMenuBarSliderDidEndSliding";

}  // namespace pellix
