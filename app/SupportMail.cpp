#include "app/SupportMail.hpp"

#include <memory>

#include "app/BuildSettings.hpp"
#include "app/DeviceSpecifcationViewController.hpp"

namespace pellix {

img::ImagePtr SupportMail::detailsPicture(ui::View& host, const DeviceDetails& details) {
    auto card = std::make_shared<DeviceSpecifcationViewController>(details);
    ui::View& cardView = card->view();
    host.addSubview(card->viewPtr());
    cardView.setHidden(true);
    img::ImagePtr picture = card->getDeviceSpecificationImage();
    cardView.removeFromSuperview();
    return picture;
}

core::Result<std::vector<std::uint8_t>> SupportMail::attachmentData(ui::View& host, const DeviceDetails& details) {
    const img::ImagePtr picture = detailsPicture(host, details);
    if (!picture) return core::Error{"the device details could not be drawn"};
    return picture->encodeJPEG(1.0);
}

media::ContactUsContent SupportMail::content(std::string subject, std::string htmlBody, std::vector<std::uint8_t> jpeg) {
    media::ContactUsContent content;
    content.recipients = {BuildSettings::supportAddress()};
    content.subject = std::move(subject);
    content.htmlBody = std::move(htmlBody);
    content.attachmentData = std::move(jpeg);
    content.mimeType = media::MailMimeType::jpegImage;
    content.fileName = attachmentFileName;
    return content;
}

std::optional<SupportMail::Notice> SupportMail::deliveryNotice(const media::MailDelivery& delivery) {
    switch (delivery.way) {
        case media::MailDelivery::Way::mailClient:
            break;
        case media::MailDelivery::Way::outbox:
            return Notice{"Message saved", "No mail program took the message, so it was saved as " + delivery.detail +
                                               ". Open it with your mail program, or send it to " +
                                               BuildSettings::supportAddress() + "."};
        case media::MailDelivery::Way::failed:
            return Notice{"The message could not be saved",
                          delivery.detail + ". Please send an email to " + BuildSettings::supportAddress()};
    }
    return std::nullopt;
}

}  // namespace pellix
