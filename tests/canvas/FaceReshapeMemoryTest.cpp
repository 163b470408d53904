#include <gtest/gtest.h>

#include "canvas/FaceReshapeMemory.hpp"

using namespace pellix;

TEST(FaceReshapeMemory, UndoAndRedoWalkTheChangesOfEveryFeatureAndFace) {
    FaceReshapeMemory memory;
    memory.reset(0);
    EXPECT_EQ(memory.storedSliderValue(0, 0), 0);
    // Slide smile (0) of face 0 to 0.5, then width (1) to 0.3, then face 1's smile to 0.7.
    for (const FaceReshapeEntry& change : {FaceReshapeEntry{0, 0.5f, 0}, {1, 0.3f, 0}, {0, 0.7f, 1}}) {
        memory.beginChange();
        memory.setLast(change);
    }
    EXPECT_EQ(memory.storedSliderValue(0, 0), 0.5f);
    EXPECT_EQ(memory.storedSliderValue(0, 1), 0) << "the newest change is not stored yet";
    EXPECT_EQ(memory.sliderListOf(1), (std::array<float, 4>{0.7f, 0, 0, 0}));
    EXPECT_EQ(memory.sliderListOf(0), (std::array<float, 4>{0.5f, 0.3f, 0, 0}));

    ASSERT_TRUE(memory.stepBack());
    EXPECT_EQ(memory.last(), (FaceReshapeEntry{1, 0.3f, 0}));
    ASSERT_TRUE(memory.stepBack());
    EXPECT_EQ(memory.last(), (FaceReshapeEntry{0, 0.5f, 0}));
    ASSERT_TRUE(memory.stepForward());
    ASSERT_TRUE(memory.stepForward());
    EXPECT_EQ(memory.last(), (FaceReshapeEntry{0, 0.7f, 1}));
    EXPECT_FALSE(memory.stepForward());
    EXPECT_EQ(memory.last(), (FaceReshapeEntry{0, 0.7f, 1}));
}

TEST(FaceReshapeMemory, EmptyListsStepNowhere) {
    FaceReshapeMemory memory;
    memory.reset(2);
    EXPECT_FALSE(memory.stepBack());
    EXPECT_FALSE(memory.stepForward());
    EXPECT_EQ(memory.last(), (FaceReshapeEntry{0, 0, 2}));
    EXPECT_EQ(memory.undoCount(), 0u);
    EXPECT_EQ(memory.redoCount(), 0u);
}

TEST(FaceReshapeMemory, AFullListDropsHiddenEntriesAndKeepsEveryFeaturesValue) {
    FaceReshapeMemory memory;
    memory.reset(0);
    // Feature 2 of face 1 is set once; then feature 0 of face 0 changes over and over.
    memory.beginChange();
    memory.setLast({2, 0.9f, 1});
    for (int i = 0; i < 2000; ++i) {
        memory.beginChange();
        memory.setLast({0, float(i) / 2000, 0});
    }
    EXPECT_EQ(memory.undoCount(), FaceReshapeMemory::capacity);
    EXPECT_EQ(memory.storedSliderValue(2, 1), 0.9f) << "a value set long ago is still known";
    EXPECT_EQ(memory.storedSliderValue(0, 0), 1998.0f / 2000);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(memory.stepBack());
    EXPECT_EQ(memory.last().slider, 1979.0f / 2000) << "recent steps are all there";
}
