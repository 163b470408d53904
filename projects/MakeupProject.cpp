/*
 * Adds the edited picture to a project and saves it in step with the row. setEditedImage writes
 * that one file, while saveEdit and saveEditInBackground write it with the thumbnail and project
 * picture and store the row. After such a save, keepWritten refreshes the cached picture.
 */
#include "projects/MakeupProject.hpp"

#include "platform/ui/Screen.hpp"

namespace pellix {

core::Result<std::shared_ptr<MakeupProject>> MakeupProject::create() {
    auto row = insertRow(MakeupDTO::entity);
    if (!row) return core::Error{row.error()};
    return std::make_shared<MakeupProject>(row.value());
}

core::Result<bool> MakeupProject::setEditedImage(img::ImagePtr picture) {
    // The cache changes before the write, so a failed write still leaves the new picture cached.
    editedImage_ = picture;
    if (!picture) return false;
    return saveEditedImageOnMain(picture);
}

core::Result<bool> MakeupProject::saveEditedImageOnMain(const img::ImagePtr& picture) {
    return saveImageInMain(picture, {}, editedImagePath());
}

std::vector<PictureFileWriter::PictureFile> MakeupProject::editPictures(const img::ImagePtr& picture) const {
    auto pictures = thumbAndProjectPictures(picture);
    // The empty size keeps the edited picture at its own size.
    pictures.insert(pictures.begin(), {picture, {}, editedImagePath()});
    return pictures;
}

core::Result<bool> MakeupProject::saveEdit(const img::ImagePtr& picture) {
    if (!picture) return core::Error{"there is no edited picture to save"};
    // Read before takeNewRowIfDeletedElsewhere can replace the row, because giveBackNewRow needs
    // the earlier one if the save fails.
    const auto previous = dto();
    auto original = takeNewRowIfDeletedElsewhere();
    if (!original) return core::Error{original.error()};
    auto pictures = editPictures(picture);
    // Only a newly taken row brings an original picture; it joins the set, so it lands or fails
    // with the edit.
    if (original.value()) pictures.push_back({original.value(), {}, originalImagePath()});
    auto saved = savePicturesWithRow(pictures);
    if (!saved && original.value()) giveBackNewRow(previous);
    return saved;
}

void MakeupProject::saveEditInBackground(const img::ImagePtr& picture, WriteCompletion done) {
    if (!picture) return report(done, core::Error{"there is no edited picture to save"}, editedImagePath());
    savePicturesWithRowInBackground(editPictures(picture), std::move(done));
}

void MakeupProject::keepWritten(const std::vector<PictureFileWriter::PictureFile>& pictures) {
    Project::keepWritten(pictures);
    // Matched by path, since the set also holds the smaller pictures, which must not become the
    // edited one.
    for (const auto& written : pictures)
        if (written.path == editedImagePath()) editedImage_ = written.picture;
}

bool MakeupProject::hasRetouchApplied() const {
    const auto row = makeupRow();
    return row && row->hasRetouchApplied();
}

void MakeupProject::updateRetouchApplied(bool applied) {
    if (auto row = makeupRow()) row->setHasRetouchApplied(applied);
}

void MakeupProject::setAppliedFilterNo(std::int64_t filterNumber) {
    if (dto()) dto()->setFilterIndex(filterNumber);
}

// Filter number 0 counts as no filter, and so does a missing row.
bool MakeupProject::isFilterApplied() const { return dto() && dto()->filterIndex() != 0; }

void MakeupProject::receivedMemoryWarning() {
    // Only the cached copy goes; editedImage loads the file again when next asked.
    editedImage_.reset();
    Project::receivedMemoryWarning();
}

core::Size2D MakeupProject::projectImageStoredSize(const img::Image& picture) const {
    const double share = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad ? 2 : 3;
    const auto size = picture.size();
    // A 3000 x 2400 picture is stored at 1500 x 1200 on an iPad and 1000 x 800 elsewhere.
    return {size.width / share, size.height / share};
}

std::vector<std::filesystem::path> MakeupProject::picturePaths() const {
    auto paths = Project::picturePaths();
    paths.insert(paths.begin(), editedImagePath());
    return paths;
}

}  // namespace pellix
