// Writes our own content: the realtime database document "database.json" and, beside it, the
// content server's folder "server" that its records point to; and, in the folder above, the
// bundle's teeth lookup picture and the pictures of the makeup thumbnails.
//
//   pellix_content_generator --out <folder>
//
// The output depends on nothing but this program and the folder's location, so every run writes
// the same bytes.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/cloud/LocationAllowList.hpp"
#include "tools/content/AccessoryPacks.hpp"
#include "tools/content/ContentTree.hpp"
#include "tools/content/FilterLookups.hpp"
#include "tools/content/LightEffects.hpp"
#include "tools/content/MakeupBundlePictures.hpp"
#include "tools/content/MakeupLooks.hpp"
#include "tools/content/RemoteCards.hpp"
#include "tools/content/TeethLookup.hpp"

namespace fs = std::filesystem;
using namespace pellix::tools;

namespace {

Json databaseDocument(const ContentTree& tree) {
    Json document = Json::object();
    document["Makeup"] = Json{{"lip", writeLipLooks(tree)}, {"hair", writeHairLooks(tree)}, {"eye", writeEyelashLooks(tree)}};
    writeFilterLookups(tree);
    writeLightEffects(tree);
    // Content-folder locations: absolute, without a trailing "/".
    document["filterDirURL"] = tree.url("Filters");
    document["lightFXDirURL"] = tree.url("lightFX");
    document["accessoriesDirURL"] = tree.url("Accessories");
    document["makeupDirURL"] = Json{{"lip", tree.url("makeup/lip")}, {"hair", tree.url("makeup/hair")}, {"eye", tree.url("makeup/eye")}};
    document["Accessories"] = writeAccessoryPacks(tree);
    document["Tutorial"] = writeTutorialList(tree);
    document["Promotion"] = Json{{"Promotions", writePromotions(tree)}};
    return document;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--out") {
        std::fprintf(stderr, "usage: %s --out <folder>\n", argv[0]);
        return 2;
    }
    try {
        const fs::path out = fs::absolute(argv[2]);
        const ContentTree tree{out / "server", pellix::cloud::fileURL(out / "server") + "/"};
        fs::remove_all(tree.root);  // nothing of an older generation stays behind
        fs::create_directories(tree.root);
        const Json document = databaseDocument(tree);
        // A bundle picture rather than server content, made here with the other lookup pictures.
        writeTeethLookup(out.parent_path() / "teeth_lookup_1.png");
        writeMakeupBundlePictures(out.parent_path());
        // Written last: its time stamp tells the build that the whole tree is there.
        std::ofstream file(out / "database.json", std::ios::trunc);
        file << document.dump(2) << '\n';
        if (!file) throw std::runtime_error("cannot write " + (out / "database.json").string());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "content generator: %s\n", e.what());
        return 1;
    }
    return 0;
}
