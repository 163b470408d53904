/*
 * Shows an image and a title side by side over a background image, each picked from a table of
 * values per state. The setters store or erase an entry and then call refresh(), which resolves
 * the tables against the current state and pushes the results into three child views. A state
 * change takes the same path through stateDidChange(). Sizing and layout read back from those
 * children, so they rely on refresh() having run, which the constructor sees to.
 */
#include "platform/ui/Button.hpp"

#include <cmath>

namespace pellix::ui {

Button::Button(ButtonType type, core::Rect2D frame)
    : Control(frame),
      type_(type),
      background_(std::make_shared<ImageView>()),
      image_(std::make_shared<ImageView>()),
      title_(std::make_shared<Label>()) {
    title_->setFont(Font::systemFont(15));
    title_->setTextAlignment(TextAlignment::center);
    addSubview(background_);
    addSubview(image_);
    addSubview(title_);
    refresh();
}

// Tries the exact state, then the selected entry if the selected bit is set, then the normal one.
// With titles for normal and selected, a button both selected and highlighted shows the selected
// title, while one that is just highlighted shows the normal title.
template <class T>
std::optional<T> Button::lookUp(const std::map<unsigned, T>& values, unsigned state) {
    if (auto it = values.find(state); it != values.end()) return it->second;
    if (state & controlStateSelected)
        if (auto it = values.find(controlStateSelected); it != values.end()) return it->second;
    if (auto it = values.find(controlStateNormal); it != values.end()) return it->second;
    return std::nullopt;
}

// Passing no title erases the entry, so the state falls back through lookUp() again; a stored
// empty title is still an entry and stops the fallback.
void Button::setTitle(std::optional<std::string> title, ControlState state) {
    if (title)
        titles_[state] = std::move(*title);
    else
        titles_.erase(state);
    refresh();
}

// Gives the entry stored for this exact state, without the fallback that currentTitle() applies.
std::optional<std::string> Button::title(ControlState state) const {
    auto it = titles_.find(state);
    return it == titles_.end() ? std::nullopt : std::optional(it->second);
}

std::optional<std::string> Button::currentTitle() const { return lookUp(titles_, this->state()); }

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
    if (color)
        titleColors_[state] = *color;
    else
        titleColors_.erase(state);
    refresh();
}

std::optional<Color> Button::titleColor(ControlState state) const {
    auto it = titleColors_.find(state);
    return it == titleColors_.end() ? std::nullopt : std::optional(it->second);
}

Color Button::currentTitleColor() const {
    return lookUp(titleColors_, state()).value_or(type_ == ButtonType::system ? Color::systemBlue() : Color::white());
}

void Button::setImage(img::ImagePtr image, ControlState state) {
    if (image)
        images_[state] = std::move(image);
    else
        images_.erase(state);
    refresh();
}

img::ImagePtr Button::image(ControlState state) const {
    auto it = images_.find(state);
    return it == images_.end() ? nullptr : it->second;
}

img::ImagePtr Button::currentImage() const { return lookUp(images_, state()).value_or(nullptr); }

void Button::setBackgroundImage(img::ImagePtr image, ControlState state) {
    if (image)
        backgrounds_[state] = std::move(image);
    else
        backgrounds_.erase(state);
    refresh();
}

img::ImagePtr Button::backgroundImage(ControlState state) const {
    auto it = backgrounds_.find(state);
    return it == backgrounds_.end() ? nullptr : it->second;
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    contentEdgeInsets = insets;
    setNeedsLayout();
}

void Button::stateDidChange() { refresh(); }

void Button::refresh() {
    const auto title = currentTitle();
    title_->setText(title.value_or(""));
    title_->setHidden(!title || title->empty());
    title_->setTextColor(currentTitleColor());
    image_->setImage(currentImage());
    // Has to follow setImage(), as it tests what the view now holds.
    image_->setHidden(!image_->image());
    background_->setImage(lookUp(backgrounds_, state()).value_or(nullptr));
    background_->setHidden(!background_->image());
    // A system button without pictures for the pressed state dims while pressed.
    const bool dims = type_ == ButtonType::system && isHighlighted() && !titleColors_.count(controlStateHighlighted) &&
                      !images_.count(controlStateHighlighted);
    // Both alphas are written on each refresh, so the one after a press ends puts them back to 1.
    title_->setAlpha(dims ? 0.2 : 1);
    image_->setAlpha(dims ? 0.2 : 1);
    setNeedsLayout();
}

core::Size2D Button::sizeThatFits(core::Size2D) const {
    const core::Size2D imageSize = image_->image() ? image_->image()->size() : core::Size2D{};
    const core::Size2D titleSize = title_->isHidden() ? core::Size2D{} : title_->sizeThatFits({});
    const EdgeInsets& c = contentEdgeInsets;
    // Widths add up and the taller part sets the height: a 20 by 20 image, a 60 by 18 title and
    // insets of 5 on each side give 90 by 30.
    return {imageSize.width + titleSize.width + c.left + c.right,
            std::max(imageSize.height, titleSize.height) + c.top + c.bottom};
}

void Button::layoutSubviews() {
    background_->setFrame(bounds());
    const core::Rect2D content = contentEdgeInsets.inset(bounds());
    const core::Size2D imageSize = image_->image() ? image_->image()->size() : core::Size2D{};
    core::Size2D titleSize = title_->isHidden() ? core::Size2D{} : title_->sizeThatFits({});
    // The image keeps its width and the title gives way: in a content width of 100 beside a 30
    // wide image, a title wanting 90 gets 70. The max stops a negative width when the image alone
    // is too wide.
    titleSize.width = std::min(titleSize.width, std::max(0.0, content.width() - imageSize.width));
    const double left = content.midX() - (imageSize.width + titleSize.width) / 2;
    // An inset moves its part by half of it, as the part stays centred in the smaller area.
    auto shift = [](const EdgeInsets& e) { return core::Point2D{(e.left - e.right) / 2, (e.top - e.bottom) / 2}; };
    const core::Point2D is = shift(imageEdgeInsets), ts = shift(titleEdgeInsets);
    image_->setFrame({{left + is.x, content.midY() - imageSize.height / 2 + is.y}, imageSize});
    title_->setFrame({{left + imageSize.width + ts.x, content.midY() - titleSize.height / 2 + ts.y}, titleSize});
}

}  // namespace pellix::ui
