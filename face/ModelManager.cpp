#include "face/ModelManager.hpp"

#include <cstring>
#include <opencv2/imgproc.hpp>

#include "face/ModelOutputConversions.hpp"
#include "foundation/ImageHelpers.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"

namespace pellix {
namespace {

constexpr std::int64_t hairPlaneElements = 512 * 512;

// The runner's output as the system's model array.
MultiArrayStoragePtr storageOf(const ml::OutputArray& output) {
    auto storage = MultiArrayStorage::create(output.shape(), static_cast<MultiArrayDataType>(output.type()));
    if (!storage) core::fatal("Inference failed.");
    std::memcpy((*storage)->dataPointer(), output.data(), output.byteCount());
    return *storage;
}

std::shared_ptr<ml::Model> load(const char* name) {
    auto model = ml::Model::named(name);
    if (!model) {
        core::log(std::string("ModelManager:: ") + name + " failed to load: " + model.error());
        return nullptr;
    }
    core::log(std::string("ModelManager:: ") + name + " is ready");
    return *model;
}

}  // namespace

ModelManager& ModelManager::shared() {
    static ModelManager* instance = new ModelManager();
    return *instance;
}

ModelManager::ModelManager() : resources(&RenderingResources::shared()) { loadModels(); }

void ModelManager::loadModels() {
    coreMLRequest = load("faceParsing");
    coreMLRequestHair = load("hair_segmentation_mobilenet_512x512");
}

namespace {
bool samePixels(const std::shared_ptr<img::Image>& a, const std::shared_ptr<img::Image>& b) {
    if (!a || !b) return false;
    const cv::Mat& x = a->pixels()->mat();
    const cv::Mat& y = b->pixels()->mat();
    if (x.size() != y.size() || a->orientation() != b->orientation()) return false;
    for (int r = 0; r < x.rows; ++r)
        if (std::memcmp(x.ptr(r), y.ptr(r), x.cols * x.elemSize()) != 0) return false;
    return true;
}

bool sameFace(const std::optional<ml::FaceHint>& a, const std::optional<ml::FaceHint>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || a->landmarks68 == b->landmarks68;
}
}  // namespace

void ModelManager::setImage(std::shared_ptr<img::Image> image, std::optional<ml::FaceHint> face) {
    // The same crop of the same face again (the teeth build after the lip build) keeps what the
    // models found for it: outputs and masks belong to the picture, not to the call.
    const bool unchanged = samePixels(image_, image) && sameFace(face_, face);
    image_ = std::move(image);
    face_ = face;
    if (!unchanged) resetOutputs();
}

void ModelManager::resetOutputs() {
    allSegmentationOutput.reset();
    hairSegmentationOutput.reset();
    allMasks.fill(nullptr);
    if (image_) imageTexture = resources->getTextureFrom(image_);
}

std::optional<ml::FaceHint> ModelManager::faceHint(const FaceLandMark& landmark, core::Point2D origin) {
    const auto& points = landmark.landmarks68();
    if (points.size() != 68) return std::nullopt;
    ml::FaceHint hint;
    for (std::size_t i = 0; i < 68; ++i) hint.landmarks68[i] = {points[i].x - origin.x, points[i].y - origin.y};
    return hint;
}

MultiArrayStoragePtr ModelManager::run(const std::shared_ptr<ml::Model>& model, const img::Image& image) const {
    if (!model) core::fatal("Model initialization failed.");
    if (image.pixels()->empty()) core::fatal("Image failed.");
    std::vector<ml::FaceHint> faces;
    if (face_) faces.push_back(*face_);
    auto output = model->predict(image.uprightBitmap(), faces);
    if (!output) {
        core::log("ModelManager:: " + output.error());
        return nullptr;
    }
    return storageOf(*output);
}

void ModelManager::runFaceParsing(const img::Image& image) {
    if (auto output = run(coreMLRequest, image)) allSegmentationOutput = output;
}

void ModelManager::runHairSegmentation(const img::Image& image) {
    if (auto output = run(coreMLRequestHair, image)) hairSegmentationOutput = output;
}

std::shared_ptr<img::Image> ModelManager::maskImage(const img::Bitmap& modelSized) const {
    const core::Size2D size = image_->size();
    core::log("image " + std::to_string(modelSized.width()) + " " + std::to_string(modelSized.height()) + " " +
              std::to_string(size.width) + " x " + std::to_string(size.height));
    auto resized = resizeImageWithNewSize(*img::Image::make(modelSized), size);
    // The JPEG round trip softens the resized mask's steps before it is resized once more.
    auto jpeg = resized ? resized->encodeJPEG(1.0) : core::Result<std::vector<std::uint8_t>>(core::Error{"no picture"});
    auto decoded = jpeg ? img::Image::decode(*jpeg) : core::Result<std::shared_ptr<img::Image>>(core::Error{jpeg.error()});
    return decoded ? resizeImageWithNewSize(**decoded, size) : resized;
}

std::shared_ptr<img::Image> ModelManager::getMask(OutputType type) {
    if (!image_) return nullptr;
    if (!allSegmentationOutput) runFaceParsing(*image_);
    const int index = rawValue(type);
    core::log("get mask idx >> " + std::to_string(index));
    if (index < 0 || index >= static_cast<int>(allMasks.size())) return nullptr;  // hat has no entry
    if (allMasks[index]) return allMasks[index];
    if (type == OutputType::beardWithMatting) {
        allMasks[index] = beardMaskWithMatting();
    } else if (type == OutputType::hairWithMatting) {
        allMasks[index] = hairMaskWithMatting();
    } else {
        if (!allSegmentationOutput) return nullptr;
        auto bitmap = cgImage(*allSegmentationOutput, 0, 18, std::nullopt, std::nullopt, index);
        if (!bitmap) core::fatal("Image processing failed.");
        allMasks[index] = maskImage(*bitmap);
    }
    return allMasks[index];
}

std::shared_ptr<img::Image> ModelManager::hairPlane() const {
    if (!hairSegmentationOutput || hairSegmentationOutput->count() < 2 * hairPlaneElements) return nullptr;
    auto plane = MultiArrayStorage::create({1, 512, 512}, hairSegmentationOutput->dataType());
    if (!plane) core::fatal("ModelManager:: cannot make the hair plane");
    const std::size_t bytes = elementSize(hairSegmentationOutput->dataType());
    std::memcpy((*plane)->dataPointer(),
                static_cast<const std::byte*>(hairSegmentationOutput->dataPointer()) + hairPlaneElements * bytes,
                hairPlaneElements * bytes);
    auto bitmap = cgImage(**plane, 0, 1, std::nullopt, std::nullopt);
    return bitmap ? maskImage(*bitmap) : nullptr;
}

std::shared_ptr<img::Image> ModelManager::withoutRegion(const std::shared_ptr<img::Image>& mask) {
    auto maskTexture = resources->getTextureFrom(mask);
    auto target = resources->getTextureOf(image_->size());
    eraser_drawer.draw(imageTexture, maskTexture, 0, target);
    return resources->imageFrom(target);
}

std::shared_ptr<img::Image> ModelManager::beardMaskWithMatting() {
    auto withoutHair = withoutRegion(getMask(OutputType::hair));
    runHairSegmentation(*withoutHair);
    auto beard = hairPlane();
    hairSegmentationOutput.reset();
    return beard;
}

std::shared_ptr<img::Image> ModelManager::hairMaskWithMatting() {
    if (hairSegmentationOutput) return hairPlane();
    auto withoutBeard = withoutRegion(getMask(OutputType::beardWithMatting));
    runHairSegmentation(*withoutBeard);
    return hairPlane();
}

std::shared_ptr<img::Image> ModelManager::hairMaskWithMatting(const std::shared_ptr<img::Image>& photo,
                                                              FaceLandMark& landmark) {
    const core::Size2D size = photo->size();
    const core::Rect2D mid = landmark.getMidLargeBoundingBoxWithImageSize(size);
    const core::Rect2D large = landmark.getLargeBoundingBoxWithImageSize(size);
    auto midCrop = cropImageToRectWithCropRect(*photo, mid);
    auto largeCrop = cropImageToRectWithCropRect(*photo, large);
    if (!midCrop || !largeCrop) return nullptr;

    setImage(midCrop, faceHint(landmark, mid.origin));
    auto beard = beardMaskWithMatting();
    auto midHair = beard ? withoutRegion(beard) : nullptr;
    std::shared_ptr<img::Image> midMatte;
    if (midHair) {
        runHairSegmentation(*midHair);
        midMatte = hairPlane();
    }
    face_ = faceHint(landmark, large.origin);
    runHairSegmentation(*largeCrop);
    auto largeMatte = hairPlane();
    face_ = faceHint(landmark, mid.origin);

    // Black, then the large matte stretched over its box, then the middle one over its own.
    cv::Mat canvas(static_cast<int>(size.height), static_cast<int>(size.width), CV_8UC4, cv::Scalar(0, 0, 0, 255));
    auto paste = [&](const std::shared_ptr<img::Image>& matte, const core::Rect2D& box) {
        if (!matte) return;
        const cv::Rect into = cv::Rect(int(box.minX()), int(box.minY()), int(box.width()), int(box.height())) &
                              cv::Rect(0, 0, canvas.cols, canvas.rows);
        if (into.empty()) return;
        cv::Mat stretched;
        cv::resize(matte->uprightBitmap().mat(), stretched, cv::Size(int(box.width()), int(box.height())), 0, 0,
                   cv::INTER_LINEAR);
        stretched(cv::Rect(into.x - int(box.minX()), into.y - int(box.minY()), into.width, into.height))
            .copyTo(canvas(into));
    };
    paste(largeMatte, large);
    paste(midMatte, mid);
    auto result = img::Image::make(img::Bitmap(canvas));
    allMasks[rawValue(OutputType::hairWithMatting)] = result;
    return result;
}

}  // namespace pellix
