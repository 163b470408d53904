/*
 * Prepares the support mail and sees it through to the mail program or the outbox. The device
 * details are drawn as a picture, encoded as JPEG and placed in the message content, from which
 * the caller makes a composer. openForUser tries the mail program and falls back to an offer to
 * save when there is none or it fails. Both paths report through two callbacks, `shown` and then
 * `done`, and that order has to hold on every exit.
 */
#include "app/SupportMail.hpp"

#include <memory>

#include "app/BuildSettings.hpp"
#include "app/DeviceSpecifcationViewController.hpp"
#include "app/Notice.hpp"
#include "platform/ui/AlertController.hpp"

namespace pellix {

img::ImagePtr SupportMail::detailsPicture(ui::View& host, const DeviceDetails& details) {
    auto card = std::make_shared<DeviceSpecifcationViewController>(details);
    // The reference stays valid because `card` lives until the function returns. The view is
    // hidden right after it is added and removed before returning, so the host is left with no
    // extra subview.
    ui::View& cardView = card->view();
    host.addSubview(card->viewPtr());
    cardView.setHidden(true);
    img::ImagePtr picture = card->getDeviceSpecificationImage();
    cardView.removeFromSuperview();
    return picture;
}

core::Result<std::vector<std::uint8_t>> SupportMail::attachmentData(ui::View& host, const DeviceDetails& details) {
    const img::ImagePtr picture = detailsPicture(host, details);
    // A null picture becomes an error here, so callers have one result to check and a text they
    // can show the user.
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

namespace support_mail {

// Asks, over the screen, whether to save the message in the outbox since no mail program takes
// it; saved, it says where.
void offerToSave(const std::shared_ptr<media::MailComposer>& composer, const std::weak_ptr<ui::ViewController>& shownOn,
                 const std::function<void()>& done, const std::function<void()>& shown) {
    // With the screen gone there is nobody to ask, so nothing is saved. Both callbacks still run,
    // in their usual order, so that a caller waiting on them is released.
    const auto screen = shownOn.lock();
    if (!screen) {
        shown();
        return done();
    }
    auto offer = std::make_shared<ui::AlertController>(
        "Write to support",
        "No mail program could take a message to " + BuildSettings::supportAddress() +
            ". Save the message, with your device's details attached, in " + composer->route().outbox.string() +
            " to send it later?",
        ui::AlertControllerStyle::alert);
    offer->addAction({"Cancel", ui::AlertActionStyle::cancel, [done](const ui::AlertAction&) { done(); }});
    // The handler owns the composer, which keeps the message alive until the user answers. The
    // screen is held weakly: if it has gone by the time the message is saved, the notice is
    // skipped but `done` still runs.
    offer->addAction({"Save", ui::AlertActionStyle::defaultStyle, [composer, shownOn, done](const ui::AlertAction&) {
                          composer->presentOn(
                              [shownOn, done](const media::MailDelivery& delivery) {
                                  // Covers failure as well as success: a message that could not be
                                  // saved also gives a notice, with the reason. `done` waits for
                                  // this result, not for the tap on "Save".
                                  const auto notice = SupportMail::deliveryNotice(delivery);
                                  if (auto screen = shownOn.lock(); notice && screen)
                                      presentNotice(*screen, notice->title, notice->message);
                                  done();
                              },
                              media::MailDestination::outbox);
                      }});
    offer->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    // Closed without an answer (by a newer link, or with the screen under it), the offer is settled too.
    offer->closedUnanswered = done;
    screen->present(offer, true);
    shown();
    // A screen that already shows something takes no offer, and no answer will come.
    if (screen->presentedViewController() != offer) done();
}

}  // namespace support_mail

void SupportMail::openForUser(const std::shared_ptr<media::MailComposer>& composer,
                              const std::weak_ptr<ui::ViewController>& screen, std::function<void()> done,
                              std::function<void()> shown) {
    // Both callbacks default to empty functions, and calling an empty std::function throws. The
    // wrappers take that check on themselves, so the code below can call them without testing.
    const std::function<void()> settled = [done = std::move(done)] {
        if (done) done();
    };
    const std::function<void()> seen = [shown = std::move(shown)] {
        if (shown) shown();
    };
    if (!composer->hasMailProgram()) return support_mail::offerToSave(composer, screen, settled, seen);
    // The callback keeps the composer, since a failed delivery hands the same message to the
    // offer, which may present it again with the outbox as its destination.
    composer->presentOn(
        [composer, screen, settled, seen](const media::MailDelivery& delivery) {
            // Neither callback has run at this point; the offer takes over both, so they are not
            // called here as well.
            if (!delivery.delivered()) return support_mail::offerToSave(composer, screen, settled, seen);
            seen();
            settled();
        },
        media::MailDestination::mailProgram);
}

std::optional<SupportMail::Notice> SupportMail::deliveryNotice(const media::MailDelivery& delivery) {
    switch (delivery.way) {
        // Leaves the switch for the empty result below: the user already has the message open in
        // the mail program and needs no notice.
        case media::MailDelivery::Way::mailClient:
            break;
        case media::MailDelivery::Way::outbox:
            // `detail` depends on the way taken: here it says where the message was saved, while
            // in the failed case it is the reason and opens the sentence.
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
