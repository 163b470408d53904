#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"
#include "platform/support/ObjectContext.hpp"
#include "platform/support/ZVObject.hpp"
#include "projects/PictureFileWriter.hpp"
#include "projects/ProjectDTO.hpp"

namespace pellix {

// A project: its stored row and its original, thumbnail and project pictures, PNG files in the
// user's Documents folder named after the row's guid. Pictures load from their files on first
// use and are dropped on memory warnings. Used on the main thread; always held in a shared_ptr.
class Project : public support::ZVObject, public std::enable_shared_from_this<Project> {
public:
    using WriteCompletion = PictureFileWriter::Completion;

    // A new project over a new row (a new guid, created now). The row is stored together with the
    // project's original picture (`setOriginalImage`), never before it.
    static core::Result<std::shared_ptr<Project>> create();
    // A project over an existing row.
    explicit Project(std::shared_ptr<ProjectDTO> dto);

    const std::shared_ptr<ProjectDTO>& dto() const { return dto_; }
    void setDto(std::shared_ptr<ProjectDTO> dto) { dto_ = std::move(dto); }
    // The row's context, or the app's store when there is no row.
    core::Result<std::shared_ptr<support::ObjectContext>> getContext() const;

    std::uint64_t projectType() const;
    void setProjectType(std::uint64_t type);
    // Stores the context once every picture write asked for has landed.
    core::Result<bool> save();
    // Removes the row and then the picture files: a crash in between leaves stray files, never a
    // project without its pictures. Nothing is removed when the store cannot be written.
    core::Result<bool> remove();

    // true only when a file was there and is gone; a failure to remove is said on the console.
    static bool removeFileAtPath(const std::filesystem::path& path);
    static std::filesystem::path getImagePath(const std::string& fileName);
    void saveImageInBackground(img::ImagePtr picture, core::Size2D size, const std::filesystem::path& path,
                               WriteCompletion done = {});
    core::Result<bool> saveImageInMain(const img::ImagePtr& picture, core::Size2D size,
                                       const std::filesystem::path& path);

    // Empty when the project has no row or its guid cannot name a file.
    std::filesystem::path originalImagePath() const { return picturePath("original"); }
    std::filesystem::path thumbImagePath() const { return picturePath("thumb"); }
    std::filesystem::path projectImagePath() const { return picturePath("project"); }
    // What a missing thumbnail shows when it reads (else the original): the project picture.
    virtual std::filesystem::path thumbnailSourcePath() const { return projectImagePath(); }

    // The cached picture, or the one read from its file, never larger than a picked photo (a file
    // that states more is read fitted to that); null (said on the console) when the file is missing
    // or unreadable, and tried again on the next call.
    img::ImagePtr originalImage() { return cachedOrLoaded(originalImage_, originalImagePath(), "original"); }
    img::ImagePtr thumbImage() { return cachedOrLoaded(thumbImage_, thumbImagePath(), "thumbnail"); }
    img::ImagePtr projectImage() { return cachedOrLoaded(projectImage_, projectImagePath(), "project"); }

    // Caches and writes in the background; a null picture only clears the cache. `done` (on the
    // main queue) hears whether the file was written; without it a failure is said on the console.
    void setOriginalImage(img::ImagePtr picture, WriteCompletion done = {});
    void setThumbImage(img::ImagePtr picture, WriteCompletion done = {});  // a quarter of each side
    void setProjectImage(img::ImagePtr picture, WriteCompletion done = {});
    void setInMemoryProjectImage(img::ImagePtr picture) { projectImage_ = std::move(picture); }
    // Write at once; once written, the picture is also the one kept, as the setters keep theirs
    // (a picture read from the file before would otherwise stand for the new one).
    core::Result<bool> saveThumbImageOnMain(const img::ImagePtr& picture);
    core::Result<bool> saveProjectImageOnMain(const img::ImagePtr& picture);

    void setCanvasFrame(const core::Rect2D& frame);
    core::Rect2D getCanvasFrame() const;
    void setPadding(double padding);
    double getPadding() const;

    virtual void receivedMemoryWarning();

    // The square size of a project-grid picture on the current screen.
    static core::Size2D GetThumbSize();

protected:
    // The size in points the project picture is stored at; zero keeps its own size.
    virtual core::Size2D projectImageStoredSize(const img::Image& picture) const;
    // The picture files in the order `remove` deletes them.
    virtual std::vector<std::filesystem::path> picturePaths() const;
    std::filesystem::path picturePath(std::string_view kind) const;
    img::ImagePtr cachedOrLoaded(img::ImagePtr& cache, const std::filesystem::path& path, std::string_view what);
    // Hands the outcome to `done`, or says a failure on the console.
    static void report(const WriteCompletion& done, const core::Result<bool>& written,
                       const std::filesystem::path& path);

    // Inserts a row of the project entity with a new guid and the current time.
    static core::Result<std::shared_ptr<ProjectDTO>> insertRow(const char* entity);

    // The thumbnail and the project picture of a picture, each at its stored size.
    std::vector<PictureFileWriter::PictureFile> thumbAndProjectPictures(const img::ImagePtr& picture) const;
    // When another window of the app deleted this project (its row and its pictures), the project
    // takes a new row with its values, so that what is saved next is kept as a project again; when
    // a third window kept it again meanwhile, it takes that row (a name stands for one project).
    // Gives the original picture, from memory, to be saved with a new row; null while the row is
    // still stored or when it took the other window's row. An error when a new row is needed and
    // the original picture is not in memory either.
    core::Result<img::ImagePtr> takeNewRowIfDeletedElsewhere();
    // Takes back a new row of `takeNewRowIfDeletedElsewhere` whose save failed.
    void giveBackNewRow(std::shared_ptr<ProjectDTO> previous);
    // `save` for a set of pictures put in place with the row (`PictureFileWriter::RowSave`).
    core::Result<bool> saveWithLanding(const std::string& landing);
    // Writes the pictures and stores the row as one step: on any failure the files and the stored
    // row are as they were, the row's changes still pending.
    core::Result<bool> savePicturesWithRow(const std::vector<PictureFileWriter::PictureFile>& pictures);
    // The same without the window waiting (`PictureFileWriter::writeTogetherInBackground`); `done`
    // hears the outcome on the main queue, false when a later save made this one moot.
    void savePicturesWithRowInBackground(const std::vector<PictureFileWriter::PictureFile>& pictures,
                                         WriteCompletion done);

    virtual void keepWritten(const std::vector<PictureFileWriter::PictureFile>& pictures);

private:
    std::shared_ptr<ProjectDTO> dto_;
    img::ImagePtr originalImage_;
    img::ImagePtr thumbImage_;
    img::ImagePtr projectImage_;
};

}  // namespace pellix
