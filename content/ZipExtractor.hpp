#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"

namespace pellix {

// What an archive may hold. An archive comes from a server and may lie about its entries, so
// every entry is measured against these before and while it is written.
struct ZipRules {
    // Only these entry names; any other entry refuses the whole archive. Empty: any name.
    std::vector<std::string> onlyNames;
    // No entry may declare or hold more bytes than this.
    std::uint64_t maximumEntryBytes = 300ull << 20;
    // No entry may expand to more than this many times its compressed size.
    double maximumRatio = 100;

    // The most bytes an archive these rules let through can take: each allowed name once, at the
    // entry cap and grown as far as deflate grows bytes that do not compress, with the largest
    // records the zip format puts around it. Unbounded when any name is allowed.
    std::uint64_t largestArchiveBytes() const;
};

// Where unpacking failed: in the archive (none, damaged or refused) or in the folder it is unpacked
// to (a full disk).
enum class UnpackFailure { archive, disk };

// Unpacks a zip archive into a folder. Every entry is checked before anything is written: a name
// that is empty, absolute, holds a ".." part, a "\" or a control character, an entry that is a
// link, a name the rules do not allow or that comes twice, or a declared size or expansion past the
// rules' caps refuse the whole archive; an entry that turns out to hold more than it declared, or more than the caps,
// fails it while it is written. The entries are unpacked into a fresh folder beside their target
// and moved into place only when all of them came out whole (CRC checked), so an interruption, a
// damaged archive or a full disk leaves no half file in the folder. With overwrite off, an entry
// whose target exists is an error and the existing file stays. Answers the top-level names moved
// into the folder. `failure`, when given, hears where an error lay.
core::Result<std::vector<std::string>> extractZip(const std::filesystem::path& archive,
                                                  const std::filesystem::path& folder, bool overwrite,
                                                  const ZipRules& rules = {}, UnpackFailure* failure = nullptr);

}  // namespace pellix
