#include "app/TutorialCard.hpp"

#include <algorithm>

#include "foundation/DeviceWrapper.hpp"
#include "foundation/ImageHelpers.hpp"
#include "foundation/ZVRColor.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {

TutorialCardFonts TutorialCardFonts::forDevice() {
    if (DeviceWrapper::isIpad()) return {"000000", 22, 16};
    const core::Size2D screen = ui::Screen::main().bounds().size;
    if (std::max(screen.width, screen.height) == 568) return {"383838", 16, 12};
    return {"383838", 18, 14};
}

void TutorialCard::buildCard(ui::View& card, ui::View& content) {
    content.setBackgroundColor(ui::Color::white());
    content.layer().setCornerRadius(10);
    content.layer().setMasksToBounds(true);
    // The shadow falls from the card around its clipped content.
    card.layer().setShadowColor(ui::Color::black());
    card.layer().setShadowOpacity(0.05);
    card.layer().setShadowRadius(4);
    card.layer().setShadowOffset({0, 2});
    imgViewBackground = std::make_shared<ui::ImageView>();
    imgViewBackground->setContentMode(ui::ContentMode::scaleAspectFill);
    imgViewBackground->layer().setMasksToBounds(true);  // filled, it would spill over the texts
    blurBackground = std::make_shared<ui::VisualEffectView>(ui::BlurStyle::light);
    // The poster fills the picture's place as the clip does once it plays, so that the clip's first
    // frame takes over without a jump; fitted, it left the enlarged copy behind it (title and all)
    // showing at its sides.
    imgThumbnail = std::make_shared<ui::ImageView>();
    imgThumbnail->setContentMode(ui::ContentMode::scaleAspectFill);
    imgThumbnail->layer().setMasksToBounds(true);
    playerView = std::make_shared<PlayerView>();
    playerView->setHidden(true);
    const TutorialCardFonts fonts = TutorialCardFonts::forDevice();
    txtHeader = std::make_shared<ui::Label>();
    txtHeader->setFont(ui::Font::systemFont(fonts.header, ui::FontWeight::medium));
    txtHeader->setTextColor(ZVRColor::colorWithHexaValue(fonts.headerColour, 1.0));
    txtDesc = std::make_shared<ui::Label>();
    txtDesc->setFont(ui::Font::systemFont(fonts.description));
    txtDesc->setTextColor(ZVRColor::colorWithHexaValue("606060", 1.0));
    txtDesc->setNumberOfLines(0);
    activityProgress = std::make_shared<ui::ActivityIndicatorView>(core::Rect2D{{0, 0}, {100, 100}});
    activityProgress->color = ui::Color::white().withAlpha(0.5);
    activityProgress->setHidden(true);
    downloadFailure = std::make_shared<ui::Control>();
    downloadFailure->setBackgroundColor(ui::Color::black().withAlpha(0.75));
    downloadFailure->setHidden(true);
    lblDownloadFailure = std::make_shared<ui::Label>();
    lblDownloadFailure->setFont(ui::Font::systemFont(15));
    lblDownloadFailure->setTextColor(ui::Color::white());
    lblDownloadFailure->setTextAlignment(ui::TextAlignment::center);
    lblDownloadFailure->setNumberOfLines(0);
    lblDownloadFailure->setLineBreakMode(ui::LineBreakMode::wordWrap);
    lblDownloadFailure->setUserInteractionEnabled(false);
    downloadFailure->addSubview(lblDownloadFailure);
    downloadFailure->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) {
        auto retry = std::move(retry_);
        hideDownloadFailure();
        retryShowing_.tapped();
        if (retry) retry();
    });
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{imgViewBackground, blurBackground, imgThumbnail, playerView,
                                                                   activityProgress, downloadFailure, txtHeader, txtDesc})
        content.addSubview(view);
}

void TutorialCard::layoutCard(ui::View& card, core::Size2D size) {
    card.layer().setShadowPath(ui::ShadowPath{{{0, 0}, size}, 10});  // the card's outline: no need to find it each frame
    const double textHeight = std::min(96.0, size.height * 0.3);
    const core::Rect2D media{{0, 0}, {size.width, size.height - textHeight}};
    for (ui::View* v : {static_cast<ui::View*>(imgViewBackground.get()), static_cast<ui::View*>(blurBackground.get()),
                        static_cast<ui::View*>(imgThumbnail.get()), static_cast<ui::View*>(playerView.get())})
        v->setFrame(media);
    activityProgress->setCenter({media.midX(), media.midY()});
    downloadFailure->setFrame(media);
    lblDownloadFailure->setFrame({{20, 16}, {media.width() - 40, media.height() - 32}});
    txtHeader->setFrame({{16, media.maxY() + 10}, {size.width - 32, 26}});
    txtDesc->setFrame({{16, media.maxY() + 38}, {size.width - 32, textHeight - 44}});
}

void TutorialCard::showTutorial(const std::shared_ptr<VQTutorialInfo>& info) {
    hideActivityIndicator();
    hideDownloadFailure();
    playerView->setHidden(true);
    thumbnailLoad_.cancelCurrentLoad();
    imgThumbnail->setImage(info->imgThumbnail);
    imgViewBackground->setImage(info->imgBackgroundThumbnail);
    if (!info->imgThumbnail && info->urlThumbnailPath) loadThumbnail(info);
    txtHeader->setText(info->strHeader);
    txtDesc->setText(info->strDesc);
}

void TutorialCard::loadThumbnail(const std::shared_ptr<VQTutorialInfo>& info) {
    // A load still on its way when the card shows another record or goes is cancelled, and then
    // never answers: the card is there when it does. Shown on the card only, the picture is read
    // no larger than the screen, whatever size the server's is.
    thumbnailLoad_.setImage(*info->urlThumbnailPath, screenLongestSidePixels(), nullptr, {.retryFailed = true}, nullptr,
                            [this, info](const net::ImageDownloadResult& result) {
                                if (!result.image) return;
                                // The same location shows behind the blur too.
                                info->imgThumbnail = info->imgBackgroundThumbnail = result.image;
                                imgThumbnail->setImage(result.image);
                                imgViewBackground->setImage(result.image);
                            });
}

void TutorialCard::resumeShownClip() {
    if (!playerView->isHidden()) playerView->play();
}

void TutorialCard::playMovie(const std::weak_ptr<ViewControllerProtocol>& owner, const std::filesystem::path& url,
                             std::function<void()> retry, std::function<void(MovieStart)> started) {
    // The card is part of its owner: while the owner lives, so do the card's views.
    core::DispatchQueue::main().async([this, owner, url, retry = std::move(retry), started = std::move(started)] {
        if (!owner.lock()) return;
        playerView->viewCtrlDelegate = owner;
        playerView->videoGravity = ui::ContentsGravity::resizeAspectFill;
        const auto created = playerView->createPlayerWithURL(url, true);
        std::error_code ec;
        const MovieStart start = created                           ? MovieStart::plays
                                 : std::filesystem::exists(url, ec) ? MovieStart::unplayable
                                                                    : MovieStart::missing;
        if (start == MovieStart::plays) {
            playerView->play();
            playerView->setHidden(false);
        } else if (start == MovieStart::unplayable) {
            // What came is no movie: for the person looking, a download that went wrong.
            showDownloadFailure({net::DownloadFailureKind::damaged, created.error()}, retry);
        }
        if (started) started(start);
    });
}

void TutorialCard::showActivityIndicator() {
    activityProgress->setHidden(false);
    activityProgress->startAnimating();
}

void TutorialCard::hideActivityIndicator() {
    activityProgress->stopAnimating();
    activityProgress->setHidden(true);
}

void TutorialCard::showDownloadFailure(const net::DownloadFailure& failure, std::function<void()> retry) {
    // Held back for a tap's spinner, the failure goes unshown when the card goes first, and
    // `retryShowing_` with it.
    retryShowing_.showFailure([this, why = std::string(net::sentenceFor(failure.kind)), retry = std::move(retry)] {
        hideActivityIndicator();
        retry_ = retry;
        lblDownloadFailure->setText("This video could not be downloaded.\n" + why + "\n\nTap to try again.");
        downloadFailure->setHidden(false);
    });
}

void TutorialCard::hideDownloadFailure() {
    retry_ = nullptr;
    retryShowing_.cancel();
    downloadFailure->setHidden(true);
}

}  // namespace pellix
