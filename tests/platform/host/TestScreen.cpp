/*
 * Builds a fixed view tree whose picture and tap count a test can check. The constructor hangs its
 * views under the controller's root view at the frames given as constants; drawing is left to the
 * host that shows the controller. A touch-up inside the button runs a handler that raises the
 * count and then rewrites the counter label from it, so the two stay in step.
 */
#include "tests/platform/host/TestScreen.hpp"

#include "platform/ui/GradientLayer.hpp"
#include "platform/ui/ImageView.hpp"

namespace pellix::host::test {
namespace {

std::shared_ptr<ui::View> filled(core::Rect2D frame, ui::Color color) {
    auto v = std::make_shared<ui::View>(frame);
    v->setBackgroundColor(color);
    return v;
}

}  // namespace

img::ImagePtr quadrantPicture() {
    img::Bitmap pixels(420, 420);
    // The scalars are in blue, green, red, alpha order, so {0, 0, 255, 255} is red and {0, 255,
    // 255, 255} is yellow. Index 3, blue, goes to the bottom right and index 2 to the bottom left.
    const cv::Scalar colours[4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 0, 255}};
    pixels.mat()(cv::Rect(0, 0, 210, 210)).setTo(colours[0]);
    pixels.mat()(cv::Rect(210, 0, 210, 210)).setTo(colours[1]);
    pixels.mat()(cv::Rect(210, 210, 210, 210)).setTo(colours[3]);
    pixels.mat()(cv::Rect(0, 210, 210, 210)).setTo(colours[2]);
    return img::Image::make(std::move(pixels), 3);
}

TestScreen::TestScreen() : controller(std::make_shared<ui::ViewController>()) {
    ui::View& root = controller->view();
    root.setBackgroundColor(ui::Color::gray(0.96));

    title = std::make_shared<ui::Label>(titleFrame, "Pellix");
    title->setFont(*ui::Font::named("Quicksand-Bold", 32));
    title->setTextColor({0.1, 0.1, 0.2, 1});
    title->setTextAlignment(ui::TextAlignment::center);
    root.addSubview(title);

    auto gradientHost = std::make_shared<ui::View>(gradientFrame);
    auto gradient = std::make_shared<ui::GradientLayer>();
    gradient->setFrame(gradientHost->bounds());
    gradient->setColors({{1, 0, 0, 1}, {0, 0, 1, 1}});
    gradientHost->layer().addSublayer(gradient);
    root.addSubview(gradientHost);

    auto card = filled(cardFrame, ui::Color::white());
    card->layer().setCornerRadius(20);
    card->layer().setShadowOpacity(0.5);
    card->layer().setShadowRadius(6);
    card->layer().setShadowOffset({0, 6});
    card->layer().setShadowPath(ui::ShadowPath{card->bounds(), 20});
    root.addSubview(card);

    auto picture = std::make_shared<ui::ImageView>(pictureFrame, quadrantPicture());
    root.addSubview(picture);

    button = std::make_shared<ui::Button>(ui::ButtonType::custom, buttonFrame);
    button->setBackgroundColor(ui::Color::systemBlue());
    button->layer().setCornerRadius(12);
    button->setTitle("Tap me", ui::controlStateNormal);
    button->titleLabel().setFont(*ui::Font::named("Quicksand-Medium", 20));
    // The handler holds a plain pointer to this object, so the TestScreen must stay where it is
    // for as long as the button can be tapped. It reads counter only on a tap, by when the label
    // below exists.
    button->addTarget(this, ui::controlTouchUpInside, [this](ui::Control&, const ui::TouchEvent*) { tapped(); });
    root.addSubview(button);

    counter = std::make_shared<ui::Label>(counterFrame, "Taps: 0");
    counter->setTextAlignment(ui::TextAlignment::center);
    counter->setTextColor({0.2, 0.2, 0.2, 1});
    root.addSubview(counter);
}

void TestScreen::tapped() {
    ++taps;
    counter->setText("Taps: " + std::to_string(taps));
}

}  // namespace pellix::host::test
