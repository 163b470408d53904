// The editing screen's save, share and back buttons and its saves before the background.
#include <utility>

#include "app/EditorRouteInfo.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "foundation/AlertManager.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
#include "platform/host/HostNotifications.hpp"
#include "platform/media/PhotoLibrary.hpp"
#include "platform/ui/AlertController.hpp"
#include "projects/PictureFileWriter.hpp"
#include "services/EventTracker.hpp"

namespace pellix {

namespace {
void tagButton(const std::string& button) {
    EventTracker::tagEvent("Clicked", {{"screen name", "edit"}, {"button name", button}});
}
}  // namespace

img::ImagePtr MakeupEditingViewController::exportedPicture() {
    return canvasView->compareImageRef ? canvasView->compareImageRef : canvasView->resultImage();
}

// A tool with changes not yet applied or cancelled.
bool MakeupEditingViewController::pendingChangesBlockExport() {
    return menuBar->activeTool() != Tool::None && canvasView->hasChanges();
}

// Save, share, back and closing the window keep what the screen shows: the open tool's pending
// changes are applied first, as its done button applies them (which always closes the tool).
void MakeupEditingViewController::applyPendingChanges() {
    if (pendingChangesBlockExport()) menuBar->btnDone(nullptr);
}

void MakeupEditingViewController::onSaveButtonPressed() {
    view().setUserInteractionEnabled(false);
    tagButton("edit-save");
    applyPendingChanges();
    exportManager->saveImage(exportedPicture(), self(), canvasView->canvas().bounds());
}

void MakeupEditingViewController::exportDidFinish() { view().setUserInteractionEnabled(true); }

// The desktop has no share services: the sheet offers to save a copy as a file in the pictures
// folder's "Shared" album, or to do nothing, and says which happened.
void MakeupEditingViewController::shareButtonPressed(ui::Button*) {
    tagButton("edit-share");
    applyPendingChanges();
    const img::ImagePtr picture = exportedPicture();
    const std::weak_ptr<MakeupEditingViewController> weak = self();
    core::DispatchQueue::main().async([weak, picture] {
        const auto screen = weak.lock();
        if (!screen) return;
        // Where the copy goes, said as the save says where it went.
        const std::string folder = AlertManager::placeText(core::Paths::pictures() / "Shared");
        auto sheet = std::make_shared<ui::AlertController>(
            "Share", "This desktop has no share services. Save a copy of the picture in " + folder + "?",
            ui::AlertControllerStyle::alert);
        sheet->addAction({"Cancel", ui::AlertActionStyle::cancel, [](const ui::AlertAction&) {
                              core::log(core::LogLevel::info, "Pellix shared nothing: the share sheet was cancelled");
                          }});
        sheet->addAction({"Save Copy", ui::AlertActionStyle::defaultStyle, [weak, picture](const ui::AlertAction&) {
                              const auto screen = weak.lock();
                              if (!screen) return;
                              auto written = picture ? media::PhotoLibrary::save(*picture, "Shared")
                                                     : core::Result<std::filesystem::path>(core::Error{"no picture"});
                              if (written) {
                                  screen->lastSharedFile = *written;
                                  core::log(core::LogLevel::info, "Pellix shared the picture as " + written->string());
                                  screen->alert("Saved a Copy", AlertManager::placeText(*written));
                              } else {
                                  core::log(core::LogLevel::warning, "Pellix could not share the picture: " + written.error());
                                  screen->alert("Could Not Save", written.error());
                              }
                          }});
        sheet->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
        screen->present(sheet, true);
    });
}

void MakeupEditingViewController::onBackButtonPressed() {
    tagButton("edit-back");
    applyPendingChanges();
    const img::ImagePtr picture = exportedPicture();
    canvasView->compareImageRef = picture;
    if (routeBack(picture)) projectUndoManager().clearUndoRedo();
}

// The edited picture is kept in the project (its pictures and its row, as one step) by the back
// router before the screen leaves: the project never depends on the route to keep the edit.
bool MakeupEditingViewController::routeBack(const img::ImagePtr& picture) {
    // A project of any kind goes back; the back router keeps its edit as the kind asks.
    if (!ProjectManager::shared().activeProject()) {
        core::log("No Active Project");
        return false;
    }
    if (auto routed = BackRouter::create()->routingViewController(*this, picture); !routed) {
        core::log(core::LogLevel::warning, "Pellix could not keep the edit: " + routed.error());
        alertNotSaved(routed.error());
        return false;
    }
    return true;
}

void MakeupEditingViewController::alertNotSaved(const std::string& why) {
    alert("Could Not Save", "The edit could not be kept: " + why + ". The project is as it was before." +
                                (closeRefusable_ ? " Close the window again to leave without this edit." : ""));
}

core::Result<bool> MakeupEditingViewController::beforeBackgroundSave() {
    const auto project = activeMakeupProject();
    if (!project) {
        core::log("BACKEDITSAVE: No Makeup Project to save !!!");
        return false;
    }
    const img::ImagePtr picture = canvasView->compareImageRef;
    if (!picture) return false;
    if (auto saved = project->saveEdit(picture); !saved) {
        core::log(core::LogLevel::warning, "Pellix could not save the project before the background: " + saved.error());
        alertNotSaved(saved.error());
        return saved;
    }
    core::log("BACKEDITSAVE: Project to save !!!");
    return true;
}

// Closing the window (or a SIGTERM, which the window host turns into a close) keeps the edit as
// back does: the open tool's changes applied, the project saved as before the background, and
// every picture on disk before the process may end.
void MakeupEditingViewController::windowWillClose(const core::Notification& notification) {
    const auto* request = notification.value<std::shared_ptr<host::WindowCloseRequest>>(host::windowCloseRequestKey);
    closeRefusable_ = request && *request && !closeRefused_;
    applyPendingChanges();
    if (!saveProject() && closeRefusable_) (*request)->refused = closeRefused_ = true;
    closeRefusable_ = false;
}

// The project with every picture on disk, as the background keeps it: what was applied, the open
// tool left as it is.
bool MakeupEditingViewController::saveProject() {
    auto saved = ProjectManager::shared().appEnteredBackground();
    if (!saved) core::log(core::LogLevel::warning, "Pellix could not save the project: " + saved.error());
    unsavedBecause_ = saved ? std::nullopt : std::optional<std::string>(saved.error());
    PictureFileWriter::shared().flush();
    return saved.ok();
}

void MakeupEditingViewController::keepAppliedStep() {
    const auto project = activeMakeupProject();
    if (!project || !canvasView->compareImageRef) return;
    if (keepingAppliedStep_) {
        appliedStepWaiting_ = true;
        return;
    }
    keepingAppliedStep_ = true;
    const std::weak_ptr<MakeupEditingViewController> weak = self();
    project->saveEditInBackground(canvasView->compareImageRef, [weak](const core::Result<bool>& saved) {
        if (const auto screen = weak.lock()) screen->appliedStepKept(saved);
        else if (!saved) core::log(core::LogLevel::warning, "Pellix could not save the project: " + saved.error());
    });
}

void MakeupEditingViewController::appliedStepKept(const core::Result<bool>& saved) {
    keepingAppliedStep_ = false;
    if (!saved) core::log(core::LogLevel::warning, "Pellix could not save the project: " + saved.error());
    // Said once while steps keep failing, in the menu's message line: the user goes on working.
    if (!saved && !std::exchange(stepNotSavedSaid_, true))
        menuBar->showMessage("The last step could not be saved: " + saved.error() +
                                 ". The next step or closing the window tries again.",
                             stepNotSavedNoticeSeconds);
    if (saved) stepNotSavedSaid_ = false;
    if (!std::exchange(appliedStepWaiting_, false)) return;
    keepAppliedStep();  // the picture of the last step applied meanwhile, which the canvas holds
}

void MakeupEditingViewController::appWillTerminateWithNotification(const core::Notification&) {
    projectUndoManager().clearUndoRedo();
    core::log("BACKEDITSAVE: appWillTerminate: MakeupEditingViewController");
}

}  // namespace pellix
