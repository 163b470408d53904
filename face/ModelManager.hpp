#pragma once
#include <array>
#include <memory>
#include <optional>

#include "face/FaceLandMark.hpp"
#include "face/FaceMask.hpp"
#include "face/MultiArrayStorage.hpp"
#include "face/OutputType.hpp"
#include "face/PlusMinusDrawer.hpp"
#include "platform/ml/FaceHint.hpp"
#include "platform/ml/Model.hpp"
#include "render/RenderingResources.hpp"

namespace pellix {

// The one runner of the face-parsing and hair models over a crop of the photo: part masks of the
// crop's size (white is the part), one cached per part, and the photo-sized hair matte of a face.
// The shared runner is used from the mask-processing queue only, one operation at a time; builds
// that run beside each other take a runner of their own (`anotherRunner`).
class ModelManager {
public:
    static ModelManager& shared();
    // A runner of its own over the same loaded models: its crop, outputs and memo are its own, so
    // that it can run beside this one on another thread.
    std::unique_ptr<ModelManager> anotherRunner() const;

    std::shared_ptr<ml::Model> coreMLRequest;      // face parsing
    std::shared_ptr<ml::Model> coreMLRequestHair;  // hair segmentation
    MultiArrayStoragePtr allSegmentationOutput;
    MultiArrayStoragePtr hairSegmentationOutput;
    gpu::TexturePtr imageTexture;
    std::array<std::shared_ptr<img::Image>, 18> allMasks{};
    PlusMinusDrawer eraser_drawer;
    RenderingResources* const resources;

    const std::shared_ptr<img::Image>& image() const { return image_; }
    // Sets the crop and empties the outputs and the cache. `faces` carry the 68 points of the
    // crop's face, then of the photo's other faces, in the crop's pixels: the backends segment the
    // first and leave the others' hair alone.
    void setImage(std::shared_ptr<img::Image> image, std::vector<ml::FaceHint> faces = {});

    void loadModels();
    void resetOutputs();
    // The parsing of the picture; `labelsRead` names the classes that will be read from it (none
    // for all), and a mask of any other class makes it again.
    void runFaceParsing(const img::Image& image, std::vector<std::int32_t> labelsRead = {});
    void runHairSegmentation(const img::Image& image);
    // A model-sized mask bitmap as a picture of the crop's size.
    std::shared_ptr<img::Image> maskImage(const img::Bitmap& modelSized) const;
    // The part's mask for the crop; none without a crop or when the model gave no output.
    std::shared_ptr<img::Image> getMask(OutputType type);
    std::shared_ptr<img::Image> beardMaskWithMatting();
    std::shared_ptr<img::Image> hairMaskWithMatting();
    // The photo-sized hair matte of one face (opaque grey), from passes over its middle and large
    // crops, and the beard the middle crop's pass found, placed back where that crop came from
    // (none when it found none). `others` are the photo's other faces: the models are told where
    // they are, so that their hair is not taken for this face's. None of either when a crop lies
    // outside the photo.
    struct PhotoHairMasks {
        FaceMaskPtr hair, beard;
    };
    PhotoHairMasks hairMaskWithMatting(const std::shared_ptr<img::Image>& photo, const FaceLandMark& landmark,
                                       const std::vector<FaceLandMark>& others = {});

    // The face hints of a landmark and the photo's other faces for a crop starting at `origin`;
    // none when the landmark has no 68 points.
    static std::vector<ml::FaceHint> faceHints(const FaceLandMark& landmark, core::Point2D origin,
                                               const std::vector<FaceLandMark>& others = {});

private:
    ModelManager();
    ModelManager(std::shared_ptr<ml::Model> parsing, std::shared_ptr<ml::Model> hair);
    MultiArrayStoragePtr run(const std::shared_ptr<ml::Model>& model, const img::Image& image,
                             const std::vector<ml::FaceHint>& faces, std::vector<std::int32_t> labelsRead = {}) const;
    // The hair plane of a hair-model output as a mask of `size`; none without an output.
    static std::shared_ptr<img::Image> hairPlane(const MultiArrayStoragePtr& output, core::Size2D size);
    std::shared_ptr<img::Image> withoutRegion(const std::shared_ptr<img::Image>& mask);

    std::shared_ptr<img::Image> image_;
    std::vector<ml::FaceHint> faces_;
    std::vector<std::int32_t> parsedLabels_;  // the classes allSegmentationOutput was made for, none for all
    // The runs over the crop share work (which changes no output); the memo follows the crop like
    // the outputs do.
    mutable ml::PictureMemo memo_;
};

}  // namespace pellix
