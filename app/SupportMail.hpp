#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/DeviceSpecification.hpp"
#include "platform/core/Result.hpp"
#include "platform/media/ContactUsContent.hpp"

namespace pellix {

namespace ui {
class View;
}

// What the three senders of the support mail share: the device specification's picture and the
// message around it.
class SupportMail {
public:
    static constexpr const char* attachmentFileName = "spec.jpg";

    // The specification card made, hosted hidden in the host view while it is drawn, removed
    // again and encoded as JPEG at full quality.
    static core::Result<std::vector<std::uint8_t>> attachmentData(ui::View& host,
                                                                  const DeviceSpecification& specification = DeviceSpecification::current());
    // To the support address, with the picture attached as "spec.jpg".
    static media::ContactUsContent content(std::string subject, std::string htmlBody, std::vector<std::uint8_t> jpeg);
};

}  // namespace pellix
