/*
 * Checks the undo of whole applied tools, with small grey pictures whose value tells them apart.
 * The editor hands the manager the picture it is about to replace; on undo or redo it registers
 * the picture now shown for the opposite direction and then takes the one from the state. The
 * tests cover titles, the limit of twenty steps and calls with an empty history.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/ProjectUndoManager.hpp"

using namespace pellix;

namespace {

img::ImagePtr pictureOf(int value) {
    img::Bitmap pixels(2, 2);
    pixels.mat().setTo(cv::Scalar(value, value, value, 255));
    return img::Image::make(std::move(pixels));
}

// A missing picture gives -1, which no byte value can equal.
int valueOf(const img::ImagePtr& picture) { return picture ? picture->pixels()->row(0)[0] : -1; }

// The editor's side: it shows a picture and registers the opposite of each step it undoes.
struct Editor : ProjectUndoManagerDelegate {
    ProjectUndoManager manager;
    img::ImagePtr shown = pictureOf(0);
    std::vector<std::string> calls;

    Editor() { manager.delegate = this; }
    // The manager is a member and outlives this body, so it must not keep pointing at an editor
    // being destroyed.
    ~Editor() override { manager.delegate = nullptr; }

    void apply(int value, const std::string& tool) {
        manager.registerUndoAction(ProjectUndoManager::actionName(tool), shown);
        shown = pictureOf(value);
    }
    void projectUndoManagerUndoAction(ProjectUndoManager& m, const std::string& action,
                                      const ProjectUndoStatePtr& state) override {
        calls.push_back("undo " + state->actionTitle());
        // The shown picture has to be registered before the next line replaces it, or redo would
        // bring back the undone state.
        m.registerRedoAction(action, shown);
        shown = state->media();
    }
    void projectUndoManagerRedoAction(ProjectUndoManager& m, const std::string& action,
                                      const ProjectUndoStatePtr& state) override {
        calls.push_back("redo " + state->actionTitle());
        m.registerUndoAction(action, shown);
        shown = state->media();
    }
    void updateUIState(UndoManagerProtocol& m) override {
        calls.push_back(std::string("ui ") + (m.canUndo() ? "u" : "") + (m.canRedo() ? "r" : ""));
    }
};

}  // namespace

TEST(ProjectUndoManager, TitlesAreWhatFollowsTheLastColon) {
    const std::pair<std::string, std::string> cases[] = {
        {"3F2C:FilterMain", "FilterMain"}, {"a:b:c", "c"}, {"Retouch", "Retouch"}, {"x:", ""}, {"", ""}};
    for (const auto& [action, title] : cases) EXPECT_EQ(ProjectUndoManager::parsedActionTitle(action), title) << action;
    const std::string name = ProjectUndoManager::actionName("Teeth");
    // The name is a 36-character prefix, a colon and the five letters of "Teeth", 42 in all.
    EXPECT_EQ(name.size(), 36u + 1 + 5);
    EXPECT_EQ(ProjectUndoManager::parsedActionTitle(name), "Teeth");
}

TEST(ProjectUndoManager, KeepsTwentyAppliedToolsWithTheirTitles) {
    Editor editor;
    // Tool n shows the value 10 * n, so the pictures run from 10 to 210 and each undo lowers the
    // value by 10.
    for (int tool = 1; tool <= 21; ++tool) editor.apply(tool * 10, "Tool" + std::to_string(tool));
    std::vector<std::string> titles;
    while (editor.manager.canUndo()) {
        const int before = valueOf(editor.shown);
        editor.manager.undo();
        EXPECT_EQ(valueOf(editor.shown), before - 10) << "each undo shows the picture before that tool";
        // The last call is the button update, so the undo itself is the one before it.
        titles.push_back(editor.calls[editor.calls.size() - 2]);
    }
    ASSERT_EQ(titles.size(), 20u);
    EXPECT_EQ(titles.front(), "undo Tool21");
    EXPECT_EQ(titles.back(), "undo Tool2") << "the first tool's step was dropped";
    // The undos stop at the first tool's picture, 10, and not at the initial 0.
    EXPECT_EQ(valueOf(editor.shown), 10);
    editor.manager.redo();
    EXPECT_EQ(valueOf(editor.shown), 20);
    EXPECT_EQ(editor.calls.back(), "ui ur");
    EXPECT_EQ(editor.calls[editor.calls.size() - 2], "redo Tool2");
}

TEST(ProjectUndoManager, NothingToUndoTellsNobody) {
    Editor editor;
    editor.manager.undo();
    editor.manager.redo();
    EXPECT_TRUE(editor.calls.empty());
    editor.apply(1, "A");
    editor.manager.clearUndoRedo();
    EXPECT_FALSE(editor.manager.canUndo());
}
