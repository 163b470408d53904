/*
 * Turns a count of whole seconds into clock text and shows it on the label.
 */
#include "app/ZVTimeLabel.hpp"

#include <cstdio>

namespace pellix {

std::string ZVTimeLabel::timeText(std::int32_t seconds) {
    // 3725 leaves 125 here, so 2 minutes and 5 seconds: "01:02:05".
    const long rest = seconds % 3600;
    const long minutes = rest / 60;
    const long secs = rest - 60 * minutes;
    char text[32];
    if (seconds < 3600) std::snprintf(text, sizeof text, "%02ld:%02ld", minutes, secs);
    else std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", long(seconds / 3600), minutes, secs);
    return text;
}

void ZVTimeLabel::updateTimeLabel(std::int32_t seconds) { setText(timeText(seconds)); }

}  // namespace pellix
