// Makeup catalogues as the database may really hold them: of the wrong shape, empty, with hostile
// names and locations. The panel shows what can be used, never ends the program, and asks again
// when the network changes while it holds no more than its favourites.
#include "tests/panels/PanelFixture.hpp"

namespace pellix {
namespace {

using test::PanelFixture;
using Json = cloud::DatabaseValue;

// The tests swap the lip part of a generated database document, let a panel load it, and compare
// the categories it ends up with. A document served after the panel has loaded changes nothing by
// itself: a read has to follow, brought about by a new run, a freshly built data manager or the
// network-change notification.
class PanelCatalogueInput : public PanelFixture {
protected:
    // The generated document with the lip catalogue (and the lip folder) replaced.
    void serveLips(const Json& lips, std::optional<Json> lipFolder = std::nullopt) {
        // Each call starts from the whole generated document, so neither the lips nor the folder
        // of an earlier call carries over.
        Json document = test::generatedDocument();
        document["Makeup"]["lip"] = lips;
        if (lipFolder) document["makeupDirURL"]["lip"] = *lipFolder;
        databaseServer.setDocument(document);
    }
    static Json glossyLook(int id) { return {{"id", id}, {"imageCount", 2}}; }
};

TEST_F(PanelCatalogueInput, WhatCannotBeUsedIsLeftOutAndThePanelShowsTheRest) {
    // Pictures of the generated look 201 serve every look with pictures here.
    for (const char* file : {"lip_up.png", "lip_down.png"}) {
        std::ifstream in(test::generatedServerTree() / "makeup/lip/Glossy/201" / file, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        // "Soft Pink" is served under both its escaped and its plain spelling, so the picture is
        // found whichever form the path takes. The folders of the hostile names get none, as their
        // looks must be left out.
        for (const char* folder : {"Glossy/901", "Glossy/902", "Soft%20Pink/903", "Soft Pink/903"})
            contentServer.setBody(std::string("makeup/lip/") + folder + "/" + file, bytes);
    }
    struct Case {
        const char* name;
        Json lips;
        std::vector<std::string> titles;  // after "Favourite"
        // Runs parallel to `titles`: looks[i] is the number of usable looks under titles[i], 0 for
        // a category that is listed but empty.
        std::vector<std::size_t> looks;   // per category after the favourites
    };
    // With an imageCount of 0 and four colours this look needs no picture, so none is served for
    // it.
    const Json colour = {{"id", 7}, {"imageCount", 0}, {"color_up", "881B28"}, {"color_up_mid", "9E1F2E"},
                         {"color_low", "931D2B"}, {"color_low_mid", "A6313F"}};
    // Titles are expected in the order written here, not sorted: "Matte" before "Glossy". In the
    // wrong-types case a text id, an imageCount of 9 and the bare number 17 drop out, which leaves
    // look 902 and a count of 1.
    const std::vector<Case> cases = {
        {"no catalogue", nullptr, {}, {}},
        {"a text", "lips", {}, {}},
        {"an empty catalogue", Json::object(), {}, {}},
        {"a category of no list", {{"Matte", 5}, {"Glossy", Json::array({glossyLook(901)})}}, {"Matte", "Glossy"}, {0, 1}},
        {"looks of the wrong types",
         {{"Glossy", Json::array({{{"id", "x"}, {"imageCount", 2}}, {{"id", 3}, {"imageCount", 9}}, 17, glossyLook(902)})}},
         {"Glossy"},
         {1}},
        {"hostile category names",
         {{"../../etc", Json::array({glossyLook(901)})}, {"a/b", Json::array({glossyLook(902)})},
          {"Soft Pink", Json::array({glossyLook(903)})}, {"Bold", Json::array({colour})}},
         {"../../etc", "a/b", "Soft Pink", "Bold"},
         {0, 0, 1, 1}},
        {"a list of looks in place of categories", Json::array({colour, colour}), {"0", "1"}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serveLips(c.lips);
        // The new run has to come after serveLips, so that the panel reads this case's catalogue
        // and not the one before.
        startRun();
        const auto panel = showPanel(Tool::Lip);
        ASSERT_TRUE(waitFor([&] { return !panel->categories().empty(); }));
        std::vector<std::string> titles;
        std::vector<std::size_t> looks;
        // Category 0 is the favourites, so counting starts at 1 and category k has its numbers at
        // index k - 1.
        for (std::size_t k = 1; k < panel->categories().size(); ++k) {
            titles.push_back(*panel->categories()[k]->title);
            looks.push_back(panel->categories()[k]->categoryItems->size());
        }
        EXPECT_EQ(panel->categories()[0]->title, "Favourite");
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(looks, c.looks);
        if (c.titles.empty()) {
            // Nothing is expected to happen, so there is no condition to wait for; settling gives
            // a wrong selection time to show.
            settle();
            EXPECT_FALSE(tabs(*panel).selectedCategory) << "nothing to show";
        } else {
            ASSERT_TRUE(waitFor([&] { return categoryOneShown(*panel); }));
            // Every look left in shows, and can be chosen.
            for (std::size_t k = 1; k < panel->categories().size(); ++k) {
                // A category without looks has no item 0 to tap. With the hostile names,
                // categories 1 and 2 are skipped and 3 and 4 are tapped.
                if (looks[k - 1] == 0) continue;
                tapCategory(*panel, static_cast<int>(k));
                ASSERT_TRUE(waitFor([&] { return cellsComplete(*panel); })) << titles[k - 1];
                tapItem(*panel, 0);
                settle();
                EXPECT_EQ(owner->lastRecord(), test::recordOf(*(*items(*panel).models())[0]));
            }
        }
        panel->removeFromSuperview();
    }
}

TEST_F(PanelCatalogueInput, AHostileFolderFallsBackToTheContentServersOwn) {
    // A local file, another host, a path climbing upwards and a value that is no text: none lies
    // under the content server's address, the single entry of the allow list below.
    for (const Json& folder : {Json("file:///etc"), Json("http://elsewhere.example/lip"), Json("http://127.0.0.1:1/../../lip"), Json(42)}) {
        SCOPED_TRACE(folder.dump());
        serveLips(test::generatedDocument()["Makeup"]["lip"], folder);
        AccessoryFirebaseDatamanager fresh(database, ContentServer{contentServer.baseURL(),
                                                                   cloud::LocationAllowList({contentServer.baseURL()})});
        bool answered = false;
        // The test's own read of the same node tells when the database has answered; the folder is
        // checked only after that.
        database.reference().child("makeupDirURL").getData([&](auto, auto) { answered = true; });
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return answered; }));
        EXPECT_EQ(fresh.makeupDirURL(CosmeticsType::Lip), contentServer.baseURL() + "makeup/lip");
        makeup = std::make_shared<MakeupDataManager>(database, fresh);
        PanelServices own = services();
        // A plain pointer to a local of this loop, so the panel must be gone before `fresh` is: it
        // is declared later and leaves the window at the end of the pass.
        own.locations = &fresh;
        const auto panel = std::dynamic_pointer_cast<CataloguePanel>(makeCataloguePanel(Tool::Lip, {{0, 0}, {390, 94}}, own));
        window->addSubview(panel);
        ASSERT_TRUE(waitFor([&] { return categoryOneShown(*panel); }));
        // The first generated lip category has colours only; the second has the picture locations
        // checked below.
        panel->selectCategory(2);
        ASSERT_TRUE(waitFor([&] { return cellsComplete(*panel); }));
        for (const auto& cell : cells(*panel))
            EXPECT_TRUE(cell->model()->lipRecolorModel->upper_lip_url->starts_with(contentServer.baseURL()));
        panel->removeFromSuperview();
    }
}

TEST_F(PanelCatalogueInput, WithFavouritesAloneANetworkChangeAsksAgainOtherwiseNot) {
    serveLips(nullptr);
    const auto panel = showPanel(Tool::Lip);
    ASSERT_TRUE(waitFor([&] { return panel->categories().size() == 1; }));
    serveLips(test::generatedDocument()["Makeup"]["lip"]);
    core::NotificationCenter::defaultCenter().post(net::kReachabilityChangedNotification);
    ASSERT_TRUE(waitFor([&] { return categoryOneShown(*panel); })) << "asked again and shown";
    // A copy of the list, whose entries are pointers: the later comparison holds only if the panel
    // still has the very same category objects, not equal ones read anew.
    const auto whole = panel->categories();
    EXPECT_EQ(whole.size(), test::generatedDocument()["Makeup"]["lip"].size() + 1);

    // Deliberately unlike the catalogue shown: read again, it would leave just the favourites and
    // an empty "Matte".
    serveLips(Json::object({{"Matte", Json::array()}}));
    core::NotificationCenter::defaultCenter().post(net::kReachabilityChangedNotification);
    settle();
    EXPECT_EQ(panel->categories(), whole) << "a whole catalogue is not asked for again";

    // The light-effect and filter panels have nothing to ask for.
    const auto lights = showPanel(Tool::LightFX);
    const auto shownCategories = lights->categories();
    core::NotificationCenter::defaultCenter().post(net::kReachabilityChangedNotification);
    settle();
    EXPECT_EQ(lights->categories(), shownCategories);
}

}  // namespace
}  // namespace pellix
