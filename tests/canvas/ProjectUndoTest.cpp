#include "render/ProjectUndoManager.hpp"
#include "tests/canvas/CanvasTestSupport.hpp"

using namespace pellix;
using test::CanvasOnScreen;

namespace {

// The editing screen's part in the project history: before a tool is applied it registers the
// edited picture under "<UUID>:<tool>", and it answers undo and redo by registering the opposite
// and putting the state's picture back into the canvas.
struct EditingScreen : ProjectUndoManagerDelegate {
    explicit EditingScreen(MetalCanvasView& canvas) : canvas(canvas) { history.delegate = this; }
    ~EditingScreen() override { history.delegate = nullptr; }

    void apply(const std::string& tool) {
        if (canvas.hasChanges()) history.registerUndoAction(ProjectUndoManager::actionName(tool), canvas.currentImage());
        canvas.applyChanges();
        canvas.updateImage(canvas.currentImage(), std::nullopt);
    }
    void projectUndoManagerUndoAction(ProjectUndoManager& manager, const std::string& action,
                                      const ProjectUndoStatePtr& state) override {
        titles.push_back(state->actionTitle());
        manager.registerRedoAction(action, canvas.currentImage());
        canvas.updateImage(state->media(), action);
    }
    void projectUndoManagerRedoAction(ProjectUndoManager& manager, const std::string& action,
                                      const ProjectUndoStatePtr& state) override {
        titles.push_back(state->actionTitle());
        manager.registerUndoAction(action, canvas.currentImage());
        canvas.updateImage(state->media(), action);
    }

    MetalCanvasView& canvas;
    ProjectUndoManager history;
    std::vector<std::string> titles;
};

}  // namespace

TEST(ProjectUndo, KeepsTwentyAppliedToolsWithTheirTitlesAndTheirPictures) {
    CanvasOnScreen s(test::portraitImage());
    s.canvas->setZoomScale(3);
    EditingScreen screen(*s.canvas);
    std::vector<test::Bytes> pictures{s.edited()};
    for (int tool = 1; tool <= 21; ++tool) {
        s.canvas->activateTint({0.04f * tool, 0.5f, 1 - 0.04f * tool, 1});
        s.stroke({20.0 * tool, 30.0 + 20 * tool}, {20.0 * tool + 40, 60.0 + 20 * tool});
        screen.apply("Tool" + std::to_string(tool));
        pictures.push_back(s.edited());
        ASSERT_NE(pictures[tool], pictures[tool - 1]);
    }
    s.canvas->discardChanges();
    screen.apply("Nothing");  // no change: no step
    for (int tool = 21; tool >= 2; --tool) {
        ASSERT_TRUE(screen.history.canUndo());
        screen.history.undo();
        EXPECT_EQ(s.edited(), pictures[tool - 1]) << "undo of tool " << tool;
        EXPECT_EQ(s.screen(), pictures[tool - 1]);
        EXPECT_EQ(screen.titles.back(), "Tool" + std::to_string(tool));
    }
    EXPECT_FALSE(screen.history.canUndo()) << "twenty steps: the first tool's is gone";
    screen.history.redo();
    EXPECT_EQ(s.edited(), pictures[2]);
    EXPECT_EQ(screen.titles.back(), "Tool2");

    // A stroke after a project undo starts from the picture put back.
    s.canvas->activateTint();
    s.stroke({400, 400}, {450, 450});
    s.canvas->undo();
    EXPECT_EQ(s.screen(), pictures[2]);
}
