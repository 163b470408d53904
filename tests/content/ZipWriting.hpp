#pragma once
#include <minizip/zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pellix::test {

// One entry of an archive a test writes: a file's bytes, or with `isLink` a link to them, as
// recorded by a tool on a Unix host or (`fromDos`) on a DOS host, whose attributes mean nothing to
// Unix tools.
struct ZipEntry {
    std::string name;
    std::string bytes;
    bool isLink = false;
    bool fromDos = false;
};

// An archive written the way a server might hand one over, links included.
inline void writeZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
    std::filesystem::create_directories(file.parent_path());
    zipFile zip = zipOpen(file.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        if (entry.isLink) info.external_fa = (0120777ul << 16);
        constexpr uLong unixHost = 3, dosHost = 0, version = 20;
        const uLong madeBy = ((entry.fromDos ? dosHost : unixHost) << 8) | version;
        ASSERT_EQ(zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                       madeBy, 0),
                  ZIP_OK);
        zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

}  // namespace pellix::test
