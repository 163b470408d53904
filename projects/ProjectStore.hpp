#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Result.hpp"
#include "platform/support/ObjectContext.hpp"
#include "platform/support/ObjectModel.hpp"
#include "projects/PictureFileWriter.hpp"

namespace pellix {

// The key the app's object store is registered under.
inline constexpr const char* kCoreDataModelsKey = "CoreDataModels";

// Every entity of the app's store: the project rows (`ProjectDTO`, with `MakeupDTO` and
// `CollageDTO` below it) and the records kept beside them.
std::shared_ptr<const support::ObjectModel> projectStoreModel();

// The "CoreDataModels" context, the model registered on first use.
core::Result<std::shared_ptr<support::ObjectContext>> projectStoreContext();

// Saves the context after every picture write asked for so far has landed, so a stored row
// never points at pictures that are still on their way to the disk.
core::Result<bool> saveProjectStore(support::ObjectContext& context);
// The same, storing in the same transaction the landing of the set of pictures the save goes with
// (`PictureFileWriter::RowSave`).
core::Result<bool> saveProjectStoreWithLanding(support::ObjectContext& context, const std::string& landing);

// The store of the context as a set of pictures' row is saved in it (`PictureFileWriter::RowStore`).
// It holds the context weakly: a store closed meanwhile has nothing to take, and the row's save
// then says why it cannot be made.
std::shared_ptr<PictureFileWriter::RowStore> projectRowStore(const std::shared_ptr<support::ObjectContext>& context);

// At start: settles the sets of pictures that ended runs of the app left half put in place in the
// folder, each as the store says (`PictureFileWriter::settleSetsLeftByEndedRuns`), and forgets the
// landings of the sets settled. Nothing is settled while the store cannot be read.
void settleLeftPictureSets(const std::filesystem::path& folder);

}  // namespace pellix
