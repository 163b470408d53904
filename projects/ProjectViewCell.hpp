#pragma once
#include <memory>
#include <string>

#include "foundation/UIHighlightableCVCell.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ProgressHud.hpp"
#include "platform/ui/VisualEffectView.hpp"
#include "projects/ProjectCollectionView.hpp"

namespace pellix {

// One project of the grid: its thumbnail (a placeholder when it has none), the project-type badge
// and a delete button, with the pressed look.
class ProjectViewCell : public UIHighlightableCVCell {
public:
    static constexpr double layoutCornerRadius = 12;

    explicit ProjectViewCell(core::Rect2D frame = {});

    ui::ImageView& imgViewThumbneil() const { return *imgViewThumbneil_; }
    ui::VisualEffectView& blurProjectType() const { return *blurProjectType_; }
    ui::ImageView& imgViewProjectType() const { return *imgViewProjectType_; }
    ui::VisualEffectView& effectView() const { return *effectView_; }
    ui::Label& lblTitle() const { return *lblTitle_; }
    ui::Button& deleteButton() const { return *deleteButton_; }

    CellModelPtr cellModel;
    std::weak_ptr<ProjectCVCellDelegate> projectCVCellDelegate;
    std::string strThumbId;

    // The picture, or the placeholder when there is none.
    void showThumbnail(img::ImagePtr picture);
    bool showsPlaceholder() const { return !imgViewThumbneil_->image(); }
    // The spinner (tag 10001) while an inspiration picture loads.
    void showActivityIndicator();
    void hideActivityIndicator();
    bool isActivityIndicatorShown();

    void layoutSubviews() override;
    void prepareForReuse() override;

private:
    std::shared_ptr<ui::ImageView> imgViewThumbneil_;
    std::shared_ptr<ui::VisualEffectView> blurProjectType_;
    std::shared_ptr<ui::ImageView> imgViewProjectType_;
    std::shared_ptr<ui::VisualEffectView> effectView_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::Button> deleteButton_;
    std::shared_ptr<ui::ActivityIndicatorView> indicator_;
};

}  // namespace pellix
