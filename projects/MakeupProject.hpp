#pragma once
#include <memory>

#include "projects/Project.hpp"

namespace pellix {

// The kind of project the app creates (type 3, over a `MakeupDTO` row): adds the full-size edited
// picture, the retouch flag and the applied filter number, and keeps its project picture smaller.
class MakeupProject : public Project {
public:
    static core::Result<std::shared_ptr<MakeupProject>> create();
    using Project::Project;

    std::filesystem::path editedImagePath() const { return picturePath("edited"); }
    img::ImagePtr editedImage() { return cachedOrLoaded(editedImage_, editedImagePath(), "edited"); }
    // The edited picture.
    std::filesystem::path thumbnailSourcePath() const override { return editedImagePath(); }
    // Caches and writes at once on the calling thread; a null picture only clears the cache.
    core::Result<bool> setEditedImage(img::ImagePtr picture);
    core::Result<bool> saveEditedImageOnMain(const img::ImagePtr& picture);
    // Keeps an edit: the picture written as the edited picture, the thumbnail and the project
    // picture, and the row stored, as one step on the calling (main) thread. A save that cannot
    // complete (a full disk) leaves the files and the stored row as they were before it, with the
    // row's changes still pending, and says why. The edited picture is cached once it is saved.
    core::Result<bool> saveEdit(const img::ImagePtr& picture);
    // The same step without the window waiting: the pictures are taken now, written off the main
    // thread and put in place with the row on the main queue, where `done` hears the outcome
    // (false when a later save made this one moot).
    void saveEditInBackground(const img::ImagePtr& picture, WriteCompletion done);

    // No when the row is not a makeup row. Neither saves.
    bool hasRetouchApplied() const;
    void updateRetouchApplied(bool applied);
    void setAppliedFilterNo(std::int64_t filterNumber);
    bool isFilterApplied() const;

    void receivedMemoryWarning() override;

protected:
    // Half of each side on an iPad, a third elsewhere.
    core::Size2D projectImageStoredSize(const img::Image& picture) const override;
    std::vector<std::filesystem::path> picturePaths() const override;
    void keepWritten(const std::vector<PictureFileWriter::PictureFile>& pictures) override;

private:
    // The edited picture, its thumbnail and its project picture, as an edit keeps them.
    std::vector<PictureFileWriter::PictureFile> editPictures(const img::ImagePtr& picture) const;
    std::shared_ptr<MakeupDTO> makeupRow() const { return std::dynamic_pointer_cast<MakeupDTO>(dto()); }

    img::ImagePtr editedImage_;
};

}  // namespace pellix
