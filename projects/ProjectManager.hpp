#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.hpp"
#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"
#include "platform/support/ObjectContext.hpp"
#include "projects/Project.hpp"
#include "projects/StrayPictureCheck.hpp"
#include "projects/ThumbnailMaker.hpp"

namespace pellix {

// Told of projects created (by the router, once the original picture is set), deleted, and
// recovered from their pictures (once a start's check of them ends).
class ProjectStateChangeListener {
public:
    virtual ~ProjectStateChangeListener() = default;
    virtual void projectCreatedWithImage(const img::ImagePtr& picture) = 0;
    virtual void projectDeleted() = 0;
    // The projects are in the list by now, each where its date puts it.
    virtual void projectsRecovered(const std::vector<std::shared_ptr<Project>>& recovered) = 0;
};

// Asked to write the pictures it edits before the app goes to the background. A failure stops
// the background save: the store is not saved without those pictures.
class ProjectBackgroundSaveDelegate {
public:
    virtual ~ProjectBackgroundSaveDelegate() = default;
    virtual core::Result<bool> beforeBackgroundSave() = 0;
};

// The store of projects: the list newest first, read once from the object store; creation,
// removal, the project being edited, the save when the app goes to the background, and the
// free-space rule. Main thread only.
class ProjectManager {
public:
    using ProjectList = std::vector<std::shared_ptr<Project>>;

    // The one instance of the process.
    static ProjectManager& shared();
    // Observes the background, memory-warning and termination notifications while it lives.
    // Picture files left half-written by an earlier run are removed; pictures of deleted projects
    // go, and projects found only as pictures are checked off the main thread and then recorded
    // again (`settleStrayPictures`, `StrayPictureCheck`): they join the list and the listener is
    // told. Nothing of this is done while a damaged store lies kept aside. The same is done for a
    // store opened afresh later, before it is listed; a termination stops the check.
    ProjectManager();
    ProjectManager(const ProjectManager&) = delete;
    ProjectManager& operator=(const ProjectManager&) = delete;

    static core::Result<std::shared_ptr<support::ObjectContext>> getContext();
    // What the user should be told about the store: that a damaged store was moved aside and what
    // of it was recovered into a new one, that projects can be opened but changes cannot be
    // saved, or that the store cannot be opened at all, and where.
    static std::optional<std::string> storeNotice();
    // What to tell the user once as the projects are first shown: the store's notice, or else how
    // many projects the opening of the store recorded again from their pictures (none while they
    // are being checked).
    std::optional<std::string> startNotice() const;
    // `minimumFreeSpaceToSave` on the volume of the user's Documents folder.
    static bool spaceAvailableToSaveProject();

    ProjectList& projects() { return projects_; }
    void setProjects(ProjectList projects) { projects_ = std::move(projects); }
    // The list, read from the store (newest first by "creationDate") while it is empty. The
    // thumbnails its projects lack are then made off the main thread (`ThumbnailMaker`), until
    // the app terminates.
    core::Result<ProjectList> allProjets();
    // Null when the index is not in the list.
    core::Result<std::shared_ptr<Project>> projectAtIndex(long long index);
    // Puts the new project first and makes it active. Stored projects not yet listed are read
    // first, so they stay in the list. A store that may not be written refuses.
    core::Result<std::shared_ptr<Project>> createProjectForType(std::uint64_t type);
    // The same; the first argument is not used.
    core::Result<std::shared_ptr<Project>> createNewProject(const std::any& ignored, std::uint64_t type);
    // Removes the row, then the pictures, then the list entry, and tells the listener. false when
    // the index is not in the list; an error (and nothing removed) when the store cannot be written.
    core::Result<bool> removeProjectAtIndex(long long index);
    core::Result<bool> removeActiveProject();

    std::shared_ptr<Project> activeProject() const { return activeProject_.lock(); }
    void editProject(const std::shared_ptr<Project>& project) { activeProject_ = project; }
    void setActiveProject(const std::shared_ptr<Project>& project) { editProject(project); }
    core::Result<bool> saveActiveProject();
    // "---", "" or "Sorvane" by the active project's type; nothing for other types or no project.
    std::optional<std::string> getActiveProjectDisplayName() const;
    // The name of the type's icon picture; empty for none.
    static std::string getProjectIcon(std::uint64_t type);
    // The picture a project of its type exports, dropped from the project's cache (its file stays).
    img::ImagePtr getSavableContent(Project& project);

    std::shared_ptr<ProjectStateChangeListener> projectStateChangeListener() const { return listener_.lock(); }
    void setProjectStateChangeListener(const std::shared_ptr<ProjectStateChangeListener>& listener) {
        listener_ = listener;
    }
    std::shared_ptr<ProjectBackgroundSaveDelegate> backgroundSaveDelegate() const {
        return backgroundSaveDelegate_.lock();
    }
    void setBackgroundSaveDelegate(const std::shared_ptr<ProjectBackgroundSaveDelegate>& delegate) {
        backgroundSaveDelegate_ = delegate;
    }

    // The delegate's pictures, then the active project, then the whole store; nothing more once
    // the delegate's pictures could not be written.
    core::Result<bool> appEnteredBackground();
    // Every listed project drops its cached pictures.
    void receivedMemoryWarning();

private:
    core::Result<bool> removeProject(std::size_t index);
    // Only over a store that opened as it was and may be written, with no damaged store kept
    // aside: the pictures of a store that was moved aside as damaged belong to its kept copy.
    // Once for each store opened.
    void settlePictures();
    // The checked projects' rows, unless the store checked was closed meanwhile; they join the
    // list (when it was read) and the listener is told.
    void recordStrays(const std::weak_ptr<support::ObjectContext>& store, const std::vector<StrayProject>& whole);
    // The thumbnails those projects lack, made off the main thread.
    void makeThumbnails(const ProjectList& projects);

    ProjectList projects_;
    std::weak_ptr<Project> activeProject_;
    std::weak_ptr<ProjectStateChangeListener> listener_;
    std::weak_ptr<ProjectBackgroundSaveDelegate> backgroundSaveDelegate_;
    std::vector<std::shared_ptr<core::ObserverToken>> observers_;
    std::weak_ptr<support::ObjectContext> settledStore_;
    std::size_t recoveredFromPictures_ = 0;
    ThumbnailMaker thumbnails_;
    StrayPictureCheck strays_;
};

}  // namespace pellix
