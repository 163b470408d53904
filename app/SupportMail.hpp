#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/DeviceDetails.hpp"
#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"
#include "platform/media/ContactUsContent.hpp"
#include "platform/media/MailComposer.hpp"

namespace pellix {

namespace ui {
class View;
class ViewController;
}

// What the three senders of the support mail share: the device details's picture and the
// message around it.
class SupportMail {
public:
    static constexpr const char* attachmentFileName = "spec.jpg";

    // The details card made, hosted hidden in the host view while it is drawn and removed again.
    static img::ImagePtr detailsPicture(ui::View& host,
                                              const DeviceDetails& details = DeviceDetails::current());
    // That picture as JPEG at full quality.
    static core::Result<std::vector<std::uint8_t>> attachmentData(ui::View& host,
                                                                  const DeviceDetails& details = DeviceDetails::current());
    // To the support address, with the picture attached as "spec.jpg".
    static media::ContactUsContent content(std::string subject, std::string htmlBody, std::vector<std::uint8_t> jpeg);

    // Opens the message in the mail program for the user to write and send. Without one, or when it
    // fails, asks over the screen whether to save it in the outbox ("Cancel" or "Save") and, saved,
    // says where: nothing is written unless the user says so. `done` runs on the main queue once,
    // when the mail program took the message, the user has answered or the offer was closed
    // unanswered (or there was no screen to ask on); `shown` once before it, when the mail program
    // took the message or the offer is on the screen.
    static void openForUser(const std::shared_ptr<media::MailComposer>& composer,
                            const std::weak_ptr<ui::ViewController>& screen, std::function<void()> done = {},
                            std::function<void()> shown = {});

    // What the user is told once the message went somewhere other than the mail program: where
    // it was saved, or why it was not. Nothing when the mail program took it.
    struct Notice {
        std::string title, message;
    };
    static std::optional<Notice> deliveryNotice(const media::MailDelivery& delivery);
};

}  // namespace pellix
