#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/support/ObjectContext.hpp"
#include "projects/ProjectDTO.hpp"

namespace pellix {

// A project found only as pictures: no row of the store names its guid.
struct StrayProject {
    std::string guid;
    std::filesystem::path original;
    std::filesystem::path edited;  // empty when it has none
    std::filesystem::file_time_type originalWritten;
};

// Brings the project pictures of a folder and the store of their rows back into agreement, as the
// app starts, in three steps. This first one is quick enough for the main thread: pictures of
// projects the store deleted (a removal cut short) go, and the projects whose pictures stand
// without a row (a store lost, emptied or new, or a row never stored) are returned, to be checked
// (`checkStrayProject`) and recorded (`recordStrayProjects`). Pictures without an original, and
// any written after `settledBefore` (another window of the app may be storing that project right
// now), are left as they are.
core::Result<std::vector<StrayProject>> settleStrayPictures(support::ObjectContext& context,
                                                            const std::filesystem::path& folder,
                                                            std::filesystem::file_time_type settledBefore);

// Whether the project's original decodes whole (it is read as a picked photo is, fitted into its
// longest side, so that memory follows that size whatever the file's header states); when it does
// not, that is said on the console and its files are left as they are. An original or edit larger
// than a picked photo is kept in its file fitted to that size, written whole or not at all, so
// that opening the project costs what opening a picked photo's does; an edit that cannot be read
// so is said and left. Reads and writes the project's files alone: from any thread, several at once.
bool checkStrayProject(const StrayProject& project);

// A row for each checked project that still has none (another window may have kept it meanwhile):
// a makeup project created when its original was written. The rows are stored together; a failure
// takes back these rows alone. Main thread.
core::Result<std::vector<std::shared_ptr<ProjectDTO>>> recordStrayProjects(support::ObjectContext& context,
                                                                         const std::vector<StrayProject>& checked);

}  // namespace pellix
