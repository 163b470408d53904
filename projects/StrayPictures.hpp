#pragma once
#include <cstddef>
#include <filesystem>

#include "platform/core/Result.hpp"
#include "platform/support/ObjectContext.hpp"

namespace pellix {

// Brings the project pictures of a folder and the store of their rows back into agreement, as the
// app starts. Pictures of projects the store deleted (a removal cut short) go. A project whose
// pictures stand without a row (a store lost, emptied or new, or a row never stored) is recorded
// again from them: a makeup project created when its original picture was written (its missing
// thumbnail is not made here: that waits for no one). Pictures whose original is missing or does
// not decode whole (said on the console), and any written after `settledBefore` (another window of
// the app may be storing that project right now), are left as they are.
// Returns how many projects were recorded again.
core::Result<std::size_t> settleStrayPictures(support::ObjectContext& context, const std::filesystem::path& folder,
                                              std::filesystem::file_time_type settledBefore);

}  // namespace pellix
