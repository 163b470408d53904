#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/Label.hpp"

namespace pellix {

// The label beside a progress bar that shows a time: "mm:ss", or "hh:mm:ss" from an hour on.
class ZVTimeLabel : public ui::Label {
public:
    using ui::Label::Label;
    void updateTimeLabel(std::int32_t seconds);
    static std::string timeText(std::int32_t seconds);
};

}  // namespace pellix
