// The downloads behind the item cells: a network that goes down and comes back, a tap on an item
// whose content is still on its way, and content that cannot be had (missing, cut short, not a
// picture, a server that stalls past the time-out).
#include <sys/stat.h>

#include "foundation/RetryShowing.hpp"
#include "platform/core/UserDefaults.hpp"
#include "tests/panels/PanelFixture.hpp"

namespace pellix {
namespace {

using test::PanelFixture;
using test::PictureServer;

// A category of each catalogue whose items all need downloads (the first lip category has colours
// only).
int downloadingCategory(Tool tool) { return tool == Tool::Lip ? 2 : 1; }

class PanelDownloads : public PanelFixture {
protected:
    // The panel with its downloading category shown.
    std::shared_ptr<CataloguePanel> showDownloading(Tool tool) {
        auto panel = showPanel(tool);
        EXPECT_TRUE(waitFor([&] { return categoryOneShown(*panel); }));
        if (downloadingCategory(tool) != 1) {
            tapCategory(*panel, downloadingCategory(tool));
            settle();
        }
        return panel;
    }

    // The server paths of the content a choice of item `row` in the downloading category needs.
    std::vector<std::string> contentPaths(Tool tool, int row) {
        const auto base = contentServer.baseURL();
        const auto path = [&](const std::optional<std::string>& url) { return url->substr(base.size()); };
        const int category = downloadingCategory(tool);
        switch (tool) {
        case Tool::Filters:
            return {"Filters/01.Basic/lookup0" + std::to_string(row + 1) + ".png"};
        case Tool::LightFX:
            return {"lightFX/All/overlay0" + std::to_string(row + 1) + "/content.png"};
        default:
            break;
        }
        // The makeup records as the panel will get them.
        std::vector<std::string> paths;
        bool answered = false;
        if (tool == Tool::Lip)
            makeup->getLipCategoryAfterDownload([&](const auto& list) {
                const auto& r = (*list[category]->arrLip)[row];
                paths = {path(r->upper_lip_url), path(r->lower_lip_url)};
                answered = true;
            });
        if (tool == Tool::Hair)
            makeup->getHairCategoryAfterDownload([&](const auto& list) {
                const auto& r = (*list[category]->arrHairRecolorModel)[row];
                paths = {path(r->image_path_white), path(r->image_path_dark)};
                answered = true;
            });
        if (tool == Tool::Eye)
            makeup->getEyeCategoryAfterDownload([&](const auto& list) {
                paths = {path((*list[category]->arrEye)[row]->eyeLashURL)};
                answered = true;
            });
        EXPECT_TRUE(core::RunLoop::runUntil([&] { return answered; }));
        return paths;
    }

    std::shared_ptr<AccessoriesCategoryItemCell> cellAt(const CataloguePanel& panel, int row) {
        return std::dynamic_pointer_cast<AccessoriesCategoryItemCell>(items(panel).cellForItem({0, row}));
    }
    // The spinner over the placeholder (or over a light effect's thumbnail, which comes apart).
    static bool spinning(const AccessoriesCategoryItemCell& cell) {
        return !cell.activityView()->isHidden() && cell.activityView()->isAnimating() && !cell.failure();
    }
};

class EveryPanelDownload : public PanelDownloads, public ::testing::WithParamInterface<Tool::Case> {};

TEST_P(EveryPanelDownload, TheNetworkGoingDownAndComingBackStartsTheDownloadsAgain) {
    const Tool tool = GetParam();
    givePortraitProject();
    contentServer.stop();
    const auto panel = showDownloading(tool);
    ASSERT_TRUE(waitFor([&] { return cellsFailed(*panel); })) << "every cell in sight gave up";
    render(*panel, "panel_offline_" + test::name(tool) + ".png");

    setOnline(false);
    ASSERT_TRUE(waitFor([&] { return cellsFailed(*panel); }));
    contentServer.start();
    setOnline(true);
    ASSERT_TRUE(waitFor([&] { return cellsComplete(*panel); })) << "the cells fetched again by themselves";
    EXPECT_TRUE(alerts.empty());
}

TEST_P(EveryPanelDownload, ATapOnAnItemStillDownloadingShowsItAndCompletesTheChoiceOnceItIsIn) {
    const Tool tool = GetParam();
    givePortraitProject();
    const int row = 1;
    for (const auto& path : contentPaths(tool, row)) contentServer.setFault(path, PictureServer::Fault::stall);
    const auto panel = showDownloading(tool);
    const auto waiting = (*items(*panel).models())[row];
    ASSERT_TRUE(waitFor([&] {
        const auto shown = cells(*panel);
        return std::all_of(shown.begin(), shown.end(), [&](const auto& cell) {
            return cell->model() == waiting || AccessoryCategoryItemView::isReady(*cell->model());
        });
    }));
    ASSERT_TRUE(spinning(*cellAt(*panel, row))) << "the item shows its content coming";
    const auto eventsBefore = events().size();

    tapItem(*panel, row);
    settle();
    EXPECT_TRUE(owner->chosen.empty());
    EXPECT_FALSE(waiting->isSelected);
    EXPECT_EQ(items(*panel).pendingItem(), waiting);
    EXPECT_TRUE(spinning(*cellAt(*panel, row)));
    EXPECT_TRUE(alerts.empty()) << "online, nothing to warn of";
    render(*panel, "panel_waiting_" + test::name(tool) + ".png");

    contentServer.releaseStalled();
    ASSERT_TRUE(waitFor([&] { return !owner->chosen.empty(); })) << "the choice completes by itself";
    EXPECT_EQ(owner->lastRecord(), test::recordOf(*waiting));
    EXPECT_TRUE(waiting->isSelected);
    EXPECT_FALSE(items(*panel).pendingItem());
    EXPECT_FALSE(cellAt(*panel, row)->activityView()->isHidden() && !AccessoryCategoryItemView::isReady(*waiting));
    ASSERT_EQ(events().size(), eventsBefore + 1);
    EXPECT_EQ(events().back(), clicked(test::panelButtons(tool) + " change"));
}

// The alert says why in one short sentence of the failure's kind (a server out of reach, a file
// not on it), the transfer's details going to the console; a tap once the content is there again
// completes the choice.
TEST_P(EveryPanelDownload, AChoiceWhoseContentCannotBeHadSaysWhyAndATapTriesAgain) {
    const Tool tool = GetParam();
    givePortraitProject();
    const auto missingPaths = contentPaths(tool, 2);
    const auto serveMissing = [&](PictureServer::Fault fault) {
        for (const auto& path : missingPaths) contentServer.setFault(path, fault);
    };
    struct Case {
        const char* name;
        int row;
        std::function<void()> fail, mend;
        const char* alert;
        const char* detail;  // of the console's line
    };
    const std::vector<Case> cases = {
        {"a server out of reach", 1, [&] { contentServer.stop(); }, [&] { contentServer.start(); },
         "This item could not be downloaded. No connection to the server. Please try again.",
         "failed: Couldn't connect to server"},
        {"a file not on the server", 2, [] {}, [&] { serveMissing(PictureServer::Fault::none); },
         "This item could not be downloaded. It is not on the server. Please try again.", "answered HTTP 404"},
    };
    // Missing from the start, so that no case before it brings it.
    serveMissing(PictureServer::Fault::notFound);
    // The console's lines from `from` of the item at the row whose details hold `detail`: the cell's
    // own, and the strip's warning of the item chosen.
    const auto linesOf = [&](std::string_view from, int row, const char* detail) {
        const auto paths = contentPaths(tool, row);
        const auto lines = console.lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            const bool ofItem = std::any_of(paths.begin(), paths.end(), [&](const auto& path) {
                return line.find(contentServer.baseURL() + path) != std::string::npos;
            });
            return line.starts_with(from) && ofItem && line.find(detail) != std::string::npos;
        });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fail();
        const auto panel = showDownloading(tool);
        const auto missing = (*items(*panel).models())[c.row];
        ASSERT_TRUE(waitFor([&] { return cellAt(*panel, c.row)->failure().has_value(); }));
        EXPECT_FALSE(spinning(*cellAt(*panel, c.row))) << "the placeholder alone: nothing is coming";
        EXPECT_GE(linesOf("AccessoriesCategoryItemCell:: ", c.row, c.detail), 1) << "the details go to the console";
        const auto warned = linesOf("AccessoryCategoryItemView:: ", c.row, c.detail);
        const auto said = linesOf("AccessoriesCategoryItemCell:: ", c.row, c.detail);
        const auto chosen = owner->chosen.size();

        tapItem(*panel, c.row);
        ASSERT_TRUE(core::RunLoop::runUntil([&] { return linesOf("AccessoriesCategoryItemCell:: ", c.row, c.detail) > said; }))
            << "asked again";
        core::RunLoop::runFor(RetryShowing::minimumSeconds);  // the failure waits for the spinner to be seen
        EXPECT_EQ(alerts, std::vector<std::string>{c.alert});
        EXPECT_EQ(linesOf("AccessoryCategoryItemView:: ", c.row, c.detail), warned + 1)
            << "the failure the alert tells of is a warning on the console";
        EXPECT_EQ(owner->chosen.size(), chosen);
        EXPECT_FALSE(missing->isSelected);

        c.mend();
        tapItem(*panel, c.row);
        ASSERT_TRUE(waitFor([&] { return owner->chosen.size() > chosen; })) << "the tap fetched it again";
        EXPECT_EQ(owner->lastRecord(), test::recordOf(*missing));
        EXPECT_EQ(alerts.size(), 1u);
        alerts.clear();
        panel->removeFromSuperview();
    }
}

// With the server out of reach, a click on an item that could not be downloaded asks again and
// turns the item's spinner until the answer comes, and a moment at least however soon it comes,
// so that the try is seen; then the sentence, the spinner stopped. Held by the server, the try
// turns past that moment until the answer, and then completes the choice.
TEST_P(EveryPanelDownload, AClickOnAFailedItemTurnsItsSpinnerAMomentAtLeastBeforeTheSentence) {
    const Tool tool = GetParam();
    givePortraitProject();
    contentServer.stop();
    const auto panel = showDownloading(tool);
    ASSERT_TRUE(waitFor([&] { return cellsFailed(*panel); }));
    const int row = 1;
    const auto item = (*items(*panel).models())[row];
    const auto paths = contentPaths(tool, row);
    const auto failuresSaid = [&] {
        const auto lines = console.lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with("AccessoriesCategoryItemCell:: ") &&
                   std::any_of(paths.begin(), paths.end(), [&](const auto& path) { return line.find(path) != std::string::npos; });
        });
    };
    const auto said = failuresSaid();

    clickItem(*panel, row);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return failuresSaid() > said; })) << "the server was asked again";
    EXPECT_TRUE(spinning(*cellAt(*panel, row))) << "a failure straight back hides the try";
    EXPECT_TRUE(alerts.empty());
    core::RunLoop::runFor(RetryShowing::minimumSeconds / 2);
    EXPECT_TRUE(spinning(*cellAt(*panel, row)));
    EXPECT_TRUE(alerts.empty());
    core::RunLoop::runFor(RetryShowing::minimumSeconds / 2);
    EXPECT_EQ(alerts, std::vector<std::string>{"This item could not be downloaded. No connection to the server. Please try again."});
    EXPECT_TRUE(cellAt(*panel, row)->failure());
    EXPECT_TRUE(cellAt(*panel, row)->activityView()->isHidden());
    EXPECT_FALSE(items(*panel).pendingItem());
    alerts.clear();

    for (const auto& path : paths) contentServer.setFault(path, PictureServer::Fault::stall);
    contentServer.start();
    const auto asked = [&] { return contentServer.requests(paths.front()); };
    const int before = asked();
    clickItem(*panel, row);
    ASSERT_TRUE(core::RunLoop::runUntil([&] { return asked() > before; }));
    core::RunLoop::runFor(2 * RetryShowing::minimumSeconds);
    EXPECT_TRUE(spinning(*cellAt(*panel, row))) << "the try goes on until the answer";
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(owner->chosen.empty());
    contentServer.releaseStalled();
    ASSERT_TRUE(waitFor([&] { return !owner->chosen.empty(); })) << "the answer completes the choice";
    EXPECT_EQ(owner->lastRecord(), test::recordOf(*item));
    EXPECT_TRUE(cellAt(*panel, row)->activityView()->isHidden());
    EXPECT_TRUE(alerts.empty());
}

TEST_P(EveryPanelDownload, OfflineATapOnAMissingItemShowsTheNoInternetAlertAndChoosesNothing) {
    const Tool tool = GetParam();
    givePortraitProject();
    contentServer.stop();
    const auto panel = showDownloading(tool);
    ASSERT_TRUE(waitFor([&] { return cellsFailed(*panel); }));
    setOnline(false);
    tapItem(*panel, 0);
    settle();
    EXPECT_EQ(alerts, (std::vector<std::string>{net::ZVRInternetConnection::noInternetMessage}));
    EXPECT_TRUE(owner->chosen.empty());
    EXPECT_FALSE(items(*panel).pendingItem()) << "nothing waits while offline";
    EXPECT_FALSE(items(*panel).selectedCategoryItem);
}

INSTANTIATE_TEST_SUITE_P(EveryPanel, EveryPanelDownload,
                         test::everyPanel,
                         [](const auto& info) { return test::testName(info.param); });

TEST_F(PanelDownloads, BadContentLeavesThePlaceholderAndSaysWhy) {
    givePortraitProject();
    const std::string tinyPng = [] {
        const auto bytes = img::Image::make(img::Bitmap(64, 32))->encodePNG().value();
        return std::string(bytes.begin(), bytes.end());
    }();
    struct Case {
        const char* name;
        Tool tool;
        int row;
        std::function<void(const std::string& path)> serve;
        const char* reason;
        net::DownloadFailureKind kind;
    };
    using Kind = net::DownloadFailureKind;
    const std::vector<Case> cases = {
        {"a missing overlay", Tool::LightFX, 3, [&](const auto& p) { contentServer.setFault(p, PictureServer::Fault::notFound); }, "404",
         Kind::notOnServer},
        {"a lookup cut short", Tool::Filters, 3, [&](const auto& p) {
             contentServer.setBody(p, tinyPng + tinyPng);
             contentServer.setFault(p, PictureServer::Fault::truncated);
         }, "failed", Kind::cutOff},
        {"an eyelash that is no picture", Tool::Eye, 1, [&](const auto& p) { contentServer.setBody(p, "<html>busy</html>"); }, "not a picture",
         Kind::damaged},
        {"a lookup of the wrong size", Tool::Filters, 4, [&](const auto& p) { contentServer.setBody(p, tinyPng); }, "512", Kind::damaged},
        {"a hair lookup of the wrong size", Tool::Hair, 2, [&](const auto& p) { contentServer.setBody(p, tinyPng); }, "512", Kind::damaged},
        // Last: once released, the server stalls no more. Silence before any answer is a server out of reach.
        {"a lip picture from a server that stalls", Tool::Lip, 3,
         [&](const auto& p) { contentServer.setFault(p, PictureServer::Fault::stall); }, "Timeout", Kind::noConnection},
    };
    const double timeout = net::ImageDownloader::shared().downloadTimeout();
    net::ImageDownloader::shared().setDownloadTimeout(1);
    // All served wrong before any panel shows, so none comes from a cache.
    for (const auto& c : cases)
        for (const auto& path : contentPaths(c.tool, c.row)) c.serve(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto panel = showDownloading(c.tool);
        items(*panel).scrollToItem({0, c.row}, ui::scrollPositionCenteredHorizontally, false);
        // A light effect's thumbnail comes apart from its overlay, and may come after the failure.
        const bool keepsThumbnail = c.tool == Tool::LightFX;
        ASSERT_TRUE(waitFor([&] {
            const auto cell = cellAt(*panel, c.row);
            return cell && cell->failure() &&
                   (!keepsThumbnail || cell->imageView()->image() != AccessoriesCategoryItemCell::placeholder());
        }));
        const auto cell = cellAt(*panel, c.row);
        EXPECT_EQ(cell->failure()->kind, c.kind);
        EXPECT_NE(cell->failure()->detail.find(c.reason), std::string::npos) << cell->failure()->detail;
        EXPECT_NE(cell->failure()->detail.find(contentServer.baseURL()), std::string::npos) << "the details name the location";
        EXPECT_EQ(cell->imageView()->image() == AccessoriesCategoryItemCell::placeholder(), !keepsThumbnail);
        EXPECT_TRUE(cell->activityView()->isHidden()) << "nothing is coming";
        EXPECT_FALSE(AccessoryCategoryItemView::isReady(*cell->model()));
        panel->removeFromSuperview();
    }
    contentServer.releaseStalled();
    net::ImageDownloader::shared().setDownloadTimeout(timeout);
    EXPECT_TRUE(owner->chosen.empty());
}

TEST_F(PanelDownloads, ContentSeenAgainLeavesTheSettingsFileAsItWas) {
    // A content picture is flagged as fetched once; a cell scrolled back into sight gets its content
    // again from memory and must not write the whole settings file again on the main queue.
    givePortraitProject();
    const auto settings = core::UserDefaults::standard().file();
    // A write replaces the file by another.
    const auto fileWritten = [&] {
        struct stat status {};
        EXPECT_EQ(::stat(settings.c_str(), &status), 0);
        return std::pair(status.st_ino, status.st_mtim.tv_nsec + status.st_mtim.tv_sec * 1000000000LL);
    };
    for (const Tool tool : {Tool(Tool::Filters), Tool(Tool::LightFX)}) {
        SCOPED_TRACE(test::testName(tool));
        const auto panel = showDownloading(tool);
        ASSERT_TRUE(waitFor([&] { return cellsComplete(*panel); }));
        EXPECT_TRUE(core::UserDefaults::standard().boolForKey(contentServer.baseURL() + contentPaths(tool, 0)[0]));
        // To the far end and back: the first cells are made again, their content from memory.
        auto& strip = items(*panel);
        const auto first = cells(*panel).front()->model();
        const auto awayAndBack = [&] {
            strip.setContentOffset(strip.maximumContentOffset());
            settle();
            ASSERT_TRUE(waitFor([&] { return cellsComplete(*panel) && cells(*panel).front()->model() != first; }));
            strip.setContentOffset(strip.minimumContentOffset());
            ASSERT_TRUE(waitFor([&] { return cellsComplete(*panel) && cells(*panel).front()->model() == first; }));
        };
        awayAndBack();  // the far end's content is fetched, and flagged, the first time
        const auto before = fileWritten();
        awayAndBack();
        EXPECT_EQ(fileWritten(), before);
        panel->removeFromSuperview();
    }
}

}  // namespace
}  // namespace pellix
