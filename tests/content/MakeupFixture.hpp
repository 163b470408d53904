#pragma once
// What the makeup record, catalogue and download tests share: a private user folder, the console,
// the generated content tree served over HTTP, and content-folder locations under that server.
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "content/AccessoryFirebaseDatamanager.hpp"
#include "content/MakeupDataManager.hpp"
#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "tests/platform/cloud/JsonDocumentServer.hpp"
#include "tests/platform/net/PictureServer.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::test {

// The generated database document.
inline const cloud::DatabaseValue& generatedDocument() {
    static const cloud::DatabaseValue document = [] {
        const auto file = core::Bundle::path("content/database.json");
        if (!file) return cloud::DatabaseValue();
        std::ifstream in(*file);
        return cloud::DatabaseValue::parse(in);
    }();
    return document;
}

inline std::filesystem::path generatedServerTree() {
    const auto file = core::Bundle::path("content/database.json");
    return file ? file->parent_path() / "server" : std::filesystem::path();
}

class MakeupFixture : public ::testing::Test {
protected:
    TempRoot root;
    core::ConsoleCapture console;
    PictureServer contentServer{generatedServerTree()};
    // The catalogues as generated; their folder locations (file URLs) are not allowed under the
    // HTTP server, so the records use the default folders under it.
    JsonDocumentServer databaseServer{generatedDocument()};
    cloud::Database database = cloud::Database::forURL(databaseServer.url()).value();
    AccessoryFirebaseDatamanager locations{
        database, ContentServer{contentServer.baseURL(), cloud::LocationAllowList({contentServer.baseURL()})}};

    void SetUp() override {
        ASSERT_TRUE(generatedDocument().is_object()) << "the generated database document is missing";
        MakeupDataManager::setShared(nullptr);  // the favourites suite of this test's user folder
        // The locations' six reads complete in order before this one.
        bool answered = false;
        database.reference().child("filterDirURL").getData([&](auto, auto) { answered = true; });
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return answered; }));
    }

    std::string makeupFolder(const char* kind) const { return contentServer.baseURL() + "makeup/" + kind; }
    const cloud::DatabaseValue& catalogueItem(const char* kind, const char* category, std::size_t index) const {
        return generatedDocument().at("Makeup").at(kind).at(category).at(index);
    }
};

// Counts the calls a record makes on the object waiting for its pictures, and keeps the failures
// of the downloads that ended without them.
struct CountingDelegate : ImagesDownloadDelegate {
    int calls = 0;
    std::vector<net::DownloadFailure> failures;
    void imagesDidDownload() override { ++calls; }
    void imagesDidFailToDownload(const net::DownloadFailure& failure) override { failures.push_back(failure); }
};

}  // namespace pellix::test
