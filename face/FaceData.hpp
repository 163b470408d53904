#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "content/EyelashModel.hpp"
#include "face/FaceMask.hpp"
#include "face/FaceLandMark.hpp"
#include "face/OutputType.hpp"
#include "platform/core/DispatchQueue.hpp"
#include "platform/gpu/ImageKernels.hpp"
#include "platform/image/Image.hpp"
#include "platform/ui/View.hpp"

namespace pellix {

class ModelManager;

// One face's part masks (white is the part, kept small; see FaceMask) and the boxes they were cut from,
// built on demand on the mask-processing queue; completions arrive on the main queue.
class FaceData : public std::enable_shared_from_this<FaceData> {
public:
    // Records are shared: a queued build keeps its record alive.
    explicit FaceData(FaceLandMarkPtr landmark);

    FaceMaskPtr mask_hair;
    FaceMaskPtr mask_beard;  // the facial hair the hair build finds
    FaceMaskPtr mask_lip_up;
    FaceMaskPtr mask_lip_lower;
    FaceMaskPtr mask_teeth;
    const FaceLandMarkPtr landmark;
    std::optional<core::Rect2D> hairbox;
    std::optional<core::Rect2D> lipbox;
    std::optional<core::Rect2D> teethbox;
    std::optional<core::Rect2D> beardbox;  // the whole photo, with mask_beard
    std::optional<std::vector<std::shared_ptr<ui::View>>> eyeLashEditingControlView;
    std::optional<int> touchActiveViewIndex;
    const std::vector<int> eyeLashLandMarkPointIndexs{8, 10, 12, 16, 18, 20};
    std::vector<core::Point2D> storedEyelashPoints;

    // The serial queue every mask build of every face runs on.
    static core::DispatchQueue& maskProcessingQueue();

    std::optional<core::Rect2D> boundingBox(OutputType type) const;

    void processLipMask(std::shared_ptr<img::Image> image, std::function<void()> completion);
    void processHairMask(std::shared_ptr<img::Image> image, std::function<void()> completion);
    void processTeethMask(std::shared_ptr<img::Image> image, std::function<void()> completion);
    // The lip, teeth and hair masks of every record, as one task of the mask queue: the faces are
    // built side by side across the cores, each with a runner of its own. Every record's masks
    // are published on the main queue in the records' order, then the completion is called there.
    static void processAllMasks(const std::vector<std::shared_ptr<FaceData>>& records,
                                std::shared_ptr<img::Image> image, std::function<void()> completion);

    // The eyelash handles, one on each of the six eyelash points (main thread). A zoom scale
    // that is not a positive number counts as 1.
    // Whether the landmark has the six eyelash points: the handle operations need them.
    bool hasEyelashPoints() const { return landmark && landmark->numberOfPoint() > eyeLashLandMarkPointIndexs.back(); }
    // Replaces the handles with six new ones on the view, whose coordinates are the picture's.
    void addEyelashControlViews(ui::View& view, double zoomScale);
    void removeEyelashControlViews();
    // Keeps the handles at their size on the screen.
    void scaleEyelashControlViews(double zoomScale);
    // The first handle within a handle's width of the point becomes the one dragged; a miss
    // keeps the one before.
    void selectEyelashControl(core::Point2D point);
    // The dragged handle and its landmark point go to the point (an apex handle only up or
    // down), kept inside the view the handles are on.
    void moveSelectedEyelashControl(core::Point2D point);
    void endEyelashControlTouch() { touchActiveViewIndex.reset(); }
    void storeEyelashPoints();
    void clearStoredEyelashPoints() { storedEyelashPoints.clear(); }
    // Puts the stored points back; nothing when none are stored.
    void restoreEyelashPoints();
    // The six clip-space vertices (12 floats) of one eye's eyelash strip: two quads sharing their
    // middle edge, seated on the eye's corners and lid apex. With `isRightEye` the points 8, 10,
    // 12 (the picture ends at 12 and reaches back towards 8), else 16, 18, 20 (it starts at 16).
    // The picture's width over the corners' distance is its width over `baseWidth`, its height
    // over the apex's height above the corner line its height over `apexHeight`; the strip turns
    // with the line through the corners. Corners on one point give a strip of no area. The
    // item's picture and the eyelash points must be present; `width` and `height` are the
    // target's size in picture units.
    std::vector<float> eyelashVertices(bool isRightEye, const EyelashModel& eyelash, double width, double height) const;

    // GPU clean-up of a mask texture; each commits its work without waiting.
    static gpu::TexturePtr applyMedian(const gpu::TexturePtr& texture);
    static void applyGaussianBlur(const gpu::TexturePtr& texture);
    static gpu::TexturePtr applyMorphology(const gpu::TexturePtr& texture, const std::string& label,
                                           gpu::Morphology filter, double factor);
    // Median diameter and morphology side: the larger side × factor, cut to an integer, at
    // least 3 and odd.
    static int kernelSize(int width, int height, double factor);

private:
    // What a build reads of the faces, copied on the calling thread when the build is asked for:
    // the eyelash handles move the points on the main thread while the build runs.
    struct Faces {
        FaceLandMark face;
        std::vector<FaceLandMark> others;  // the photo's other faces, for the hair build
    };
    // Sets the record's fields from a finished build; runs on the main queue.
    using Publish = std::function<void(FaceData&)>;
    using Work = std::function<Publish(const Faces&)>;

    // Runs `work` on the mask queue with a copy of the faces, then publishes what it made and
    // calls the completion, both on the main queue.
    void build(Work work, std::function<void()> completion, bool withOthers = false);
    std::vector<FaceLandMark> otherFacesOfThePhoto() const;
    static Publish buildLips(const img::Image& image, const FaceLandMark& face, ModelManager& runner);
    static Publish buildHair(const std::shared_ptr<img::Image>& image, const Faces& faces, ModelManager& runner);
    static Publish buildTeeth(const img::Image& image, const FaceLandMark& face, ModelManager& runner);
};

}  // namespace pellix
