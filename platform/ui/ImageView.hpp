#pragma once
#include "platform/image/Image.hpp"
#include "platform/ui/View.hpp"

namespace pellix::ui {

// Shows a picture upright, stretched over its bounds.
class ImageView : public View {
public:
    explicit ImageView(std::shared_ptr<img::Image> image = nullptr);
    std::shared_ptr<img::Image> image;
    void drawContent(img::Bitmap& target, double scale) const override;
};

}  // namespace pellix::ui
