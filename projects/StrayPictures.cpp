#include "projects/StrayPictures.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Console.hpp"
#include "platform/image/ImageCodec.hpp"
#include "platform/image/PictureFitting.hpp"
#include "platform/support/StoredDate.hpp"
#include "projects/PictureFileWriter.hpp"
#include "projects/Project.hpp"
#include "projects/ProjectPictureName.hpp"
#include "projects/ProjectStore.hpp"
#include "projects/ProjectType.hpp"
#include "projects/StoredEntities.hpp"

namespace pellix {

namespace fs = std::filesystem;

namespace {
// The pictures of one guid found in the folder, by kind ("original", "thumb", "project", "edited").
struct PictureSet {
    std::map<std::string, fs::path> files;
    fs::file_time_type newest = fs::file_time_type::min();
    fs::file_time_type originalWritten = fs::file_time_type::min();
};

std::map<std::string, PictureSet> picturesByGuid(const fs::path& folder) {
    std::map<std::string, PictureSet> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = projectPictureName(it->path().filename().string());
        if (!name) continue;
        std::error_code timeError;
        // A file whose time cannot be read counts as just written: nothing is decided on it.
        const auto written = it->last_write_time(timeError);
        auto& set = found[name->guid];
        set.files[name->kind] = it->path();
        set.newest = timeError ? fs::file_time_type::max() : std::max(set.newest, written);
        if (name->kind == "original") set.originalWritten = timeError ? fs::file_time_type::max() : written;
    }
    return found;
}

// Whether every picture of the set is gone.
bool removeAll(const PictureSet& set) {
    bool gone = true;
    for (const auto& [kind, file] : set.files) {
        if (Project::removeFileAtPath(file))
            core::log("StrayPictures:: removed " + file.string() + ", a picture of a deleted project");
        gone = gone && !fs::exists(file);
    }
    return gone;
}

template <class Row>
core::Result<std::vector<std::shared_ptr<Row>>> allRows(support::ObjectContext& context) {
    return support::ZVCoreObject::readUsing<Row>(
        context, {}, [](support::FetchRequest& request) { request.includesSubentities = true; });
}

// The row of a project found only as pictures, created when its original was written; the row joins `made`.
core::Result<bool> recordAgain(support::ObjectContext& context, const StrayProject& project,
                               std::vector<std::shared_ptr<support::ZVCoreObject>>& made) {
    const auto created = std::chrono::file_clock::to_sys(project.originalWritten);
    auto row = support::ZVCoreObject::insertIntoContext<MakeupDTO>(
        context, {{"guid", project.guid},
                  {"creationDate", support::storedDate(std::chrono::time_point_cast<support::Date::duration>(created))},
                  {"projectType", ProjectTypeMakeup}});
    if (!row) return core::Error{row.error()};
    made.push_back(row.value());
    return true;
}

// A project keeps no picture larger than a picked photo: the picker fits every photo into this side.
constexpr double kKeptSide = img::kPickedPictureLongestSide;

bool largerThanKept(const img::PictureDimensions& stated) {
    return double(std::max(stated.width, stated.height)) > kKeptSide;
}

// A picture file fitted into what a project keeps, read reduced as it is decoded; an error when it
// does not decode whole. A file cut short is found before any of its pixels is decoded. The JPEG
// decoder may take of its own as much as a PNG's block sums may: sixteen bytes for each of at most
// twice the side squared.
core::Result<img::ImagePtr> readFitted(const fs::path& file) {
    if (const auto cut = img::pictureFileEndProblem(file)) return core::Error{*cut};
    return img::loadFittingWithin(file, kKeptSide, static_cast<std::size_t>(64 * kKeptSide * kKeptSide));
}

// The picture, read fitted, in place of a file that states a larger size, written as every project
// picture is: whole or not at all.
core::Result<bool> keepFitted(const fs::path& file, const img::ImagePtr& fitted) {
    auto kept = PictureFileWriter::shared().writeNow(fitted, {}, file, "StrayPictures::keepFitted");
    if (kept && kept.value())
        core::log("StrayPictures:: " + file.string() + " was larger than a project keeps: it is kept fitted to that");
    return kept;
}

}  // namespace

core::Result<std::vector<StrayProject>> settleStrayPictures(support::ObjectContext& context, const fs::path& folder,
                                                            fs::file_time_type settledBefore) {
    auto rows = allRows<ProjectDTO>(context);
    if (!rows) return core::Error{rows.error()};
    auto removed = allRows<RemovedProjectDTO>(context);
    if (!removed) return core::Error{removed.error()};
    std::set<std::string> stored;
    for (const auto& row : rows.value()) stored.insert(row->guid());
    auto pictures = picturesByGuid(folder);
    // What a failure takes back: this settling's changes alone, never another's still pending.
    std::vector<std::shared_ptr<support::ZVCoreObject>> changed;

    for (const auto& deletion : removed.value()) {
        const auto set = pictures.find(deletion->guid());
        bool left = false;
        if (set != pictures.end() && !stored.contains(deletion->guid())) {
            // Pictures written since may be another window keeping its edit of the project again:
            // they wait for a later start.
            left = set->second.newest > settledBefore || !removeAll(set->second);
            pictures.erase(set);
        }
        if (!left) {
            context.deleteObject(deletion);
            changed.push_back(deletion);
        }
    }
    if (auto saved = saveProjectStore(context); !saved) {
        context.rollback(changed);
        return core::Error{saved.error()};
    }

    std::vector<StrayProject> unrecorded;
    for (const auto& [guid, set] : pictures) {
        const auto original = set.files.find("original");
        if (stored.contains(guid) || original == set.files.end() || set.newest > settledBefore) continue;
        const auto edited = set.files.find("edited");
        unrecorded.push_back({guid, original->second, edited == set.files.end() ? fs::path() : edited->second,
                              set.originalWritten});
    }
    return unrecorded;
}

// A file cut short or damaged would make a project that cannot be opened.
bool checkStrayProject(const StrayProject& project) {
    const auto said = [&](const std::string& what) {
        core::log(core::LogLevel::warning, "StrayPictures:: " + project.guid + what);
    };
    const auto original = core::resultCatching([&]() -> core::Result<bool> {
        const auto stated = img::readPictureDimensions(project.original);
        if (!stated) return core::Error{stated.error()};
        auto fitted = readFitted(project.original);
        if (!fitted) return core::Error{fitted.error()};
        if (largerThanKept(stated.value())) return keepFitted(project.original, fitted.value());
        return true;
    });
    if (!original) {
        said(" is not recorded again, and its files are left as they are: " + original.error());
        return false;
    }
    if (project.edited.empty()) return true;
    const auto edited = core::resultCatching([&]() -> core::Result<bool> {
        const auto stated = img::readPictureDimensions(project.edited);
        if (!stated || !largerThanKept(stated.value())) return false;
        auto fitted = readFitted(project.edited);
        if (!fitted) return core::Error{fitted.error()};
        return keepFitted(project.edited, fitted.value());
    });
    if (!edited) said("'s edit is left as it is: " + edited.error());
    return true;
}

core::Result<std::vector<std::shared_ptr<ProjectDTO>>> recordStrayProjects(support::ObjectContext& context,
                                                                         const std::vector<StrayProject>& checked) {
    auto rows = allRows<ProjectDTO>(context);
    if (!rows) return core::Error{rows.error()};
    std::set<std::string> stored;
    for (const auto& row : rows.value()) stored.insert(row->guid());
    std::vector<std::shared_ptr<support::ZVCoreObject>> made;
    for (const auto& project : checked) {
        if (stored.contains(project.guid)) continue;
        if (auto recorded = recordAgain(context, project, made); !recorded) {
            context.rollback(made);
            return core::Error{recorded.error()};
        }
    }
    if (made.empty()) return std::vector<std::shared_ptr<ProjectDTO>>{};
    if (auto saved = saveProjectStore(context); !saved) {
        context.rollback(made);
        return core::Error{saved.error()};
    }
    std::vector<std::shared_ptr<ProjectDTO>> recorded;
    for (const auto& row : made) recorded.push_back(std::static_pointer_cast<ProjectDTO>(row));
    return recorded;
}

}  // namespace pellix
