#include "projects/Project.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/core/Files.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/Uuid.hpp"
#include "platform/image/PictureFitting.hpp"
#include "platform/support/StoredDate.hpp"
#include "platform/ui/Screen.hpp"
#include "projects/ProjectStore.hpp"
#include "projects/RectString.hpp"
#include "projects/StoredEntities.hpp"

namespace pellix {

namespace fs = std::filesystem;

namespace {
constexpr const char* kBackgroundWrite = "Project::saveImageInBackground";
constexpr const char* kMainWrite = "Project::saveImageInMain";

// Guids become file names only when they are the kind of name the app gives: letters, digits and
// dashes, so a doctored store cannot point a picture anywhere else.
bool namesAFile(const std::string& guid) {
    return !guid.empty() && std::all_of(guid.begin(), guid.end(),
                                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

// The rows other than `row` that name its project, as the context sees the store.
core::Result<std::vector<std::shared_ptr<ProjectDTO>>> otherRowsNamed(support::ObjectContext& context,
                                                                     const ProjectDTO& row) {
    auto named = support::ZVCoreObject::readUsing<ProjectDTO>(
        context, {}, [&](support::FetchRequest& request) { request.match = support::AttributeMatch{"guid", row.guid()}; });
    if (named) std::erase_if(named.value(), [&](const auto& other) { return other.get() == &row; });
    return named;
}

core::Size2D quarterOf(const img::ImagePtr& picture) {
    if (!picture) return {};
    const auto size = picture->size();
    return {size.width / 4, size.height / 4};
}
}  // namespace

core::Result<std::shared_ptr<ProjectDTO>> Project::insertRow(const char* entity) {
    auto context = projectStoreContext();
    if (!context) return core::Error{context.error()};
    auto row = context.value()->insert(
        entity,
        {{"guid", core::makeUuidString()}, {"creationDate", support::storedDate(std::chrono::system_clock::now())}});
    if (!row) return core::Error{row.error()};
    auto dto = std::dynamic_pointer_cast<ProjectDTO>(row.value());
    if (!dto) core::fatal(std::string(entity) + " rows are not project rows");
    // The row is stored together with the project's original picture, never before it: no save
    // of anything else may take it along while that picture is not on disk.
    context.value()->holdBackInsertion(dto);
    return dto;
}

core::Result<std::shared_ptr<Project>> Project::create() {
    auto row = insertRow(ProjectDTO::entity);
    if (!row) return core::Error{row.error()};
    return std::make_shared<Project>(row.value());
}

Project::Project(std::shared_ptr<ProjectDTO> dto) : dto_(std::move(dto)) {}

core::Result<std::shared_ptr<support::ObjectContext>> Project::getContext() const {
    if (dto_)
        if (auto context = dto_->context()) return context;
    return projectStoreContext();
}

std::uint64_t Project::projectType() const { return dto_ ? dto_->projectType() : 0; }

void Project::setProjectType(std::uint64_t type) {
    if (dto_) dto_->setProjectType(type);
}

core::Result<bool> Project::save() {
    auto context = getContext();
    if (!context) return core::Error{context.error()};
    return saveProjectStore(*context.value());
}

core::Result<bool> Project::saveWithLanding(const std::string& landing) {
    auto context = getContext();
    if (!context) return core::Error{context.error()};
    return saveProjectStoreWithLanding(*context.value(), landing);
}

core::Result<bool> Project::remove() {
    if (!dto_) return false;
    auto context = dto_->context();
    if (!context) return core::Error{"the project's store is closed"};
    // Earlier changes are stored first, so that a failure below takes back only this deletion.
    if (auto saved = saveProjectStore(*context); !saved) return saved;
    // A name stands for one project: while another row holds it (a row copied, or a project kept
    // again by two windows at once), the pictures stay for that row.
    const auto others = otherRowsNamed(*context, *dto_);
    if (!others) return core::Error{others.error()};
    const auto files = others.value().empty() ? picturePaths() : std::vector<fs::path>{};
    context->deleteObject(dto_);
    // The store remembers the deletion: pictures a cut-short removal leaves are then known to go,
    // and no others are ever taken for them.
    // A failure takes back this removal alone: a new project's row waiting for its original stays.
    auto removed = context->insert(RemovedProjectDTO::entity, {{"guid", dto_->guid()}});
    if (!removed) {
        context->rollback({dto_});
        return core::Error{removed.error()};
    }
    if (auto saved = saveProjectStore(*context); !saved) {
        context->rollback({dto_, removed.value()});
        return saved;
    }
    for (const auto& file : files) removeFileAtPath(file);
    dto_ = nullptr;
    return true;
}

bool Project::removeFileAtPath(const fs::path& path) {
    if (path.empty()) return false;
    auto removed = PictureFileWriter::shared().remove(path);
    if (!removed) {
        core::log("Project:: " + removed.error());
        return false;
    }
    return removed.value();
}

fs::path Project::getImagePath(const std::string& fileName) { return core::Paths::documents() / fileName; }

fs::path Project::picturePath(std::string_view kind) const {
    if (!dto_) return {};
    const std::string guid = dto_->guid();
    if (!namesAFile(guid)) return {};
    return getImagePath(guid + "_" + std::string(kind) + ".png");
}

std::vector<fs::path> Project::picturePaths() const {
    return {originalImagePath(), thumbImagePath(), projectImagePath()};
}

void Project::report(const WriteCompletion& done, const core::Result<bool>& written, const fs::path& path) {
    if (done)
        done(written);
    else if (!written)
        core::log(core::LogLevel::warning, "Project:: could not write " + path.string() + ": " + written.error());
}

void Project::saveImageInBackground(img::ImagePtr picture, core::Size2D size, const fs::path& path,
                                    WriteCompletion done) {
    PictureFileWriter::shared().writeInBackground(
        std::move(picture), size, path, kBackgroundWrite,
        [done = std::move(done), path](const core::Result<bool>& written) { report(done, written, path); });
}

core::Result<bool> Project::saveImageInMain(const img::ImagePtr& picture, core::Size2D size, const fs::path& path) {
    return PictureFileWriter::shared().writeNow(picture, size, path, kMainWrite);
}

img::ImagePtr Project::cachedOrLoaded(img::ImagePtr& cache, const fs::path& path, std::string_view what) {
    if (cache) return cache;
    if (path.empty()) {
        core::log("Project:: no " + std::string(what) + " picture: the project has no row with a usable guid");
        return nullptr;
    }
    // Read only as the regular file at its name: a FIFO there is never waited on, a link never
    // followed to a picture elsewhere.
    if (core::isThere(path)) {
        const auto own = core::openOwnFile(path, O_RDONLY);
        if (!own) {
            core::log("Project:: " + std::string(what) + " picture unavailable: " + own.error());
            return nullptr;
        }
        ::close(*own);
    }
    // No picture a project keeps is larger than a picked photo: one found larger in its file (put
    // there from outside) is read fitted to that, so that memory follows that size.
    auto loaded = img::loadFitting(path, img::kPickedPictureLongestSide);
    if (!loaded) {
        core::log("Project:: " + std::string(what) + " picture unavailable: " + loaded.error());
        return nullptr;
    }
    cache = loaded.value();
    return cache;
}

void Project::setOriginalImage(img::ImagePtr picture, WriteCompletion done) {
    originalImage_ = picture;
    const auto path = originalImagePath();
    std::weak_ptr<Project> weakSelf = weak_from_this();
    PictureFileWriter::shared().writeInBackground(
        std::move(picture), {}, path, kBackgroundWrite,
        [weakSelf, done = std::move(done), path](const core::Result<bool>& written) {
            core::Result<bool> outcome = written;
            // A new project's row reaches the store with its original picture, not before.
            if (written.ok() && written.value())
                if (auto self = weakSelf.lock(); self && self->dto_) {
                    if (auto context = self->dto_->context()) {
                        context->releaseInsertion(self->dto_);
                        // A store another program holds is waited for off the main thread, the
                        // row ahead of the steps saved after it.
                        if (auto taken = context->takeForWriting(); taken.ok() && !taken.value())
                            return PictureFileWriter::shared().saveRowInBackground(
                                [weakSelf](const std::string&) {
                                    const auto project = weakSelf.lock();
                                    return project ? project->save() : core::Result<bool>(false);
                                },
                                projectRowStore(context),
                                [done, path](const core::Result<bool>& saved) { report(done, saved, path); });
                    }
                    outcome = self->save();
                }
            report(done, outcome, path);
        });
}

void Project::setThumbImage(img::ImagePtr picture, WriteCompletion done) {
    thumbImage_ = picture;
    const auto size = quarterOf(picture);
    saveImageInBackground(std::move(picture), size, thumbImagePath(), std::move(done));
}

void Project::setProjectImage(img::ImagePtr picture, WriteCompletion done) {
    projectImage_ = picture;
    const auto size = picture ? projectImageStoredSize(*picture) : core::Size2D{};
    saveImageInBackground(std::move(picture), size, projectImagePath(), std::move(done));
}

core::Result<bool> Project::saveThumbImageOnMain(const img::ImagePtr& picture) {
    const auto thumbnail = thumbAndProjectPictures(picture).front();
    auto written = saveImageInMain(picture, thumbnail.size, thumbnail.path);
    if (written) thumbImage_ = picture;
    return written;
}

core::Result<bool> Project::saveProjectImageOnMain(const img::ImagePtr& picture) {
    const auto projectPicture = thumbAndProjectPictures(picture).back();
    auto written = saveImageInMain(picture, projectPicture.size, projectPicture.path);
    if (written) projectImage_ = picture;
    return written;
}

std::vector<PictureFileWriter::PictureFile> Project::thumbAndProjectPictures(const img::ImagePtr& picture) const {
    return {{picture, quarterOf(picture), thumbImagePath()},
            {picture, picture ? projectImageStoredSize(*picture) : core::Size2D{}, projectImagePath()}};
}

core::Result<img::ImagePtr> Project::takeNewRowIfDeletedElsewhere() {
    const auto context = dto_ ? dto_->context() : nullptr;
    if (!context) return img::ImagePtr();
    auto deleted = context->isDeletedElsewhere(*dto_);
    if (!deleted) return core::Error{deleted.error()};
    if (!deleted.value()) return img::ImagePtr();
    nlohmann::json values = nlohmann::json::object();
    for (const auto* table : context->model().chain(dto_->entityName()))
        for (const auto& attribute : table->attributes)
            if (!dto_->value(attribute.name).is_null()) values[attribute.name] = dto_->value(attribute.name);
    // A name stands for one project: a row another window kept again meanwhile becomes this
    // project's row, with this edit's values, and its pictures are there already.
    const auto others = otherRowsNamed(*context, *dto_);
    if (!others) return core::Error{others.error()};
    if (!others.value().empty()) {
        const auto& kept = others.value().front();
        for (const auto& [name, value] : values.items())
            if (auto set = kept->setValue(name, value); !set) return core::Error{set.error()};
        core::log("Project:: " + dto_->guid() + " was kept again in another window; its edit goes into that row");
        dto_ = kept;
        return img::ImagePtr();
    }
    if (!originalImage_)
        return core::Error{"this project was deleted in another window of Pellix, and its original picture with it"};
    // The same guid names the same files, so the lists and grids that show the project still find it.
    auto row = context->insert(dto_->entityName(), values);
    if (!row) return core::Error{row.error()};
    core::log("Project:: " + dto_->guid() + " was deleted in another window; its edit is kept in a new row");
    dto_ = std::static_pointer_cast<ProjectDTO>(row.value());
    return originalImage_;
}

void Project::giveBackNewRow(std::shared_ptr<ProjectDTO> previous) {
    if (auto context = dto_ ? dto_->context() : nullptr) context->deleteObject(dto_);
    dto_ = std::move(previous);
}

core::Result<bool> Project::savePicturesWithRow(const std::vector<PictureFileWriter::PictureFile>& pictures) {
    const auto context = getContext();
    if (!context) return core::Error{context.error()};
    auto saved = PictureFileWriter::shared().writeTogether(
        pictures, kMainWrite, [this](const std::string& landing) { return saveWithLanding(landing); },
        projectRowStore(context.value()));
    if (saved) keepWritten(pictures);
    return saved;
}

void Project::savePicturesWithRowInBackground(const std::vector<PictureFileWriter::PictureFile>& pictures,
                                              WriteCompletion done) {
    const std::weak_ptr<Project> weakSelf = weak_from_this();
    const auto context = getContext();
    PictureFileWriter::shared().writeTogetherInBackground(
        pictures, kBackgroundWrite,
        [weakSelf](const std::string& landing) -> core::Result<bool> {
            const auto self = weakSelf.lock();
            if (!self) return core::Error{"the project was closed before its pictures were written"};
            // A project deleted in another window is kept again only by the save on closing, which
            // also writes its original; a step's save must not leave pictures no row names.
            if (const auto context = self->dto_ ? self->dto_->context() : nullptr) {
                const auto deleted = context->isDeletedElsewhere(*self->dto_);
                if (!deleted) return core::Error{deleted.error()};
                if (deleted.value()) return core::Error{"the project was deleted in another window of Pellix"};
            }
            return self->saveWithLanding(landing);
        },
        context ? projectRowStore(context.value()) : nullptr,
        [weakSelf, pictures, done = std::move(done)](const core::Result<bool>& saved) {
            if (const auto self = weakSelf.lock(); self && saved.ok() && saved.value()) self->keepWritten(pictures);
            if (done) done(saved);
        });
}

// What was written is also what the project keeps (a picture read from its file before would
// otherwise stand for the new one).
void Project::keepWritten(const std::vector<PictureFileWriter::PictureFile>& pictures) {
    for (const auto& written : pictures) {
        if (written.path == thumbImagePath()) thumbImage_ = written.picture;
        if (written.path == projectImagePath()) projectImage_ = written.picture;
    }
}

core::Size2D Project::projectImageStoredSize(const img::Image&) const { return {}; }

void Project::setCanvasFrame(const core::Rect2D& frame) {
    if (dto_) dto_->setStrCanvasFrame(stringFromRect(frame));
}

core::Rect2D Project::getCanvasFrame() const {
    const auto text = dto_ ? dto_->strCanvasFrame() : std::nullopt;
    return text ? rectFromString(*text) : core::Rect2D{};
}

void Project::setPadding(double padding) {
    if (dto_) dto_->setFlPadding(padding);
}

double Project::getPadding() const { return dto_ ? dto_->flPadding() : 0.0; }

void Project::receivedMemoryWarning() {
    originalImage_.reset();
    thumbImage_.reset();
    projectImage_.reset();
}

core::Size2D Project::GetThumbSize() {
    const auto idiom = ui::Device::current().userInterfaceIdiom();
    const core::Size2D bounds = ui::Screen::main().bounds().size;
    const double columns = idiom == ui::UserInterfaceIdiom::pad ? 4 : 2;
    double scale = 3;
    if (idiom == ui::UserInterfaceIdiom::phone) scale = std::max(bounds.width, bounds.height) == 568 ? 2 : 3;
    const double side = (bounds.width - (columns + 1) * 10) / columns * scale;
    return {side, side};
}

}  // namespace pellix
