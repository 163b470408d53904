// The canvas host on the screens of a phone and a tablet, as the editor places it between its top
// bar and its menu: the sample portrait fitted with the banner's room, the progress burst playing
// over the face. Written as PNGs for a person to look at.
#include "platform/core/Bundle.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "tests/canvas/CanvasHostTestSupport.hpp"

using namespace pellix;
using core::Rect2D;

namespace {

// The editor's bars around the canvas: the top bar under the status bar, the menu over the home
// indicator.
constexpr double kTopBar = 44, kMenu = 150;

// The host framed as on the editing screen of the profile's device, its picture loaded.
std::shared_ptr<GLCanvasContainerView> hostOnScreen(host::HeadlessHost& screen, const img::ImagePtr& picture) {
    const ui::DeviceProfile& profile = screen.profile();
    const double top = profile.safeAreaInsets.top + kTopBar;
    const Rect2D frame{{0, top}, {profile.screenSize.width, profile.screenSize.height - top - kMenu - profile.safeAreaInsets.bottom}};
    auto host = GLCanvasContainerView::loadFromNib(frame);
    host->setEditingImage(picture, nullptr, true);
    host->setScrollViewFrame({{0, 0}, frame.size});
    screen.window().addSubview(host);
    screen.window().layoutIfNeeded();
    core::RunLoop::runUntilIdle();
    return host;
}

}  // namespace

TEST(CanvasHostScreen, ThePortraitWithTheBurstOverItsFaceOnAPhoneAndATablet) {
    const ui::DeviceProfile saved = ui::Device::current().profile();
    const auto portrait = test::bundledImage("sample-portrait.png");
    ASSERT_NE(portrait, nullptr);
    auto& faces = MaskManager::shared();
    faces.image = portrait;
    faces.processImageWithCallback([] {});
    ASSERT_EQ(faces.faceCount(), 1);
    struct Case {
        ui::DeviceProfile profile;
        const char* file;
    };
    for (const Case& c : {Case{ui::DeviceProfile::phone(), "canvas_host_phone.png"}, Case{ui::DeviceProfile::pad(), "canvas_host_pad.png"}}) {
        SCOPED_TRACE(c.file);
        core::ScopedManualClock clock;
        test::ScopedRecordingAccessories recording;
        host::HeadlessHost screen(c.profile);
        auto host = hostOnScreen(screen, portrait);
        // Fitted into the room between the bars less twice the banner's height.
        const Rect2D picture = host->subViewsContainerView->convertRectTo(host->subViewsContainerView->bounds(), nullptr);
        const Rect2D viewport = host->scrollView->convertRectTo(host->scrollView->bounds(), nullptr);
        EXPECT_NEAR(picture.midX(), viewport.midX(), 1e-9);
        EXPECT_NEAR(picture.midY(), viewport.midY(), 1e-9);
        EXPECT_NEAR(std::min(viewport.width() - picture.width(), viewport.height() - 100 - picture.height()), 0, 1e-9);

        host->showProgressViews();
        host->animateProgressViews();
        core::RunLoop::runFor(0.2);  // the rays growing over the face
        const img::Bitmap frame = screen.renderFrame();
        EXPECT_EQ(frame.width(), int(c.profile.screenSize.width * c.profile.scale));
        // The burst's white rays show over the face.
        const Rect2D face = host->metalView->convertRectTo(host->canvas().faceRect(0), nullptr);
        int white = 0;
        for (int y = int(face.minY() * c.profile.scale); y < int(face.maxY() * c.profile.scale); ++y)
            for (int x = int(face.minX() * c.profile.scale); x < int(face.maxX() * c.profile.scale); ++x) {
                const std::uint8_t* p = frame.row(y) + 4 * x;
                white += p[0] > 245 && p[1] > 245 && p[2] > 245;
            }
        EXPECT_GT(white, 50);
        ASSERT_TRUE(img::Image::make(frame)->writePNG(test::outputPath(c.file)));
        core::RunLoop::runFor(1);
        EXPECT_TRUE(host->animateViewList.empty());
    }
    ui::Device::current().applyProfile(saved);
}
