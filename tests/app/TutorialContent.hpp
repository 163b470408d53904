#pragma once
#include <filesystem>
#include <memory>

#include "app/VQTutorialManager.hpp"
#include "content/ContentServer.hpp"
#include "platform/cloud/LocationAllowList.hpp"
#include "tests/content/ArchiveServer.hpp"

namespace pellix::test {

// The generated content tree, served over HTTP, and the catalogue's downloaders made afresh for
// this test's folders with a connection that is there.
class TutorialContent {
public:
    TutorialContent() {
        const auto tree = cloud::parseLocation(contentServerBaseURL());
        server = std::make_unique<test::ArchiveServer>(tree ? std::filesystem::path(tree->path) : std::filesystem::path());
        options = std::make_unique<test::ScopedContentServer>(server->baseURL());
        auto& manager = VQTutorialManager::sharedInstance();
        manager.loadDemoData();
        Downloader::Settings settings;
        settings.connection = &connection;
        settings.stallSeconds = 60;
        for (const auto& info : *manager.getTutorialInfo())
            info->videoDownloader = Downloader::initWithUuid(info->uuidString, settings);
    }
    ~TutorialContent() {
        options.reset();
        VQTutorialManager::sharedInstance().loadDemoData();
    }

    std::unique_ptr<test::ArchiveServer> server;
    std::unique_ptr<test::ScopedContentServer> options;
    net::ZVRInternetConnection connection{[] { return true; }};
};

}  // namespace pellix::test
