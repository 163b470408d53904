#pragma once
// What the panel tests share: the generated content tree served over HTTP (or read from its
// file:// default), the catalogue holders and makeup catalogue of the test, a network switch,
// a window to tap in, the analytics file, and a stand-in owner that keeps what it was handed.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panels/CataloguePanels.hpp"
#include "panels/FilterPanelView.hpp"
#include "panels/LightFXPanelView.hpp"
#include "panels/MakeupPanels.hpp"
#include "platform/cloud/CloudOptions.hpp"
#include "platform/cloud/RealtimeDatabaseSource.hpp"
#include "platform/core/Clock.hpp"
#include "platform/host/PointerInput.hpp"
#include "platform/net/ImageDownloader.hpp"
#include "platform/ui/Compositor.hpp"
#include "projects/ProjectType.hpp"
#include "services/AnalyticConfig.hpp"
#include "tests/content/MakeupFixture.hpp"
#include "tests/editor/MenuBarTestSupport.hpp"
#include "tests/platform/cloud/AnalyticsEvents.hpp"
#include "tests/support/Portrait.hpp"

namespace pellix::test {

// The owner of a panel as the menu bar is: it keeps every record handed over.
struct StandInOwner : AccesoriesPanelDelegate {
    std::vector<std::pair<Tool, PanelRecord>> chosen;
    void didSelectItem(Tool tool, const PanelRecord& item) override { chosen.emplace_back(tool, item); }
    const void* lastRecord() const {
        if (chosen.empty()) return nullptr;
        return std::visit([](const auto& r) -> const void* { return r.get(); }, chosen.back().second.record);
    }
};

// How the buttons of a tool's panel begin in its events.
inline std::string panelButtons(Tool tool) {
    switch (tool) {
    case Tool::Filters: return "edit-filters";
    case Tool::LightFX: return "edit-adjust-light fx";
    case Tool::Eye: return "edit-eye";
    case Tool::Lip: return "edit-lip";
    default: return "edit-hair";
    }
}

// The five catalogue tools, and their names as test names take them.
inline const auto everyPanel = ::testing::Values(Tool::Lip, Tool::Hair, Tool::Eye, Tool::Filters, Tool::LightFX);
inline std::string testName(Tool tool) {
    std::string text(tool.rawValue());
    std::erase(text, ' ');
    return text;
}

// The catalogue record a panel's item stands for, whatever the panel.
inline const void* recordOf(const AccessoryCategoryItemModel& item) {
    if (item.filter) return item.filter.get();
    if (item.lightFX) return item.lightFX.get();
    if (item.lipRecolorModel) return item.lipRecolorModel.get();
    if (item.hairRecolorModel) return item.hairRecolorModel.get();
    return item.eyeLashModel.get();
}

class PanelFixture : public MakeupFixture {
protected:
    core::ScopedManualClock clock;
    std::atomic<bool> online{true};
    net::ZVRInternetConnection connection{[this] { return online.load(); }};
    std::vector<std::string> alerts;
    std::unique_ptr<FilterContentManager> filters;
    std::unique_ptr<LightFXContentManager> lights;
    std::shared_ptr<MakeupDataManager> makeup;
    std::unique_ptr<ProjectManager> projects;
    std::shared_ptr<StandInOwner> owner = std::make_shared<StandInOwner>();
    std::shared_ptr<ui::Window> window;
    AnalyticBuildSettings savedBuild;

    // The content of the file:// default: the generated database and tree as the app reads them.
    std::unique_ptr<AccessoryFirebaseDatamanager> fileLocations;

    void SetUp() override {
        MakeupFixture::SetUp();
        savedBuild = AnalyticConfig::buildSettings();
        cloud::CloudOptions options;
        options.analyticsFile = "events.jsonl";
        cloud::CloudApp::configure(options);
        net::ImageDownloader::shared().clearMemory();
        net::ImageDownloader::shared().clearFailedURLs();
        connection.setAlertPresenter([this](const std::string& text, int) { alerts.push_back(text); });
        startRun();
        const ui::DeviceProfile phone = ui::DeviceProfile::phone();
        window = makeWindow(phone.screenSize.width, 400);
    }
    void TearDown() override {
        window.reset();
        core::RunLoop::runUntilIdle();
        AnalyticConfig::setBuildSettings(savedBuild);
    }

    // A new run of the app: holders and catalogues read afresh from what is stored.
    void startRun() {
        filters = std::make_unique<FilterContentManager>();
        lights = std::make_unique<LightFXContentManager>();
        makeup = std::make_shared<MakeupDataManager>(database, locations);
        projects = std::make_unique<ProjectManager>();
    }
    // The photo being edited: a makeup project of the real portrait, active.
    void givePortraitProject() {
        projects->createProjectForType(ProjectTypeMakeup).value()->setOriginalImage(portraitImage());
    }
    // From now on the content comes from the file:// default tree.
    void useFileDefault() {
        fileLocations = std::make_unique<AccessoryFirebaseDatamanager>(
            cloud::Database(std::make_shared<cloud::DocumentFileSource>(*core::Bundle::path("content/database.json"))),
            ContentServer::configured());
        makeup = std::make_shared<MakeupDataManager>(
            cloud::Database(std::make_shared<cloud::DocumentFileSource>(*core::Bundle::path("content/database.json"))),
            *fileLocations);
    }

    PanelServices services() const {
        PanelServices s;
        s.locations = fileLocations ? fileLocations.get() : &locations;
        s.connection = const_cast<net::ZVRInternetConnection*>(&connection);
        s.filters = filters.get();
        s.lightEffects = lights.get();
        s.projects = projects.get();
        s.makeup = makeup;
        return s;
    }

    // The panel of a tool across the window, owned by the stand-in owner.
    std::shared_ptr<CataloguePanel> showPanel(Tool tool) {
        auto made = std::dynamic_pointer_cast<CataloguePanel>(
            makeCataloguePanel(tool, {{0, 200}, {window->bounds().width(), 94}}, services()));
        made->accessoriesPanelDelegate = owner;
        made->setBackgroundColor(ui::Color::white());
        window->addSubview(made);
        settle();
        return made;
    }

    // The network goes down or comes back, as the reachability service tells it.
    void setOnline(bool up) {
        online = up;
        connection.recheck();
        settle();
    }

    // Lets queued calls, animations and layouts finish (the clock is a manual one).
    void settle() {
        core::RunLoop::runFor(1);
        window->layoutIfNeeded();
    }
    // Runs the main queue until the condition holds, then settles.
    ::testing::AssertionResult waitFor(const std::function<bool()>& condition, double seconds = 20) {
        const bool held = core::RunLoop::runUntil([&] {
            window->layoutIfNeeded();
            return condition();
        }, seconds);
        settle();
        return held ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "timed out";
    }

    static AccessoryCategoryItemView& items(const CataloguePanel& panel) { return *panel.accessoryCategoryItemView(); }
    static AccesoryCategoryView& tabs(const CataloguePanel& panel) { return *panel.accessoriesCategoryView(); }

    bool categoryOneShown(const CataloguePanel& panel) const {
        return panel.categories().size() > 1 && tabs(panel).selectedCategory == panel.categories()[1] &&
               items(panel).selectedCategoryNo == 1;
    }
    // The item cells in sight, left to right.
    static std::vector<std::shared_ptr<AccessoriesCategoryItemCell>> cells(const CataloguePanel& panel) {
        std::vector<std::shared_ptr<AccessoriesCategoryItemCell>> found;
        auto paths = items(panel).indexPathsForVisibleItems();
        std::sort(paths.begin(), paths.end());
        for (const auto& p : paths)
            if (auto cell = std::dynamic_pointer_cast<AccessoriesCategoryItemCell>(items(panel).cellForItem(p)))
                found.push_back(cell);
        return found;
    }
    // Every cell in sight has its content and shows it, without a spinner.
    static bool cellsComplete(const CataloguePanel& panel) {
        const auto shown = cells(panel);
        return !shown.empty() && std::all_of(shown.begin(), shown.end(), [](const auto& cell) {
            return cell->model() && AccessoryCategoryItemView::isReady(*cell->model()) && cell->activityView()->isHidden() &&
                   cell->imageView()->image() && cell->imageView()->image() != AccessoriesCategoryItemCell::placeholder();
        });
    }
    // Every cell in sight gave up on its content.
    static bool cellsFailed(const CataloguePanel& panel) {
        const auto shown = cells(panel);
        return !shown.empty() && std::all_of(shown.begin(), shown.end(), [](const auto& cell) {
            return cell->failure() && cell->activityView()->isHidden() && cell->imageView()->image() == AccessoriesCategoryItemCell::placeholder();
        });
    }

    void tap(const ui::View& view) { Finger(*window).tap(centreInWindow(view)); }
    void tapItem(const CataloguePanel& panel, int row) { tap(*items(panel).cellForItem({0, row})); }
    void tapCategory(const CataloguePanel& panel, int index) { tap(*tabs(panel).cellForItem({0, index})); }
    // A click on an item, as the desktop host passes the mouse on.
    void clickItem(const CataloguePanel& panel, int row) {
        host::PointerInput pointer(*window);
        const core::Point2D at = centreInWindow(*items(panel).cellForItem({0, row}));
        pointer.press(at, core::Clock::current().now());
        pointer.release(at, core::Clock::current().now());
    }

    // The panel over a band of the window, at twice its size, for a person to look at.
    void render(const ui::View& view, const std::string& name) {
        window->layoutIfNeeded();
        const auto picture = ui::Compositor::render(view, 2);
        ASSERT_TRUE(picture);
        ASSERT_TRUE(img::Image::make(*picture)->writePNG(outputPath(name)));
    }

    // The analytics lines written so far, as {name, params}, without their times.
    static std::vector<nlohmann::json> events() {
        std::vector<nlohmann::json> found;
        for (auto e : recordedEvents()) {
            e.erase("ts");
            found.push_back(e);
        }
        return found;
    }
    // "Clicked" on the editing screen as the file records it: the tracker writes blanks as "_".
    static nlohmann::json clicked(std::string button) {
        std::replace(button.begin(), button.end(), ' ', '_');
        return {{"name", "Clicked"}, {"params", {{"screen_name", "edit"}, {"button_name", button}}}};
    }
};

}  // namespace pellix::test
