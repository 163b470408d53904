/*
 * Shows one tool's tutorial in a card over the current screen and plays its movie. viewDidLoad
 * builds the card and looks up the record for `type`; viewDidAppear starts playback, which goes
 * straight to the player or through a download first. Downloads, retries and catalogue changes all
 * come back through playTutorial, which reads `tutorialInfo` afresh each time. Callbacks that may
 * arrive late check a weak pointer to the screen before they touch it.
 */
#include "app/SingleTutorialViewController.hpp"

#include <algorithm>

#include "app/VQTutorialManager.hpp"
#include "app/VQTutorialViewController.hpp"
#include "foundation/AppStoryboard.hpp"
#include "foundation/DeviceWrapper.hpp"
#include "foundation/Router.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/core/UserDefaults.hpp"

namespace pellix {

namespace single_tutorial {
constexpr double widest = 480;  // on a tablet the card stays a card, not a wall
// The close button: a dark disc with a white cross in the card's corner, over its picture, which
// reads on any picture and takes a finger (or the pointer) whole.
constexpr double closeSide = 44;
constexpr double closeInset = 8;
}

void SingleTutorialViewController::presentOnce(ui::ViewController& from, const std::string& toolName) {
    auto& defaults = core::UserDefaults::standard();
    // The tool's name is itself the defaults key, so each tool has its own flag, and a call that
    // finds it set does nothing.
    if (defaults.boolForKey(toolName)) return;
    defaults.setValue(toolName, true);
    auto found = AppStoryboard::screen(VQTutorialViewController::storyboardName,
                                       DeviceWrapper::isIpad() ? padIdentifier : identifier);
    if (!found) return alertMissingScreen(from, found.error());
    auto screen = std::dynamic_pointer_cast<SingleTutorialViewController>(*found);
    if (!screen) core::fatal("The tutorial storyboard does not make the single tutorial");
    // Set before presenting, because viewDidLoad looks up the tutorial by `type`; without it the
    // card would stay empty.
    screen->type = toolName;
    screen->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    from.present(screen, true);
}

// shared_from_this yields the view controller base, which does not convert to the protocol. The
// cast to this class makes the conversion possible, and the result still tracks the lifetime of
// the whole screen.
std::weak_ptr<ViewControllerProtocol> SingleTutorialViewController::owner() {
    return std::static_pointer_cast<SingleTutorialViewController>(shared_from_this());
}

void SingleTutorialViewController::viewDidLoad() {
    auto& root = view();
    root.setBackgroundColor(ui::Color::black().withAlpha(0.4));
    container = std::make_shared<ui::View>();
    // One view serves as both the card and its content, so the pieces that buildCard makes become
    // direct subviews of the container.
    buildCard(*container, *container);
    root.addSubview(container);
    btnClose = std::make_shared<ui::Button>(ui::ButtonType::custom,
                                            core::Rect2D{{0, 0}, {single_tutorial::closeSide, single_tutorial::closeSide}});
    btnClose->setTitle("\u00d7", ui::controlStateNormal);
    btnClose->titleLabel().setFont(ui::Font::systemFont(30));
    btnClose->setTitleColor(ui::Color::white(), ui::controlStateNormal);
    btnClose->setBackgroundColor(ui::Color::black().withAlpha(0.55));
    btnClose->layer().setCornerRadius(single_tutorial::closeSide / 2);
    btnClose->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) { btnClosePressed(); });
    // Added to the root after the container, so it lies over the card's picture. Its frame is
    // therefore set in the root's coordinates, not the card's.
    root.addSubview(btnClose);

    // Needs the views buildCard made, since showTutorial writes to them at once.
    showTutorialForType();
    const std::weak_ptr<SingleTutorialViewController> weak = std::static_pointer_cast<SingleTutorialViewController>(shared_from_this());
    catalogueChanged_ = core::NotificationCenter::defaultCenter().addObserver(
        tutorialInfoDidChangeNotification, [weak](const core::Notification&) {
            auto screen = weak.lock();
            if (!screen) return;
            // showTutorial hides the player without pausing it, so the old clip is paused first.
            // Playback is then started here because viewDidAppear will not run again for a new
            // record.
            screen->playerView->pause();
            screen->showTutorialForType();
            screen->playTutorial();
        });
}

// With no list, no `type` or no match, `tutorialInfo` becomes null and the card is given a blank
// record. The blank one is not stored, so playTutorial finds null and stops.
void SingleTutorialViewController::showTutorialForType() {
    const auto list = VQTutorialManager::sharedInstance().getTutorialInfo();
    const auto index = list && type ? tutorialIndexFor(*list, *type) : std::nullopt;
    tutorialInfo = index ? (*list)[*index] : nullptr;
    showTutorial(tutorialInfo ? tutorialInfo : std::make_shared<VQTutorialInfo>());
}

void SingleTutorialViewController::viewDidLayoutSubviews() {
    const core::Rect2D b = view().bounds();
    // Leaves 16 at each side up to the widest card, and the height follows at 375 / 320 of the
    // width. Bounds 375 wide give a card of 343 by about 402; bounds 768 wide give 480 by 562.5,
    // with the card from x = 144 to 624 and the close button at 624 - 8 - 44 = 572.
    const double width = std::min(b.width() - 32, single_tutorial::widest);
    const core::Size2D card{width, width * 375 / 320};
    container->setFrame({{b.midX() - card.width / 2, b.midY() - card.height / 2}, card});
    layoutCard(*container, card);
    const core::Rect2D placed = container->frame();
    btnClose->setFrame({{placed.maxX() - single_tutorial::closeInset - single_tutorial::closeSide,
                         placed.minY() + single_tutorial::closeInset},
                        {single_tutorial::closeSide, single_tutorial::closeSide}});
}

void SingleTutorialViewController::viewDidAppear(bool) { playTutorial(); }

void SingleTutorialViewController::playTutorial() {
    if (!tutorialInfo || !tutorialInfo->boolVideoContent) return;
    const auto movie = tutorialInfo->moviePath();
    if (!movie) return;
    // Without a downloader the path is tried even if no file is there; playMovie then reports it
    // as missing, and the spinner is simply hidden.
    if (tutorialInfo->movieExists() || !tutorialInfo->videoDownloader) return createPlayerWithURL(*movie);
    // Not on disk yet (or deleted since): fetched as the list's cards fetch theirs.
    hideDownloadFailure();
    showActivityIndicator();
    const std::weak_ptr<ViewControllerProtocol> weak = owner();
    tutorialInfo->videoDownloader->startDownload([this, weak, path = *movie](bool ok, const net::DownloadFailure& why) {
        // The lambda holds a bare `this`, so nothing of the screen may be used before this check.
        if (!weak.lock()) return;
        if (ok) return createPlayerWithURL(path);
        core::log(core::LogLevel::warning, "DownloadCheck: Download Failed: " + why.detail);
        showDownloadFailure(why, [this] { playTutorial(); });
    });
}

void SingleTutorialViewController::createPlayerWithURL(const std::filesystem::path& url) {
    showActivityIndicator();
    // A movie that cannot be played says so in place of the spinner, and is downloaded anew when tapped.
    playMovie(owner(), url, [this] { playTutorial(); }, [this](MovieStart start) {
        // For an unplayable movie the spinner is left to showDownloadFailure, which playMovie has
        // already called and which hides it when the message appears. Discarding the file is what
        // makes the retry download again instead of opening the same file.
        if (start != MovieStart::unplayable) hideActivityIndicator();
        else if (tutorialInfo) tutorialInfo->discardDownloadedMovie();
    });
}

void SingleTutorialViewController::btnClosePressed() { dismiss(true); }

bool SingleTutorialViewController::performKeyCommand(ui::KeyCommand command) {
    return ui::pressForEscape(command, btnClose.get());
}

}  // namespace pellix
