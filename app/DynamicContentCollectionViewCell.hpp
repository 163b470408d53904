#pragma once
#include <memory>

#include "app/DynamicContent.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CollectionViewCell.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"

namespace pellix {

// A promotion card: its picture behind a title, a subtitle and an action button; a dimmed
// waiting view shows until the picture arrives.
class DynamicContentCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "Cell";
    static constexpr int activityIndicatorTag = 10001;
    static constexpr double cornerRadius = 12;

    DynamicContentCollectionViewCell();

    void setContent(std::shared_ptr<const DynamicContent> content);
    const std::shared_ptr<const DynamicContent>& content() const { return content_; }
    void configureCellWithContent(const DynamicContent& content);
    void adjustViews();
    void btnGetNowPressed();
    void showActivityIndicator();
    void hideActivityIndicator();
    // A soft black shadow a little below the label's text, at the opacity; drawn once at the
    // screen's scale.
    static void addShadowToLabel(ui::Label& label, double opacity);

    void layoutSubviews() override;
    void prepareForReuse() override;

    std::shared_ptr<ui::Label> lblHeader, lblSubHeader;
    std::shared_ptr<ui::Button> btnGetNow;
    std::shared_ptr<ui::ImageView> imgView;

private:
    std::shared_ptr<ui::View> activityIndicator_;
    std::shared_ptr<const DynamicContent> content_;
};

}  // namespace pellix
