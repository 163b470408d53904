/*
 * Works out the content server's base URL and the roots a location may point to. A URL in the
 * cloud options wins over the local tree; nothing is kept between calls, so each one reads the
 * options afresh.
 */
#include "content/ContentServer.hpp"

#include "platform/cloud/CloudOptions.hpp"
#include "platform/core/Bundle.hpp"

namespace pellix {
namespace fs = std::filesystem;
namespace {

// The content tree that the build generates beside the bundled database document.
std::string generatedTreeURL() {
    const auto folders = core::Bundle::searchFolders();
    // The fallback when no search folder holds the tree; the list must have at least one entry.
    fs::path tree = folders.front() / "content" / "server";
    std::error_code ec;
    for (const auto& folder : folders) {
        if (fs::is_directory(folder / "content" / "server", ec)) {
            tree = folder / "content" / "server";
            break;
        }
    }
    return cloud::fileURL(fs::absolute(tree, ec)) + "/";
}

}  // namespace

ContentServer ContentServer::configured() {
    const auto options = cloud::CloudApp::options();
    std::string base = options && !options->contentServerURL.empty() ? options->contentServerURL : generatedTreeURL();
    if (base.back() != '/') base += '/';
    std::vector<std::string> roots = options ? options->allowedContentRoots : std::vector<std::string>{};
    // Added once the "/" is in place, so the default folders, formed by appending to the base, lie
    // under an allowed root.
    roots.push_back(base);
    return ContentServer{base, cloud::LocationAllowList(std::move(roots))};
}

std::string contentServerBaseURL() { return ContentServer::configured().baseURL; }

}  // namespace pellix
