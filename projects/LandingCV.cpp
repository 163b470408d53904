/*
 * Runs the home screen's body as a one-section list whose rows are whole panels. panelsToBeLoaded_
 * is the source for the row count, the sizes and the cells, so it is changed just before each
 * matching insert or delete. The looping video must stay first, since scrolling stretches it and
 * stops fatally without it. The My Projects panel is made on first use, put into the rows when
 * shown and taken out when hidden, but kept so that the same grid comes back. Build the list
 * through create(), which also fills the rows and sets the data source and delegate.
 */
#include "projects/LandingCV.hpp"

#include <algorithm>
#include <string>

#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "projects/LoopVideoCellNib.hpp"
#include "projects/ProjectCollectionView.hpp"

namespace pellix {

namespace {
// Of the five starting rows, this places My Projects after the second placeholder and before the
// last one.
constexpr std::size_t myProjectsRowIndex = 4;
// How far the list scrolls to bring the grid up when its row is out of sight: 157 of 375 points.
constexpr double gridRevealRatio = 0.4186666666666667;
// The room left under the grid's first row, besides that share of the width.
constexpr double gridRevealGap = 400;
constexpr double showBounceExtra = 375;
}  // namespace

void LandingCVCell::setPanel(const std::shared_ptr<LandingPanels>& panel) {
    panel_ = panel;
    addSubview(panel);
    layoutSubviews();
    panel->configurePanel();
}

void LandingCVCell::layoutSubviews() {
    auto panel = panel_.lock();
    // A panel can move to another cell while this one still refers to it; only the cell that now
    // holds it may size it.
    if (!panel || panel->superview() != this) return;
    const core::Rect2D area = bounds();
    // Bounds and centre are set instead of the frame because the video panel may carry a stretch
    // transform, under which a frame does not describe the untransformed size.
    panel->setBounds({{0, 0}, area.size});
    panel->setCenter({area.midX(), area.midY()});
}

void LandingCVCell::prepareForReuse() {
    // A copy, because removing a row changes the subviews during the loop. Panels are added to the
    // cell itself, beside its content view, which has to stay.
    const auto rows = subviews();
    for (const auto& row : rows)
        if (row.get() != &contentView()) row->removeFromSuperview();
    panel_.reset();
}

std::shared_ptr<LandingCV> LandingCV::create(core::Rect2D frame) {
    auto list = std::make_shared<LandingCV>(frame);
    list->awakeFromNib();
    return list;
}

LandingCV::LandingCV(core::Rect2D frame) : ui::CollectionView(frame, std::make_shared<ui::CollectionViewFlowLayout>()) {
    auto& layout = static_cast<ui::CollectionViewFlowLayout&>(*collectionViewLayout());
    layout.setMinimumLineSpacing(rowSpacing);
    layout.setMinimumInteritemSpacing(rowSpacing);
    // No room under the last row: Start New has a bar of its own under the list, so the list ends
    // where its last row does.
    registerCell(cellIdentifier, [] { return std::make_shared<LandingCVCell>(); });
}

void LandingCV::awakeFromNib() {
    // Needs an owning shared_ptr, so this cannot be done in the constructor; create() calls it
    // right after make_shared.
    const auto self = std::static_pointer_cast<LandingCV>(shared_from_this());
    auto video = LoopVideoCellNib::create();
    video->delegate = self;
    auto features = FeaturesNib::create();
    features->delegate = self;
    panelsToBeLoaded_ = {video, std::make_shared<PlaceHolderViews>(), features, std::make_shared<PlaceHolderViews>(),
                         std::make_shared<PlaceHolderViews>()};
    setDataSource(self);
    setDelegate(self);
    bounces = true;
    reloadData();
}

MyProjectsNib& LandingCV::myProjectsRow() {
    // The panel outlives its time in the list, so asking for the grid works while the row is
    // hidden, and a later show reuses it.
    if (!myProjectsPanel_) myProjectsPanel_ = MyProjectsNib::create();
    return *myProjectsPanel_;
}

LoopVideoCellNib* LandingCV::videoRow() const {
    return panelsToBeLoaded_.empty() ? nullptr : dynamic_cast<LoopVideoCellNib*>(panelsToBeLoaded_.front().get());
}

ProjectCollectionView& LandingCV::getProjectsCV() {
    core::log("LandingCV:: getProjectCV called");
    return *myProjectsRow().projectCV();
}

void LandingCV::showMyProjectsPanel() {
    // Hiding fades the panel to 0, and the same panel is shown again.
    if (myProjectsPanel_) myProjectsPanel_->setAlpha(1);
    core::log("LandingCV:: showMyProjectsPanel");
    const bool present = std::any_of(panelsToBeLoaded_.begin(), panelsToBeLoaded_.end(),
                                     [](const auto& row) { return dynamic_cast<MyProjectsNib*>(row.get()); });
    if (present) {
        // A short bounce of the insets shows the row's new count. The row takes it at the next
        // layout, the list's end with it: the grid may change its count after this call (a deleted
        // project leaves the store first).
        const ui::EdgeInsets kept = contentInset();
        setContentInset({0, 0, kept.bottom + showBounceExtra, 0});
        performBatchUpdates([this, kept] { ui::View::animate(0.3, [this, kept] { setContentInset(kept); }); });
        collectionViewLayout()->invalidateLayout();
        return;
    }
    // Inserting at index 4 is valid only with at least four rows already there.
    if (panelsToBeLoaded_.size() < myProjectsRowIndex) core::fatal("LandingCV:: a show needs at least 4 rows");
    // This call also makes the panel if there is none yet, so the pointer inserted next is not
    // null.
    myProjectsRow().setAlpha(1);
    // The row goes in before insertItems, since the list takes its count from panelsToBeLoaded_.
    panelsToBeLoaded_.insert(panelsToBeLoaded_.begin() + myProjectsRowIndex, myProjectsPanel_);
    insertItems({{0, static_cast<int>(myProjectsRowIndex)}});
    // Without a size there is nothing to scroll within, so the scroll waits for the first layout
    // that has one.
    if (bounds().isEmpty()) bringsMyProjectsIntoSight_ = true;
}

void LandingCV::layoutSubviews() {
    ui::CollectionView::layoutSubviews();
    if (!bringsMyProjectsIntoSight_ || bounds().isEmpty()) return;
    // Cleared before the scroll, so that a layout set off by it would not start it again.
    bringsMyProjectsIntoSight_ = false;
    bringMyProjectsIntoSight();
}

void LandingCV::bringMyProjectsIntoSight() {
    const auto row = std::find(panelsToBeLoaded_.begin(), panelsToBeLoaded_.end(), myProjectsPanel_);
    if (!myProjectsPanel_ || row == panelsToBeLoaded_.end()) return;
    const auto attributes = layoutAttributesForItem({0, static_cast<int>(row - panelsToBeLoaded_.begin())});
    if (!attributes) return;
    const core::Rect2D wanted = myProjectsPanel_->headingAndFirstLine();
    // A row's gap below the line, so that it does not end at the list's edge.
    const double top = attributes->frame().minY() + wanted.minY();
    const double bottom = attributes->frame().minY() + wanted.maxY() + rowSpacing;
    core::Point2D offset = contentOffset();
    // Scrolls down just far enough to show the bottom: for a view 600 high at offset 0 and a
    // bottom of 720, the offset becomes 120.
    if (bottom > offset.y + bounds().height()) offset.y = bottom - bounds().height();
    // The top wins when the part is higher than the view: with a top of 500 and a bottom of 1200,
    // the offset is 500 and not 600. It also scrolls back up when the top is above the view.
    offset.y = std::min(offset.y, top);
    scrollWithinEnds(offset);
}

void LandingCV::scrollWithinEnds(core::Point2D offset) {
    // Clamped first, so a target past either end that leads to the present offset sets nothing.
    offset = clampedContentOffset(offset);
    if (offset != contentOffset()) setContentOffset(offset);
}

void LandingCV::hideMyProjectsPanel() {
    core::log("LandingCV:: hideMyProjectsPanel");
    const auto found = std::find_if(panelsToBeLoaded_.begin(), panelsToBeLoaded_.end(),
                                    [](const auto& row) { return dynamic_cast<MyProjectsNib*>(row.get()); });
    if (found == panelsToBeLoaded_.end()) return;
    const std::shared_ptr<LandingPanels> row = *found;
    const std::weak_ptr<ui::View> weak = weak_from_this();
    // Three steps follow one another: the row fades, the list scrolls to its top, and only then is
    // the row deleted. The blocks hold the list weakly but the row strongly, so the row can still
    // be looked up by identity at the end.
    ui::View::animate(0.2, [&] { row->setAlpha(0); }, [weak, row](bool) {
        auto self = std::static_pointer_cast<LandingCV>(weak.lock());
        if (!self) return;
        ui::View::animate(0.3, [&] { self->setContentOffset({0, 0}); }, [weak, row](bool) {
            auto list = std::static_pointer_cast<LandingCV>(weak.lock());
            if (!list) return;
            // Found again: the rows may have changed while the row faded.
            auto& rows = list->panelsToBeLoaded_;
            const auto at = std::find(rows.begin(), rows.end(), row);
            // Another hide may have removed the row already; then there is nothing to delete.
            if (at == rows.end()) return;
            const int item = static_cast<int>(at - rows.begin());
            // As with the insert, the rows change before the list is told.
            rows.erase(at);
            list->deleteItems({{0, item}});
        });
    });
}

void LandingCV::makeProjectCVVisible() {
    const double w = bounds().size.width, h = bounds().size.height;
    core::Point2D offset = contentOffset();
    bool rowInSight = false;
    for (const auto& indexPath : indexPathsForVisibleItems())
        if (indexPath.item < static_cast<int>(panelsToBeLoaded_.size()) &&
            dynamic_cast<MyProjectsNib*>(panelsToBeLoaded_[static_cast<std::size_t>(indexPath.item)].get()))
            rowInSight = true;
    if (!rowInSight) {
        offset.y += gridRevealRatio * w;
        scrollWithinEnds(offset);
        return;
    }
    ProjectCollectionView& grid = *myProjectsPanel_->projectCV();
    if (grid.arrDataSource().empty()) return;
    const double y = grid.rectForItemAtIndexPath({0, 0}).origin.y;
    // For a view 375 wide and 667 high the limit is 667 - 400 - 157 = 110: a first cell at 180
    // scrolls the list by 70, and one at 110 or less leaves it still.
    const double c = y - (h - gridRevealGap - gridRevealRatio * w);
    if (c > 0) {
        offset.y += c;
        scrollWithinEnds(offset);
    }
}

void LandingCV::playVideo() {
    if (auto* row = videoRow()) row->playLoopVideo();
}

void LandingCV::stopVideo() {
    if (auto* row = videoRow()) row->stopLoopVideo();
}

int LandingCV::numberOfItemsInSection(ui::CollectionView&, int) {
    core::log("LandingCV:: cnt = " + std::to_string(panelsToBeLoaded_.size()));
    return static_cast<int>(panelsToBeLoaded_.size());
}

std::shared_ptr<ui::CollectionViewCell> LandingCV::cellForItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<LandingCVCell>(dequeueReusableCell(cellIdentifier, indexPath));
    if (!cell) core::fatal("FatalError: cell is not LandingCVCell type");
    const auto& row = panelsToBeLoaded_.at(static_cast<std::size_t>(indexPath.item));
    cell->setPanel(row);
    cell->setClipsToBounds(false);
    row->configurePanel();
    // The video row may draw outside its cell while stretched.
    cell->setClipsToBounds(indexPath.item != 0);
    return cell;
}

core::Size2D LandingCV::sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&, const ui::IndexPath& indexPath) {
    const double w = bounds().size.width;
    // An index outside the rows gets a height of zero instead of reading past the end.
    if (indexPath.item < 0 || indexPath.item >= static_cast<int>(panelsToBeLoaded_.size())) return {w, 0};
    LandingPanels& row = *panelsToBeLoaded_[static_cast<std::size_t>(indexPath.item)];
    const core::Size2D size{w, w * row.aspectRatioOfThisView()};
    // Sizing also has a side effect: the panel takes its new bounds here, before a cell lays it
    // out.
    row.setBounds({{0, 0}, size});
    return size;
}

void LandingCV::scrollViewDidScroll(ui::ScrollView&) {
    if (myProjectsPanel_) myProjectsPanel_->showPartInSight();
    const double y = contentOffset().y;
    LoopVideoCellNib* row = videoRow();
    // The row's height is needed at each scroll step, so no change to the rows may displace the
    // video from the front.
    if (!row) core::fatal("LandingCV:: the first row is not the looping video");
    const double h = bounds().size.width * row->aspectRatioOfThisView();
    if (y < 0 && h > 0) {
        // Pulled down by 60 with a row 300 high, s is 360 / 300 = 1.2. Scaling about the centre
        // adds 30 at each end, and the shift of y / 2 = -30 moves the row up, so its bottom edge
        // stays at 300 and its top reaches -60, the visible edge.
        const double s = (std::abs(y) + h) / h;
        row->setTransform(core::Affine::scale(1, s).concat(core::Affine::translation(0, y / 2)));
        row->applyStretch(s);
    } else {
        // Back within the list, the transform is cleared so that no stretch is left over.
        row->setTransform(core::Affine::identity());
    }
}

void LandingCV::featureSelected(const FeatureModel& model) {
    // The delegate is held weakly; once it is gone a selection does nothing.
    auto home = landingCVDelegate.lock();
    if (!home) return;
    // There is no default case, so a new feature type needs its own line here or its selection has
    // no effect.
    switch (model.type) {
    case FeatureType::editPhoto: home->openEditPhoto(); break;
    case FeatureType::smoothenSkin: home->openSmoothenSkin(); break;
    case FeatureType::applyAccessories: home->applyAccessories(); break;
    case FeatureType::whitenTeeth: home->openWhitenTeeth(); break;
    case FeatureType::reshapeFace: home->openReshapeFace(); break;
    case FeatureType::aestheticFilters: home->openAestheticFilters(); break;
    case FeatureType::makeup: home->openFaceMakeup(); break;
    }
}

}  // namespace pellix
