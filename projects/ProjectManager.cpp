/*
 * Keeps the list of projects in step with the object store and the picture files in Documents. The
 * constructor settles leftover files, then looks for pictures without a row; `allProjets` fills
 * the list on demand, and the calls that create, find or remove by index go through it first.
 * Pictures found whole come back later through `recordStrays`, which adds their rows and list
 * entries. The list owns the projects, while the active project, the listener and the delegate are
 * held weakly, so each use has to lock them and accept null.
 */
#include "projects/ProjectManager.hpp"

#include <algorithm>
#include <chrono>

#include "platform/core/ApplicationNotifications.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Paths.hpp"
#include "platform/support/StoredDate.hpp"
#include "platform/support/ZVKeyedContext.hpp"
#include "platform/ui/Application.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/PictureFileWriter.hpp"
#include "projects/ProjectStore.hpp"
#include "projects/ProjectType.hpp"
#include "projects/StorageSpace.hpp"
#include "projects/StrayPictures.hpp"

namespace pellix {

namespace {
// Carries the verb so that callers only append the rest: 1 gives "1 project was", while 0 and 3
// give "0 projects were" and "3 projects were".
std::string projectCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " project was" : " projects were");
}

std::string damagedStoreNotice(const support::StoreCondition::Damage& damage) {
    const auto rows = damage.recovered.find(ProjectDTO::entity);
    const std::size_t copied = rows == damage.recovered.end() ? 0 : rows->second.copied;
    // A missing entry for the entity is tested first, so `rows` is not read at the end of the map.
    // With 3 copied and 1 unreadable the notice says "3 projects were recovered; some could not be
    // read."; with nothing copied, the first branch below speaks of an empty store whatever `lost`
    // is.
    const bool lost = rows == damage.recovered.end() || rows->second.unreadable > 0;
    std::string notice = "The store of your projects was damaged. ";
    if (copied == 0) notice += "No project could be read from it, and a new, empty store was started. ";
    else if (lost) notice += projectCount(copied) + " recovered; some could not be read. ";
    else notice += "All " + projectCount(copied) + " recovered. ";
    return notice + "The damaged store was kept as \"" + damage.damagedCopy.string() +
           "\"; the pictures of all its projects stay until you remove it.";
}

// A stored project as the list holds it: a makeup project or a plain one, by its row's type.
std::shared_ptr<Project> listedProject(const std::shared_ptr<ProjectDTO>& row) {
    // The row's type value decides, not the row's class, because the read hands every row over as
    // a `ProjectDTO`.
    if (row->projectType() == ProjectTypeMakeup) return std::make_shared<MakeupProject>(row);
    return std::make_shared<Project>(row);
}

// None when the row has no date: such a project comes after the dated ones.
std::optional<support::Date> creationDate(const Project& project) {
    return project.dto() ? support::dateFromStored(project.dto()->value("creationDate")) : std::nullopt;
}

// The makeup result is unpacked and its pointer wrapped again as one to the base class, so both
// kinds reach the caller as the same result type.
core::Result<std::shared_ptr<Project>> newProject(std::uint64_t type) {
    if (type != ProjectTypeMakeup) return Project::create();
    auto makeup = MakeupProject::create();
    if (!makeup) return core::Error{makeup.error()};
    return std::shared_ptr<Project>(makeup.value());
}
}  // namespace

// Built on the first call, which therefore also runs the clean-up in the constructor and may open
// the store.
ProjectManager& ProjectManager::shared() {
    static ProjectManager manager;
    return manager;
}

ProjectManager::ProjectManager() {
    // A set of pictures an ended run left half in place is settled before its files could be taken
    // for stale ones.
    settleLeftPictureSets(core::Paths::documents());
    PictureFileWriter::shared().removeStalePartials(core::Paths::documents());
    ThumbnailMaker::removeStalePartials(core::Paths::documents());
    settlePictures();
    auto& center = core::NotificationCenter::defaultCenter();
    // The process may end right after: the sets of pictures still on their way land or go first,
    // so that none leaves its temporary files behind.
    observers_.push_back(center.addObserver(ui::applicationWillTerminateNotification, [](const core::Notification&) {
        PictureFileWriter::shared().flushSets();
    }));
    observers_.push_back(
        center.addObserver(core::applicationDidEnterBackgroundNotification, [this](const core::Notification&) {
            // Nobody waits on a notification, so a failure is said where a person can see it.
            if (auto saved = appEnteredBackground(); !saved)
                core::log(core::LogLevel::warning, "ProjectManager:: background save failed: " + saved.error());
        }));
    observers_.push_back(center.addObserver(core::applicationDidReceiveMemoryWarningNotification,
                                            [this](const core::Notification&) { receivedMemoryWarning(); }));
    // An ending app waits for no more than the thumbnail in hand, and for no check of pictures.
    observers_.push_back(center.addObserver(ui::applicationWillTerminateNotification, [this](const core::Notification&) {
        strays_.stop();
        thumbnails_.stop();
    }));
}

core::Result<std::shared_ptr<support::ObjectContext>> ProjectManager::getContext() { return projectStoreContext(); }

void ProjectManager::settlePictures() {
    auto context = getContext();
    // A context that is already settled ends the call here, so calling this before each read of
    // the list costs little. When the store cannot be opened nothing is remembered, and the next
    // call tries again.
    if (!context || context.value() == settledStore_.lock()) return;
    // Remembered before the checks below, so a store skipped for being read-only or damaged counts
    // as settled and is not looked at again. The count and any running check belong to the store
    // before it and are dropped.
    settledStore_ = context.value();
    recoveredFromPictures_ = 0;
    strays_.stop();
    if (context.value()->isReadOnly() || storeNotice()) return;
    // While a damaged store lies kept aside, every picture may be one of its projects: the user
    // decides, by removing the damaged copy, what becomes of them.
    if (!support::ZVKeyedContext::damagedCopiesForKey(kCoreDataModelsKey).empty()) return;
    // Another window of the app may be making a project right now: its pictures land before its row.
    const auto settled = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10);
    // `settled` lies ten minutes back: at 12:00 it is 11:50, so pictures written at 11:55 may
    // still be waiting for their row.
    auto found = settleStrayPictures(*context.value(), core::Paths::documents(), settled);
    if (!found) {
        core::log(core::LogLevel::warning, "ProjectManager:: the project pictures were left as they are: " +
                                               found.error());
        return;
    }
    if (found.value().empty()) return;
    core::log("ProjectManager:: " + std::to_string(found.value().size()) +
              " set(s) of pictures without a record are being checked");
    // The callback holds the store weakly: a check under way does not keep a closed store alive,
    // and `recordStrays` can tell whether the store is still the one that was checked.
    strays_.check(std::move(found).value(),
                  [this, store = settledStore_](std::vector<StrayProject> whole) { recordStrays(store, whole); });
}

void ProjectManager::recordStrays(const std::weak_ptr<support::ObjectContext>& store,
                                  const std::vector<StrayProject>& whole) {
    const auto context = store.lock();
    // The store was closed meanwhile: a later start checks its pictures again.
    if (!context || context != settledStore_.lock()) return;
    auto recorded = recordStrayProjects(*context, whole);
    if (!recorded) {
        core::log(core::LogLevel::warning, "ProjectManager:: the project pictures were left as they are: " +
                                               recorded.error());
        return;
    }
    if (recorded.value().empty()) return;
    core::log("ProjectManager:: " + projectCount(recorded.value().size()) + " recorded again from their pictures");
    recoveredFromPictures_ = recorded.value().size();
    ProjectList recovered;
    // An empty list stands for one not read yet. `allProjets` then reads the new rows along with
    // the old ones and asks for their thumbnails itself; its call to `settlePictures` returns at
    // once, since this store is the settled one.
    if (projects_.empty()) {
        // A list not read yet is read now, with them.
        if (!allProjets()) return;
        // Matched by the row objects themselves, not by their contents, to pick the recovered
        // projects out of the full list for the listener.
        for (const auto& project : projects_)
            if (std::find(recorded.value().begin(), recorded.value().end(), project->dto()) != recorded.value().end())
                recovered.push_back(project);
    } else {
        // Each project goes before the first listed one that is older: with dates 9, 7 and 4 in
        // the list, a 5 lands between 7 and 4. An empty optional compares less than any date, so
        // undated projects count as oldest, and a recovered one without a date goes to the end.
        for (const auto& row : recorded.value()) {
            const auto project = listedProject(row);
            const auto created = creationDate(*project);
            // Newest first, as the store lists them.
            projects_.insert(std::find_if(projects_.begin(), projects_.end(),
                                          [&](const auto& listed) { return creationDate(*listed) < created; }),
                             project);
            recovered.push_back(project);
        }
        // Only the recovered projects are passed, as the others were handed over when the list was
        // read.
        makeThumbnails(recovered);
    }
    if (auto listener = listener_.lock()) listener->projectsRecovered(recovered);
}

// Asks for the context first, so that the store has been opened, or has failed to, before its
// condition is looked up. No condition means there is nothing to tell; one without damage is
// reported as a folder that may not be written.
std::optional<std::string> ProjectManager::storeNotice() {
    auto context = getContext();
    if (!context)
        return "Your projects cannot be shown, and a new project cannot be kept: the store that holds them could "
               "not be opened (" + context.error() + ").";
    const auto condition = support::ZVKeyedContext::sharedInstance().conditionForKey(kCoreDataModelsKey);
    if (!condition) return std::nullopt;
    if (condition->damage) return damagedStoreNotice(*condition->damage);
    return "Your projects can be opened, but changes cannot be saved: the folder that holds them (" +
           context.value()->storeFile().parent_path().string() + ") may not be written.";
}

// The store's own notice wins over the count of recovered projects. That count stays until
// `settlePictures` meets another store and sets it back to 0.
std::optional<std::string> ProjectManager::startNotice() const {
    if (auto notice = storeNotice()) return notice;
    if (recoveredFromPictures_ == 0) return std::nullopt;
    return projectCount(recoveredFromPictures_) + " found without a record in the store of your projects and " +
           (recoveredFromPictures_ == 1 ? "was" : "were") + " recovered from the pictures in " +
           core::Paths::documents().string() + ".";
}

bool ProjectManager::spaceAvailableToSaveProject() {
    return minimumFreeSpaceToSave(StorageSpace::freeBytes(core::Paths::documents()));
}

core::Result<ProjectManager::ProjectList> ProjectManager::allProjets() {
    // Emptiness is the only sign of an unread list, so a store without projects is queried again
    // on each call. A failed read also leaves the list empty and is tried again next time.
    if (!projects_.empty()) return projects_;
    settlePictures();
    auto context = getContext();
    if (!context) return core::Error{context.error()};
    // The `false` asks for descending dates, which the insertions elsewhere rely on. Subentities
    // have to be included, or the rows stored as `MakeupDTO` would be left out.
    auto rows = support::ZVCoreObject::readUsing<ProjectDTO>(
        *context.value(), {{"creationDate", false}},
        [](support::FetchRequest& request) { request.includesSubentities = true; });
    if (!rows) return core::Error{rows.error()};
    for (const auto& row : rows.value()) projects_.push_back(listedProject(row));
    makeThumbnails(projects_);
    return projects_;
}

void ProjectManager::makeThumbnails(const ProjectList& projects) {
    std::vector<ThumbnailMaker::Wanted> thumbnails;
    thumbnails.reserve(projects.size());
    for (const auto& project : projects)
        thumbnails.push_back({project->thumbImagePath(), project->thumbnailSourcePath(), project->originalImagePath()});
    thumbnails_.make(std::move(thumbnails));
}

// An index out of range is a success holding null, while an error means the list could not be
// read; callers have to check both. The sign is tested before the cast to an unsigned type.
core::Result<std::shared_ptr<Project>> ProjectManager::projectAtIndex(long long index) {
    auto listed = allProjets();
    if (!listed) return core::Error{listed.error()};
    if (index < 0 || static_cast<std::size_t>(index) >= projects_.size()) return std::shared_ptr<Project>();
    return projects_[static_cast<std::size_t>(index)];
}

// Reads the list, then refuses a read-only store, and only then makes the project, so a refusal
// leaves neither a project nor a list entry behind. When the list cannot be read, the wording for
// the user is preferred over the raw error.
core::Result<std::shared_ptr<Project>> ProjectManager::createProjectForType(std::uint64_t type) {
    // A list never read would otherwise hold only the new project for the rest of the run.
    if (auto listed = allProjets(); !listed) return core::Error{storeNotice().value_or(listed.error())};
    if (auto context = getContext(); context && context.value()->isReadOnly())
        return core::Error{"a new project cannot be saved: the store " + context.value()->storeFile().string() +
                           " may not be written"};
    auto made = newProject(type);
    if (!made) return made;
    const auto project = made.value();
    project->setProjectType(type);
    // The front is the place of the newest project. The list also has to own it, since
    // `editProject` keeps only a weak pointer.
    projects_.insert(projects_.begin(), project);
    editProject(project);
    return project;
}

core::Result<std::shared_ptr<Project>> ProjectManager::createNewProject(const std::any&, std::uint64_t type) {
    return createProjectForType(type);
}

// The index is not checked here: both callers make sure it is within the list. An error from
// `remove` returns before the erase, so the project stays listed and the listener hears nothing.
core::Result<bool> ProjectManager::removeProject(std::size_t index) {
    const auto project = projects_[index];
    // Done before the pictures go, so that the thumbnail maker drops its request for a project
    // that is about to disappear.
    thumbnails_.forget(project->thumbImagePath());
    if (auto removed = project->remove(); !removed) return removed;
    projects_.erase(projects_.begin() + static_cast<std::ptrdiff_t>(index));
    if (auto listener = listener_.lock()) listener->projectDeleted();
    return true;
}

core::Result<bool> ProjectManager::removeProjectAtIndex(long long index) {
    auto listed = allProjets();
    if (!listed) return core::Error{listed.error()};
    if (index < 0 || static_cast<std::size_t>(index) >= projects_.size()) return false;
    return removeProject(static_cast<std::size_t>(index));
}

core::Result<bool> ProjectManager::removeActiveProject() {
    const auto active = activeProject();
    const auto it = std::find(projects_.begin(), projects_.end(), active);
    // Without an active project the search above looks for null, so both the pointer and the
    // position are tested. The list is not read from the store here; an active project that is not
    // in it gives false.
    if (!active || it == projects_.end()) return false;
    return removeProject(static_cast<std::size_t>(it - projects_.begin()));
}

core::Result<bool> ProjectManager::saveActiveProject() {
    const auto active = activeProject();
    return active ? active->save() : core::Result<bool>(false);
}

// An empty string and no value differ: collage and photo edit projects have a blank name, while
// unknown types and a missing active project have none.
std::optional<std::string> ProjectManager::getActiveProjectDisplayName() const {
    const auto active = activeProject();
    if (!active) return std::nullopt;
    switch (active->projectType()) {
        case ProjectTypePomwick:
            return "---";
        case ProjectTypeCollage:
        case ProjectTypePhotoEdit:
            return "";
        case ProjectTypeMakeup:
            return "Sorvane";
        default:
            return std::nullopt;
    }
}

std::string ProjectManager::getProjectIcon(std::uint64_t type) {
    switch (type) {
        case ProjectTypePomwick:
            return "ALL_project_Pomwick";
        case ProjectTypeCollage:
            return "ALL_project_collage";
        case ProjectTypePhotoEdit:
            return "ALL_project_photoedit";
        // Makeup projects end up here too, so they have no icon name.
        default:
            return "";
    }
}

img::ImagePtr ProjectManager::getSavableContent(Project& project) {
    auto* makeup = dynamic_cast<MakeupProject*>(&project);
    switch (project.projectType()) {
        case ProjectTypePomwick:
        case ProjectTypeMakeup: {
            // Only makeup projects have an edited picture; a plain project has nothing to export.
            if (!makeup) return nullptr;
            // The pointer is taken before the cache is cleared, so the caller still gets the
            // picture. A second call finds whatever the project's getter then supplies, not the
            // pointer cleared here.
            auto picture = makeup->editedImage();
            makeup->setEditedImage(nullptr);
            return picture;
        }
        case ProjectTypeCollage:
        case ProjectTypePhotoEdit: {
            auto picture = project.projectImage();
            project.setProjectImage(nullptr);
            return picture;
        }
        default:
            return nullptr;
    }
}

core::Result<bool> ProjectManager::appEnteredBackground() {
    // The order matters: the delegate writes its pictures before the active project is saved, and
    // the store is written last, so an error in an earlier step returns before the store is saved.
    // A missing delegate or active project just skips its step.
    if (auto delegate = backgroundSaveDelegate_.lock())
        if (auto saved = delegate->beforeBackgroundSave(); !saved) return saved;
    if (auto active = activeProject())
        if (auto saved = active->save(); !saved) return saved;
    auto context = getContext();
    if (!context) return core::Error{context.error()};
    return saveProjectStore(*context.value());
}

void ProjectManager::receivedMemoryWarning() {
    for (const auto& project : projects_) project->receivedMemoryWarning();
}

}  // namespace pellix
