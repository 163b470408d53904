#include "app/VQTutorialColViewCell.hpp"

#include <algorithm>

#include "foundation/DeviceWrapper.hpp"
#include "foundation/ZVRColor.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/ui/Screen.hpp"

namespace pellix {

TutorialCardFonts TutorialCardFonts::forDevice() {
    if (DeviceWrapper::isIpad()) return {"000000", 22, 16};
    const core::Size2D screen = ui::Screen::main().bounds().size;
    if (std::max(screen.width, screen.height) == 568) return {"383838", 16, 12};
    return {"383838", 18, 14};
}

void styleAsTutorialCard(ui::View& card, ui::View& content) {
    content.layer().setCornerRadius(10);
    content.layer().setMasksToBounds(true);
    // The shadow falls from the card around its clipped content.
    card.layer().setShadowColor(ui::Color::black());
    card.layer().setShadowOpacity(0.05);
    card.layer().setShadowRadius(4);
    card.layer().setShadowOffset({0, 2});
}

VQTutorialColViewCell::VQTutorialColViewCell(core::Rect2D frame) : ui::CollectionViewCell(frame) {
    auto& content = contentView();
    content.setBackgroundColor(ui::Color::white());
    styleAsTutorialCard(*this, content);
    imgViewBackground = std::make_shared<ui::ImageView>();
    imgViewBackground->setContentMode(ui::ContentMode::scaleAspectFill);
    imgViewBackground->layer().setMasksToBounds(true);  // filled, it would spill over the texts
    blurBackground = std::make_shared<ui::VisualEffectView>(ui::BlurStyle::light);
    imgThumbnail = std::make_shared<ui::ImageView>();
    imgThumbnail->setContentMode(ui::ContentMode::scaleAspectFit);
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
    indicator_ = std::make_shared<ui::ActivityIndicatorView>(core::Rect2D{{0, 0}, {100, 100}});
    indicator_->color = ui::Color::white().withAlpha(0.5);
    indicator_->setTag(activityIndicatorTag);
    indicator_->setHidden(true);
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{imgViewBackground, blurBackground, imgThumbnail, playerView,
                                                                   indicator_, txtHeader, txtDesc})
        content.addSubview(view);
}

void VQTutorialColViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const core::Rect2D b{{0, 0}, bounds().size};  // the content view follows the cell, maybe not yet
    layer().setShadowPath(ui::ShadowPath{b, 10});    // the card's outline: no need to find it each frame
    const double textHeight = std::min(96.0, b.height() * 0.3);
    const core::Rect2D media{{0, 0}, {b.width(), b.height() - textHeight}};
    for (ui::View* v : {static_cast<ui::View*>(imgViewBackground.get()), static_cast<ui::View*>(blurBackground.get()),
                        static_cast<ui::View*>(imgThumbnail.get()), static_cast<ui::View*>(playerView.get())})
        v->setFrame(media);
    indicator_->setCenter({media.midX(), media.midY()});
    txtHeader->setFrame({{16, media.maxY() + 10}, {b.width() - 32, 26}});
    txtDesc->setFrame({{16, media.maxY() + 38}, {b.width() - 32, textHeight - 44}});
}

void VQTutorialColViewCell::show(const VQTutorialInfo& info) {
    hideActivityIndicator();
    playerView->setHidden(true);
    imgThumbnail->setImage(info.imgThumbnail);
    imgViewBackground->setImage(info.imgBackgroundThumbnail);
    txtHeader->setText(info.strHeader);
    txtDesc->setText(info.strDesc);
    setNeedsLayout();
}

void VQTutorialColViewCell::createPlayerWithURL(const std::filesystem::path& url) {
    auto self = std::static_pointer_cast<VQTutorialColViewCell>(shared_from_this());
    core::DispatchQueue::main().async([weak = std::weak_ptr(self), url] {
        auto cell = weak.lock();
        if (!cell) return;
        cell->playerView->viewCtrlDelegate = std::static_pointer_cast<ViewControllerProtocol>(cell);
        cell->playerView->videoGravity = ui::ContentsGravity::resizeAspectFill;
        if (!cell->playerView->createPlayerWithURL(url, true)) return;
        cell->playerView->play();
        cell->playerView->setHidden(false);
    });
}

void VQTutorialColViewCell::showActivityIndicator() {
    indicator_->setHidden(false);
    indicator_->startAnimating();
}

void VQTutorialColViewCell::hideActivityIndicator() {
    indicator_->stopAnimating();
    indicator_->setHidden(true);
}

void VQTutorialColViewCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    hideActivityIndicator();
    playerView->pause();
    playerView->setHidden(true);
}

}  // namespace pellix
