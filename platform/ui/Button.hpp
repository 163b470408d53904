#pragma once
#include <map>
#include <optional>
#include <string>

#include "platform/ui/Control.hpp"
#include "platform/ui/EdgeInsets.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"

namespace pellix::ui {

enum class ButtonType { custom, system };

// A control showing a picture beside a title, both centred, over an optional background picture.
// Title, title colour, picture and background are set per state; a state without its own value
// shows the selected one (when selected) or the normal one.
class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::custom, core::Rect2D frame = {});

    ButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, ControlState state);
    std::optional<std::string> title(ControlState state) const;
    std::optional<std::string> currentTitle() const;
    void setTitleColor(std::optional<Color> color, ControlState state);
    std::optional<Color> titleColor(ControlState state) const;
    Color currentTitleColor() const;
    void setImage(img::ImagePtr image, ControlState state);
    img::ImagePtr image(ControlState state) const;
    img::ImagePtr currentImage() const;
    void setBackgroundImage(img::ImagePtr image, ControlState state);
    img::ImagePtr backgroundImage(ControlState state) const;

    Label& titleLabel() const { return *title_; }
    ImageView& imageView() const { return *image_; }

    // Each inset shrinks the area its part is centred in.
    EdgeInsets contentEdgeInsets, imageEdgeInsets, titleEdgeInsets;
    void setContentEdgeInsets(const EdgeInsets& insets);

    core::Size2D sizeThatFits(core::Size2D size) const override;
    void layoutSubviews() override;

protected:
    void stateDidChange() override;

private:
    template <class T>
    static std::optional<T> lookUp(const std::map<unsigned, T>& values, unsigned state);
    void refresh();

    ButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, img::ImagePtr> images_;
    std::map<unsigned, img::ImagePtr> backgrounds_;
    std::shared_ptr<ImageView> background_;
    std::shared_ptr<ImageView> image_;
    std::shared_ptr<Label> title_;
};

}  // namespace pellix::ui
