#pragma once
#include <filesystem>
#include <optional>

#include "platform/core/Files.hpp"
#include "platform/core/Result.hpp"
#include "platform/image/Image.hpp"

namespace pellix {

// The main job on one photo: reads it as the editor takes a picked photo, finds its faces and
// builds their lip, teeth and hair masks, writes the photo with each mask tinted as the GPU shows
// it, then edits the photo through the editing canvas as a user would and writes the result next
// to the output ("<output>-edited.png"). With a mask folder it also writes every face's masks
// there as grey PNGs.
//
// The outputs are checked before the photo is read: none may be the photo itself (the same
// file, by inode), nor an existing file that is not a regular one; a symbolic link is written
// through (a link into a folder that does not exist is refused), and a folder that cannot be
// written is found out then, not after the work; an output named as a folder is refused too. In
// the mask folder every file named as a mask is checked so, as any of them may be written.
//
// The outputs appear together, once all of them were written: a job that fails leaves none of
// them, any file it would have replaced as it was, and no folder it made. A job killed meanwhile
// leaves its half-written files, which the next job writing the same outputs removes; a job that
// runs out of memory or threads ends with the reason and leaves nothing.
class PortraitJob {
public:
    PortraitJob(std::filesystem::path input, std::filesystem::path output,
                std::optional<std::filesystem::path> maskFolder = std::nullopt);

    // Runs the job, saying on the console what it did; why it stopped when it could not finish.
    core::Result<bool> run() const;

    // The job's two halves, as run() runs them once the outputs are checked, each writing its
    // files into `outputs` (they are in place once the caller commits them). The first reads the
    // photo, finds its faces and masks and writes the tinted photo (and the masks); it answers the
    // photo as read. The second edits that photo and writes the result.
    core::Result<img::ImagePtr> writeMaskedPhoto(core::StagedFiles& outputs) const;
    core::Result<bool> writeEditedPhoto(const img::ImagePtr& picture, core::StagedFiles& outputs) const;

    // Finds the faces of the photo and builds every mask of every face, as the job does, into
    // the shared mask manager.
    static void findFacesAndMasks(const img::ImagePtr& photo);

    // The edited picture's file: the output's name with "-edited", in the output's folder.
    static std::filesystem::path editedPath(const std::filesystem::path& output);

private:
    core::Result<bool> checkOutputs() const;
    // Removes what jobs killed while writing these outputs left beside them (a running job's stay).
    void removeStalePartials() const;

    std::filesystem::path input_, output_;
    std::optional<std::filesystem::path> maskFolder_;
};

}  // namespace pellix
