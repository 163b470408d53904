// Where the canvas's screen may differ from an earlier frame: what the undo snapshots rely on
// to read only the changed part of the screen.
#include <optional>

#include "tests/canvas/CanvasTestSupport.hpp"

using namespace pellix;
using test::CanvasOnScreen;

namespace {

// The frames taken after the mark: a redraw area each, or the whole frame.
using Frames = std::vector<std::optional<gpu::Region>>;

}  // namespace

TEST(CanvasScreenChanges, TheScreenDiffersFromAnEarlierFrameOnlyWhereTheFramesSinceRedrew) {
    const auto picture = test::portraitImage();
    const int width = int(picture->size().width), height = int(picture->size().height);
    struct Case {
        const char* what;
        Frames frames;
        // An empty region means that nothing was redrawn, while no value means that the canvas
        // cannot tell what changed.
        std::optional<gpu::Region> changed;
    };
    // All 200 frames redraw the same small area, so only their number can make the answer run out.
    const Frames many(200, gpu::Region{5, 5, 2, 2});
    // Separate areas are joined into their bounding box: right edge max(40, 310) = 310 and bottom
    // max(60, 210) = 210 give 300 by 190 from (10, 20).
    const Case cases[] = {
        {"no frame since", {}, gpu::Region{}},
        {"one partial frame", {gpu::Region{10, 20, 30, 40}}, gpu::Region{10, 20, 30, 40}},
        {"partial frames at two places", {gpu::Region{10, 20, 30, 40}, gpu::Region{300, 200, 10, 10}},
         gpu::Region{10, 20, 300, 190}},
        {"a whole frame between partial ones", {gpu::Region{10, 20, 30, 40}, std::nullopt, gpu::Region{300, 200, 10, 10}},
         gpu::Region{0, 0, width, height}},
        {"a frame reaching past the picture", {gpu::Region{width - 10, height - 10, 50, 50}},
         gpu::Region{width - 10, height - 10, 10, 10}},
        {"more frames than the canvas keeps", many, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasOnScreen s(picture);
        // Taken before the case's own frames, so that frames from setting up the canvas stay out
        // of the answer.
        const std::uint64_t mark = s.canvas->presentedFrames().value_or(0);
        for (const auto& frame : c.frames) frame ? s.canvas->getDrawable(*frame) : s.canvas->getDrawable();
        const auto changed = s.canvas->screenChangedSince(mark);
        ASSERT_EQ(changed.has_value(), c.changed.has_value());
        // Both are absent here, as the assertion above has matched them, so there is no region to
        // compare.
        if (!changed) continue;
        EXPECT_EQ(changed->x, c.changed->x);
        EXPECT_EQ(changed->y, c.changed->y);
        EXPECT_EQ(changed->width, c.changed->width);
        EXPECT_EQ(changed->height, c.changed->height);
        // The case's frames end at mark plus their number, so one more lies in the future and must
        // give no value, not an empty region.
        EXPECT_FALSE(s.canvas->screenChangedSince(mark + c.frames.size() + 1)) << "a frame not shown yet";
    }
}
