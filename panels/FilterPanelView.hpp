#pragma once
#include <optional>

#include "panels/CatalogueKinds.hpp"
#include "panels/RecordsPanel.hpp"

namespace pellix {

// The filter panel: the catalogue of the run, read at once from its holder and shared by every
// filter panel. Each panel gives all filter items one thumbnail of the photo being edited (its
// shorter side 64 points) on which the item cells show each filter's look; without a photo it
// shows the categories and selects none. Network changes do not concern it.
class FilterPanelView : public RecordsPanel<FilterKind> {
public:
    using RecordsPanel::RecordsPanel;

    const FilterPtr& activeFilter() const { return activeRecord(); }
    // None until the first binding; then the thumbnail, or none without a photo, for good.
    const std::optional<img::ImagePtr>& thumbImage() const { return thumbImage_; }
    void setupViews() override;

    // A picture of this size in points scaled so its shorter side is 64; none for a side of 0.
    static std::optional<core::Size2D> thumbnailSize(core::Size2D pictureSize);

private:
    // The active makeup project's edited picture, else its original one.
    img::ImagePtr projectPicture() const;
    void bindCategoryItems();

    std::optional<img::ImagePtr> thumbImage_;
};

}  // namespace pellix
