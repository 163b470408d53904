// The editing screen's save, share and back buttons and its saves before the background.
#include "app/EditorRouteInfo.hpp"
#include "app/MakeupEditingViewController.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/core/Paths.hpp"
#include "platform/media/PhotoLibrary.hpp"
#include "platform/ui/AlertController.hpp"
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

// A tool with changes not yet applied or cancelled holds save, share and back back.
bool MakeupEditingViewController::pendingChangesBlockExport() {
    return menuBar->activeTool() != Tool::None && canvasView->hasChanges();
}

void MakeupEditingViewController::onSaveButtonPressed() {
    view().setUserInteractionEnabled(false);
    tagButton("edit-save");
    if (pendingChangesBlockExport()) {
        view().setUserInteractionEnabled(true);
        return;
    }
    exportManager->saveImage(exportedPicture(), self(), canvasView->canvas().bounds());
}

void MakeupEditingViewController::exportDidFinish() { view().setUserInteractionEnabled(true); }

// The desktop has no share services: the sheet offers to save a copy as a file in the pictures
// folder's "Shared" album, or to do nothing, and says which happened.
void MakeupEditingViewController::shareButtonPressed(ui::Button*) {
    tagButton("edit-share");
    if (pendingChangesBlockExport()) return;
    const img::ImagePtr picture = exportedPicture();
    const std::weak_ptr<MakeupEditingViewController> weak = self();
    core::DispatchQueue::main().async([weak, picture] {
        const auto screen = weak.lock();
        if (!screen) return;
        const std::string folder = (core::Paths::pictures() / "Shared").string();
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
                                  screen->alert("Saved a Copy", written->string());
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
    if (pendingChangesBlockExport()) return;
    const img::ImagePtr picture = exportedPicture();
    canvasView->compareImageRef = picture;
    if (routeBack(picture)) projectUndoManager().clearUndoRedo();
}

// The edited picture is written into the project before the screen leaves, and kept there: the
// project never depends on the route to keep the edit.
bool MakeupEditingViewController::routeBack(const img::ImagePtr& picture) {
    const auto project = activeMakeupProject();
    if (!project) {
        core::log("No Active Project");
        return false;
    }
    if (auto saved = project->setEditedImage(picture); !saved) {
        core::log(core::LogLevel::warning, "Pellix could not keep the edited picture: " + saved.error());
        alert("Could Not Save", saved.error());
        return false;
    }
    if (auto routed = BackRouter::routingViewController(*this, picture); !routed) {
        alert("Could Not Save", routed.error());
        return false;
    }
    return true;
}

void MakeupEditingViewController::beforeBackgroundSave() {
    const auto project = activeMakeupProject();
    if (!project) {
        core::log("BACKEDITSAVE: No Makeup Project to save !!!");
        return;
    }
    const img::ImagePtr picture = canvasView->compareImageRef;
    if (!picture) return;
    for (const auto& saved : {project->saveEditedImageOnMain(picture), project->saveThumbImageOnMain(picture),
                              project->saveProjectImageOnMain(picture)})
        if (!saved) core::log(core::LogLevel::warning, "Pellix could not save the project before the background: " + saved.error());
    core::log("BACKEDITSAVE: Project to save !!!");
}

void MakeupEditingViewController::appWillTerminateWithNotification(const core::Notification&) {
    projectUndoManager().clearUndoRedo();
    core::log("BACKEDITSAVE: appWillTerminate: MakeupEditingViewController");
}

}  // namespace pellix
