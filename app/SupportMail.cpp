#include "app/SupportMail.hpp"

#include <memory>

#include "app/BuildSettings.hpp"
#include "app/DeviceSpecifcationViewController.hpp"

namespace pellix {

core::Result<std::vector<std::uint8_t>> SupportMail::attachmentData(ui::View& host, const DeviceSpecification& specification) {
    auto card = std::make_shared<DeviceSpecifcationViewController>(specification);
    ui::View& cardView = card->view();
    host.addSubview(card->viewPtr());
    cardView.setHidden(true);
    const img::ImagePtr picture = card->getDeviceSpecificationImage();
    cardView.removeFromSuperview();
    if (!picture) return core::Error{"the device specification could not be drawn"};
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

}  // namespace pellix
