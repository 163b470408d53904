#include "face/ModelManager.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "face/MaskManager.hpp"
#include "face/ModelOutputConversions.hpp"
#include "face/UprightPixels.hpp"
#include "foundation/ImageHelpers.hpp"
#include "platform/core/Console.hpp"
#include "platform/core/Fatal.hpp"
#include "platform/core/Parallel.hpp"
#include "platform/core/Threads.hpp"
#include "platform/ml/FaceRegions.hpp"
#include "platform/ml/HairEvidence.hpp"
#include "platform/ml/MaskDrawing.hpp"

namespace pellix {
namespace {

constexpr std::int64_t hairPlaneElements = 512 * 512;

// The runner's output as the system's model array.
MultiArrayStoragePtr storageOf(const ml::OutputArray& output) {
    auto storage = MultiArrayStorage::create(output.shape(), output.type());
    if (!storage) core::fatal("Inference failed.");
    std::memcpy((*storage)->dataPointer(), output.data(), output.byteCount());
    return *storage;
}

std::shared_ptr<ml::Model> load(const char* name) {
    auto model = ml::Model::named(name);
    if (!model) {
        core::log(core::LogLevel::warning, std::string("ModelManager:: ") + name + " failed to load: " + model.error());
        return nullptr;
    }
    core::log(std::string("ModelManager:: ") + name + " is ready");
    return *model;
}

// JPEG codes every 8 × 8 block of a grey plane on its own, so bands of whole block rows can be coded
// apart and side by side.
constexpr int kJpegBlock = 8;
constexpr int kBlockRowsPerBand = 4;

// The grey levels of straight BGRA rows; false when a pixel is not grey.
bool greyLevels(const cv::Mat& straight, cv::Mat& grey) {
    grey.create(straight.size(), CV_8U);
    for (int y = 0; y < straight.rows; ++y) {
        const std::uint8_t* in = straight.ptr<std::uint8_t>(y);
        std::uint8_t* out = grey.ptr<std::uint8_t>(y);
        bool coloured = false;
        for (int x = 0; x < straight.cols; ++x, in += 4) {
            coloured |= in[0] != in[1] || in[1] != in[2];
            out[x] = in[0];
        }
        if (coloured) return false;
    }
    return true;
}

// Whether every pixel of BGRA rows is opaque (its own straight colour).
bool opaqueRows(const cv::Mat& bgra) {
    for (int y = 0; y < bgra.rows; ++y) {
        const std::uint8_t* p = bgra.ptr<std::uint8_t>(y);
        std::uint8_t alphas = 255;
        for (int x = 0; x < bgra.cols; ++x) alphas &= p[4 * x + 3];
        if (alphas != 255) return false;
    }
    return true;
}

// A grey plane through a JPEG of quality 1.0 and back; empty when coding fails.
cv::Mat jpegOfGrey(const cv::Mat& grey) {
    std::vector<std::uint8_t> bytes;
    try {
        if (cv::imencode(".jpg", grey, bytes, {cv::IMWRITE_JPEG_QUALITY, 100}))
            return cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
    } catch (const cv::Exception&) {
    }
    return cv::Mat();
}

// What Image::encodeJPEG(1.0) and Image::decode make of a grey picture, coded as grey JPEGs in bands
// across the cores. A colour JPEG of grey pixels has flat chroma, which decodes to no colour at all,
// and its luma is the grey plane: the pixels come out the same. None when a pixel is not grey.
core::Result<std::optional<img::Bitmap>> greyJpegRoundTrip(const img::Image& picture) {
    const cv::Mat pixels = uprightPixels(picture).mat();
    img::Bitmap decoded(cv::Mat(pixels.size(), CV_8UC4));  // every row is written below
    std::atomic<bool> coloured = false, failed = false;
    const int blockRows = (pixels.rows + kJpegBlock - 1) / kJpegBlock;
    core::parallelFor(0, blockRows, kBlockRowsPerBand, [&](int b0, int b1) {
        const int top = b0 * kJpegBlock, bottom = std::min(pixels.rows, b1 * kJpegBlock);
        // Masks are opaque: their rows are read in place, others made straight first.
        cv::Mat straight = pixels.rowRange(top, bottom), grey;
        if (!opaqueRows(straight)) {
            straight = straight.clone();
            img::unpremultiplyInPlace(straight);
        }
        if (!greyLevels(straight, grey)) {
            coloured = true;
            return;
        }
        const cv::Mat band = jpegOfGrey(grey);
        if (band.size() != grey.size()) {
            failed = true;
            return;
        }
        for (int y = top; y < bottom; ++y) {
            const std::uint8_t* in = band.ptr<std::uint8_t>(y - top);
            std::uint8_t* out = decoded.row(y);
            for (int x = 0; x < band.cols; ++x, out += 4) out[0] = out[1] = out[2] = in[x], out[3] = 255;
        }
    });
    if (failed) return core::Error{"a grey JPEG band could not be coded"};
    if (coloured) return std::optional<img::Bitmap>();
    return std::optional<img::Bitmap>(std::move(decoded));
}

core::Result<std::shared_ptr<img::Image>> jpegRoundTrip(const img::Image& picture) {
    auto grey = greyJpegRoundTrip(picture);
    if (!grey) return core::Error{grey.error()};
    if (*grey) return img::Image::make(std::move(**grey));
    auto jpeg = picture.encodeJPEG(1.0);
    if (!jpeg) return core::Error{jpeg.error()};
    return img::Image::decode(*jpeg);
}

// A model-sized mask as a picture of `size`.
std::shared_ptr<img::Image> cropSizedMask(const img::Bitmap& modelSized, core::Size2D size) {
    core::log("image " + std::to_string(modelSized.width()) + " " + std::to_string(modelSized.height()) + " " +
              std::to_string(size.width) + " x " + std::to_string(size.height));
    auto resized = resizeImageWithNewSize(*img::Image::make(modelSized), size);
    if (!resized) return nullptr;
    // The JPEG round trip softens the resized mask's steps before it is resized once more.
    auto decoded = jpegRoundTrip(*resized);
    if (!decoded) {
        core::log("ModelManager:: " + decoded.error());
        return resized;
    }
    // Drawn again over whole pixels of its own size, the decoded mask would only be copied.
    const img::Image& back = **decoded;
    if (back.orientation() == img::Orientation::up && back.pixelWidth() == size.width * resized->scale() &&
        back.pixelHeight() == size.height * resized->scale())
        return img::Image::make(back.pixels(), resized->scale());
    return resizeImageWithNewSize(back, size);
}

// The grey level of a matte stretched over `box`, on the part of the box inside `area` (CV_8UC1).
cv::Mat stretchedOver(const img::Image& matte, const core::Rect2D& box, const cv::Rect& area) {
    const cv::Rect whole(int(box.minX()), int(box.minY()), int(box.width()), int(box.height()));
    cv::Mat grey, stretched;
    cv::extractChannel(uprightPixels(matte).mat(), grey, 0);
    cv::resize(grey, stretched, whole.size(), 0, 0, cv::INTER_LINEAR);
    return stretched(area - whole.tl());
}

// The large crop grows at most this many times.
constexpr int kMostCropGrowths = 3;

// A box grown by `step` on each of its sides inside the photo where a matte stretched over it
// holds hair along that side (some pixels at least half sure in the band of the edge).
core::Rect2D grownWhereReached(const img::Image& matte, const core::Rect2D& box, core::Size2D step, core::Size2D photo) {
    cv::Mat grey;
    cv::extractChannel(uprightPixels(matte).mat(), grey, 0);
    constexpr int band = 2, least = 3;
    if (grey.cols < 2 * band || grey.rows < 2 * band) return box;
    const cv::Mat hair = grey >= 128;
    const auto holds = [&](const cv::Rect& r) { return cv::countNonZero(hair(r)) >= least; };
    const int w = grey.cols, h = grey.rows;
    const bool left = box.minX() > 0 && holds({0, 0, band, h});
    const bool top = box.minY() > 0 && holds({0, 0, w, band});
    const bool right = box.maxX() < photo.width && holds({w - band, 0, band, h});
    const bool bottom = box.maxY() < photo.height && holds({0, h - band, w, band});
    const double x0 = std::max(0.0, box.minX() - (left ? step.width : 0)), y0 = std::max(0.0, box.minY() - (top ? step.height : 0));
    const double x1 = std::min(photo.width, box.maxX() + (right ? step.width : 0));
    const double y1 = std::min(photo.height, box.maxY() + (bottom ? step.height : 0));
    return {{std::floor(x0), std::floor(y0)}, {std::floor(x1 - std::floor(x0)), std::floor(y1 - std::floor(y0))}};
}

// The width of the band along an edge of the middle box over which its matte fades out, of the
// box's side.
constexpr double kBlendShare = 0.15;
// Of the middle box's width: how far the middle matte's soft edge may reach past where the large
// crop's view sees hair or skin.
constexpr double kMiddleEdge = 0.015;

// Of the face width: how far from the middle matte's hair the mirror image of a point may fall
// and still lie on it (the two sides of a head are alike, not the same).
constexpr double kMirrorSlack = 0.05;
// Of the face width: the side of the least patch of hair on the head beyond the middle crop that
// tells of that side of the head.
constexpr double kLeastUnseen = 0.1;
// The share of such hair whose mirror image must lie on the middle matte's hair.
constexpr double kMirroredShare = 0.6;

// The face's head where the middle crop does not see it whole (`area`: beyond its box or in the
// band along an edge where its matte fades out), and the pixels of `hair` there whose mirror image
// across the face lies on the middle matte's hair (`mirrored`). All CV_8UC1 on the part of the
// photo at `origin` worked over.
struct UnseenHead {
    cv::Mat area, mirrored;
    int least;  // pixels: fewer of a patch there tell nothing
};

UnseenHead unseenHeadOf(const ml::FaceRegions& face, cv::Point origin, const cv::Rect& seenWhole, const cv::Mat& hair,
                        const cv::Mat& middleHair) {
    const double least = kLeastUnseen * face.faceWidth();
    UnseenHead unseen{cv::Mat::zeros(hair.size(), CV_8U), cv::Mat::zeros(hair.size(), CV_8U),
                      std::max(1, int(std::lround(least * least)))};
    const cv::RotatedRect head = face.headEllipse();
    cv::ellipse(unseen.area, cv::RotatedRect(head.center - cv::Point2f(origin), head.size, head.angle), cv::Scalar(255),
                cv::FILLED);
    unseen.area(seenWhole & cv::Rect(cv::Point(), hair.size())).setTo(0);
    const cv::Rect where = cv::boundingRect(unseen.area & hair);
    if (where.empty()) return unseen;
    const int slack = std::max(1, int(std::lround(kMirrorSlack * face.faceWidth())));
    const cv::Mat nearMiddle = ml::dilatedAround(middleHair, 2 * slack + 1);
    const cv::Rect within(cv::Point(), hair.size());
    core::parallelFor(where.y, where.br().y, 16, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* inside = unseen.area.ptr<std::uint8_t>(y);
            const auto* isHair = hair.ptr<std::uint8_t>(y);
            auto* out = unseen.mirrored.ptr<std::uint8_t>(y);
            for (int x = where.x; x < where.br().x; ++x) {
                if (!inside[x] || !isHair[x]) continue;
                const cv::Point2f m = face.mirrored(cv::Point2f(float(x + origin.x), float(y + origin.y)));
                const cv::Point at(cvRound(m.x) - origin.x, cvRound(m.y) - origin.y);
                if (within.contains(at) && nearMiddle.at<std::uint8_t>(at)) out[x] = 255;
            }
        }
    });
    return unseen;
}

// The middle crop shows the face at a size the models judge well; the large one adds the hair
// beyond it. Hair of the large matte that does not join the middle matte's hair (a hedge or a
// neighbour's head taken for the face's hair) is dropped, rim and all, the rim `radius` wide;
// but not where it lies on the head out of the middle crop's whole view (`unseen`, when known)
// and most of it there mirrors the middle matte's hair on the face's other side: the middle crop
// ends at the face's side, and a strand beyond it may not reach the hair the middle matte sees.
// The middle matte's hair lies inside `middleArea`.
void keepWhatJoins(cv::Mat& grey, const cv::Mat& middleHair, const cv::Rect& middleArea,
                   const std::optional<UnseenHead>& unseen, int radius) {
    cv::Mat labels;
    const cv::Mat hair = grey >= 128;
    const int count = cv::connectedComponents(hair, labels, 8, CV_32S);
    if (count <= 1) return;
    std::vector<std::uint8_t> joins = ml::labelsMeeting(labels(middleArea), count, middleHair(middleArea));
    if (unseen) {
        std::vector<int> inside(count, 0), mirrored(count, 0);
        const cv::Rect where = cv::boundingRect(unseen->area);
        for (int y = where.y; y < where.br().y; ++y) {
            const auto* label = labels.ptr<std::int32_t>(y);
            const auto* area = unseen->area.ptr<std::uint8_t>(y);
            const auto* onMiddle = unseen->mirrored.ptr<std::uint8_t>(y);
            for (int x = where.x; x < where.br().x; ++x)
                if (area[x] && label[x]) ++inside[label[x]], mirrored[label[x]] += onMiddle[x] ? 1 : 0;
        }
        for (int i = 1; i < count; ++i)
            if (inside[i] >= unseen->least && mirrored[i] >= kMirroredShare * inside[i]) joins[i] = 1;
    }
    joins[0] = 1;
    if (std::all_of(joins.begin(), joins.end(), [](std::uint8_t j) { return j != 0; })) return;  // nothing dropped
    cv::Mat dropped(grey.size(), CV_8U), kept(grey.size(), CV_8U);
    for (int y = 0; y < grey.rows; ++y) {
        const auto* label = labels.ptr<std::int32_t>(y);
        auto* d = dropped.ptr<std::uint8_t>(y);
        auto* k = kept.ptr<std::uint8_t>(y);
        for (int x = 0; x < grey.cols; ++x) {
            d[x] = joins[label[x]] ? 0 : 255;
            k[x] = label[x] && joins[label[x]] ? 255 : 0;
        }
    }
    const cv::Rect where = cv::boundingRect(dropped);
    if (where.empty()) return;
    // Only near what is dropped is there anything to clear.
    const cv::Rect around = cv::Rect(where.x - radius, where.y - radius, where.width + 2 * radius,
                                     where.height + 2 * radius) & cv::Rect(cv::Point(), grey.size());
    cv::Mat grown;
    cv::dilate(dropped(around), grown, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * radius + 1, 2 * radius + 1}));
    grey(around).setTo(0, grown & ~kept(around));
}

// The mattes are probabilities: the hair's outermost pixels, half hair and half what lies behind,
// get less than even odds, and coloured by only that much they would stay a fringe of the hair's
// own colour. Better than even odds are the hair (a mask of 255); the mask's soft edge is the
// narrow band of lower odds around them.
constexpr int kEdgeFrom = 48, kEdgeTo = 176;
const cv::Mat& edgeOutside() {
    static const cv::Mat table = [] {
        cv::Mat t(1, 256, CV_8U);
        for (int v = 0; v < 256; ++v)
            t.at<std::uint8_t>(v) = cv::saturate_cast<std::uint8_t>(std::lround(255.0 * (v - kEdgeFrom) / (kEdgeTo - kEdgeFrom)));
        return t;
    }();
    return table;
}

// The hair mask of the photo (opaque grey): black, the large matte stretched over its box, and
// the middle matte over its own where it finds more hair. Inside the photo the middle matte fades
// out towards its box's edges, so hair that its crop cuts off does not end in a straight line
// along the crop's border: the large matte, which sees beyond it, decides there. The middle
// crop's closer view takes patterned background beside the head for hair, for want of the scene
// around it: outside the head (the head ellipse of `face`, when known), where the large crop's
// view sees neither hair nor skin (`largeSeen`, over the large box, when known), the middle matte
// adds nothing. Only the part of the photo the two boxes cover is worked over; the rest stays
// black.
FaceMaskPtr composedMattes(core::Size2D size, const std::shared_ptr<img::Image>& largeMatte, const core::Rect2D& large,
                           const cv::Mat& largeSeen, const std::shared_ptr<img::Image>& midMatte, const core::Rect2D& mid,
                           const std::optional<ml::FaceRegions>& face) {
    const cv::Rect photo(0, 0, int(size.width), int(size.height));
    const auto inside = [&](const core::Rect2D& box) {
        return cv::Rect(int(box.minX()), int(box.minY()), int(box.width()), int(box.height())) & photo;
    };
    const cv::Rect largeArea = largeMatte ? inside(large) : cv::Rect(), midArea = midMatte ? inside(mid) : cv::Rect();
    const cv::Rect part = largeArea | midArea;
    cv::Mat grey = cv::Mat::zeros(part.size(), CV_8U);
    if (!largeArea.empty()) stretchedOver(*largeMatte, large, largeArea).copyTo(grey(largeArea - part.tl()));
    cv::Mat middleHair = cv::Mat::zeros(part.size(), CV_8U);
    cv::Rect seenWhole;  // where the middle matte is not faded, in the part
    if (const cv::Rect area = midArea; !area.empty()) {
        const cv::Mat over = stretchedOver(*midMatte, mid, area);
        middleHair(area - part.tl()).setTo(255, over >= 128);
        const double bandX = std::max(1.0, kBlendShare * area.width), bandY = std::max(1.0, kBlendShare * area.height);
        // How far into the box each pixel lies, in bands; edges on the photo's border do not fade.
        const auto depth = [](int from, int to, int at, bool fadeFrom, bool fadeTo, double band) {
            double d = 1;
            if (fadeFrom) d = std::min(d, (at - from + 0.5) / band);
            if (fadeTo) d = std::min(d, (to - at - 0.5) / band);
            return d;
        };
        // Where the large view sees hair or skin, or the head is, grown by the middle matte's soft edge.
        cv::Mat seen;
        if (!largeSeen.empty() && !largeArea.empty()) {
            cv::Mat onLarge = cv::Mat::zeros(area.size(), CV_8U);
            const cv::Rect shared = area & largeArea;
            cv::Mat stretched;
            cv::resize(largeSeen, stretched, cv::Size(int(large.width()), int(large.height())), 0, 0, cv::INTER_NEAREST);
            const cv::Rect from = shared - cv::Point(int(large.minX()), int(large.minY()));
            if (!shared.empty() && (from & cv::Rect(cv::Point(), stretched.size())) == from)
                stretched(from).copyTo(onLarge(shared - area.tl()));
            if (face) {
                const cv::RotatedRect head = face->headEllipse();
                cv::ellipse(onLarge, cv::RotatedRect(head.center - cv::Point2f(area.tl()), head.size, head.angle),
                            cv::Scalar(255), cv::FILLED);
            }
            const int edge = std::max(1, int(std::lround(kMiddleEdge * area.width)));
            cv::dilate(onLarge, seen, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * edge + 1, 2 * edge + 1}));
        }
        const bool left = area.x > 0, top = area.y > 0;
        const bool right = area.br().x < photo.width, bottom = area.br().y < photo.height;
        const int fromX = left ? int(std::ceil(bandX)) : 0, toX = right ? int(std::ceil(bandX)) : 0;
        const int fromY = top ? int(std::ceil(bandY)) : 0, toY = bottom ? int(std::ceil(bandY)) : 0;
        seenWhole = cv::Rect(area.x - part.x + fromX, area.y - part.y + fromY, std::max(0, area.width - fromX - toX),
                             std::max(0, area.height - fromY - toY));
        core::parallelFor(0, area.height, 32, [&](int r0, int r1) {
            for (int r = r0; r < r1; ++r) {
                const double wy = depth(0, area.height, r, top, bottom, bandY);
                const std::uint8_t* m = over.ptr<std::uint8_t>(r);
                const std::uint8_t* shown = seen.empty() ? nullptr : seen.ptr<std::uint8_t>(r);
                std::uint8_t* out = grey.ptr<std::uint8_t>(area.y - part.y + r) + (area.x - part.x);
                for (int c = 0; c < area.width; ++c) {
                    if (shown && !shown[c]) continue;
                    const double w = std::min(wy, depth(0, area.width, c, left, right, bandX));
                    out[c] = std::max(out[c], cv::saturate_cast<std::uint8_t>(w * m[c]));
                }
            }
        });
    }
    // The rim dropped with a neighbour's hair is as wide at any box: a share of the photo's side.
    if (midMatte && !grey.empty()) {
        const int rim = std::max(1, int(0.01 * std::max(photo.width, photo.height)));
        const auto unseen = face ? std::optional(unseenHeadOf(*face, part.tl(), seenWhole, grey >= 128, middleHair))
                                 : std::nullopt;
        keepWhatJoins(grey, middleHair, midArea - part.tl(), unseen, rim);
    }
    cv::LUT(grey, edgeOutside(), grey);
    return FaceMask::fromOpaqueGreyPart(grey, part.tl(), photo.size());
}

}  // namespace

ModelManager& ModelManager::shared() {
    static ModelManager* instance = new ModelManager();
    return *instance;
}

ModelManager::ModelManager() : resources(&RenderingResources::shared()) { loadModels(); }

ModelManager::ModelManager(std::shared_ptr<ml::Model> parsing, std::shared_ptr<ml::Model> hair)
    : coreMLRequest(std::move(parsing)), coreMLRequestHair(std::move(hair)), resources(&RenderingResources::shared()) {}

std::unique_ptr<ModelManager> ModelManager::anotherRunner() const {
    return std::unique_ptr<ModelManager>(new ModelManager(coreMLRequest, coreMLRequestHair));
}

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

bool sameFaces(const std::vector<ml::FaceHint>& a, const std::vector<ml::FaceHint>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ml::FaceHint& x, const ml::FaceHint& y) { return x.landmarks68 == y.landmarks68; });
}
}  // namespace

void ModelManager::setImage(std::shared_ptr<img::Image> image, std::vector<ml::FaceHint> faces) {
    // The same crop of the same face again (the teeth build after the lip build) keeps what the
    // models found for it: outputs and masks belong to the picture, not to the call.
    const bool unchanged = samePixels(image_, image) && sameFaces(faces_, faces);
    image_ = std::move(image);
    faces_ = std::move(faces);
    if (!unchanged) resetOutputs();
}

void ModelManager::resetOutputs() {
    memo_.clear();
    allSegmentationOutput.reset();
    hairSegmentationOutput.reset();
    allMasks.fill(nullptr);
    if (image_) imageTexture = resources->getTextureFrom(image_);
}

std::vector<ml::FaceHint> ModelManager::faceHints(const FaceLandMark& landmark, core::Point2D origin,
                                                  const std::vector<FaceLandMark>& others) {
    const auto hintOf = [&](const FaceLandMark& face) -> std::optional<ml::FaceHint> {
        const auto& points = face.landmarks68();
        if (points.size() != 68) return std::nullopt;
        ml::FaceHint hint;
        for (std::size_t i = 0; i < 68; ++i) hint.landmarks68[i] = {points[i].x - origin.x, points[i].y - origin.y};
        return hint;
    };
    const auto own = hintOf(landmark);
    if (!own) return {};
    std::vector<ml::FaceHint> hints{*own};
    for (const FaceLandMark& other : others)
        if (const auto hint = hintOf(other)) hints.push_back(*hint);
    return hints;
}

MultiArrayStoragePtr ModelManager::run(const std::shared_ptr<ml::Model>& model, const img::Image& image,
                                       const std::vector<ml::FaceHint>& faces,
                                       std::vector<std::int32_t> labelsRead) const {
    if (!model) core::fatal("Model initialization failed.");
    if (image.pixels()->empty()) core::fatal("Image failed.");
    auto output = model->predict(uprightPixels(image), faces, &memo_, std::move(labelsRead));
    if (!output) {
        core::log("ModelManager:: " + output.error());
        return nullptr;
    }
    return storageOf(*output);
}

void ModelManager::runFaceParsing(const img::Image& image, std::vector<std::int32_t> labelsRead) {
    if (auto output = run(coreMLRequest, image, faces_, labelsRead)) {
        allSegmentationOutput = output;
        parsedLabels_ = std::move(labelsRead);
    }
}

namespace {
// The parsing classes a part's mask reads, none for all: the matted masks read the hair alone
// (the middle crop's head hair is taken out before its hair model passes).
std::vector<std::int32_t> parsingLabelsOf(OutputType type) {
    if (type == OutputType::hair || type == OutputType::beardWithMatting || type == OutputType::hairWithMatting)
        return {ml::parsing::hair};
    return {};
}

// Whether a parsing made for the classes `made` (none for all) answers for the classes `wanted`.
bool answersFor(const std::vector<std::int32_t>& made, const std::vector<std::int32_t>& wanted) {
    if (made.empty()) return true;
    if (wanted.empty()) return false;
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](std::int32_t label) { return std::find(made.begin(), made.end(), label) != made.end(); });
}
}  // namespace

void ModelManager::runHairSegmentation(const img::Image& image) {
    if (auto output = run(coreMLRequestHair, image, faces_)) hairSegmentationOutput = output;
}

std::shared_ptr<img::Image> ModelManager::maskImage(const img::Bitmap& modelSized) const {
    return cropSizedMask(modelSized, image_->size());
}

std::shared_ptr<img::Image> ModelManager::getMask(OutputType type) {
    if (!image_) return nullptr;
    const auto labels = parsingLabelsOf(type);
    if (!allSegmentationOutput || !answersFor(parsedLabels_, labels)) runFaceParsing(*image_, labels);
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

std::shared_ptr<img::Image> ModelManager::hairPlane(const MultiArrayStoragePtr& output, core::Size2D size) {
    if (!output || output->count() < 2 * hairPlaneElements) return nullptr;
    auto plane = MultiArrayStorage::create({1, 512, 512}, output->dataType());
    if (!plane) core::fatal("ModelManager:: cannot make the hair plane");
    const std::size_t bytes = elementSize(output->dataType());
    const auto* planeOne = static_cast<const std::byte*>(output->dataPointer()) + hairPlaneElements * bytes;
    std::memcpy((*plane)->dataPointer(), planeOne, hairPlaneElements * bytes);
    auto bitmap = cgImage(**plane, 0, 1, std::nullopt, std::nullopt);
    return bitmap ? cropSizedMask(*bitmap, size) : nullptr;
}

std::shared_ptr<img::Image> ModelManager::withoutRegion(const std::shared_ptr<img::Image>& mask) {
    auto maskTexture = resources->getTextureFrom(mask);
    auto target = resources->getTextureOf(image_->size());
    eraser_drawer.draw(imageTexture, maskTexture, 0, target);
    return resources->imageFrom(target);
}

namespace {

// Of the face width: the soft edge of the lower face, beyond which nothing is facial hair.
constexpr double kLowerFaceEdge = 0.03;

// The part of a crop-sized matte of the crop's first face (`faces`, in the crop's points) that
// lies on its lower face, with a soft edge: the hair model, run on the crop without its head
// hair, still finds what the parsing left of the hair along its rim (at the temples, over the
// brows), and that is no beard.
std::shared_ptr<img::Image> onLowerFace(const std::shared_ptr<img::Image>& matte, const std::vector<ml::FaceHint>& faces,
                                        core::Size2D crop) {
    if (!matte || faces.empty()) return matte;
    cv::Mat pixels = uprightPixels(*matte).mat().clone();
    const double sx = pixels.cols / crop.width, sy = pixels.rows / crop.height;
    ml::FaceHint scaled = faces.front();
    for (auto& p : scaled.landmarks68) p = {p.x * sx, p.y * sy};
    const auto face = ml::FaceRegions::of(scaled, pixels.size());
    if (!face) return matte;
    const cv::Mat lower = ml::polygonMask(pixels.size(), face->lowerFace());
    const double edge = std::max(1.0, kLowerFaceEdge * face->faceWidth());
    const int side = 2 * int(edge) + 1;
    // The blur's side as OpenCV derives it from the deviation for bytes, here to know its reach.
    const double deviation = edge / 2;
    const int blurSide = cvRound(deviation * 3 * 2 + 1) | 1;
    // The area is worked over only around the lower face, as beyond the reach of the dilation and
    // the blur it is nought. It is blurred as a picture of its own: OpenCV blurs a view into a
    // larger picture by another method, with other roundings.
    const cv::Rect box = cv::boundingRect(lower);
    const cv::Rect around = box.empty() ? box : ml::grownInside(box, side / 2 + blurSide / 2, lower.size());
    if (!around.empty()) {
        cv::Mat area;
        cv::dilate(lower(around), area, cv::getStructuringElement(cv::MORPH_ELLIPSE, {side, side}));
        cv::GaussianBlur(area, area, {blurSide, blurSide}, deviation);
        // The matte is opaque grey: its colour channels scale with the area, its alpha stays.
        cv::Mat weights;
        cv::Mat planes[] = {area, area, area, cv::Mat(area.size(), CV_8U, cv::Scalar(255))};
        cv::merge(planes, 4, weights);
        cv::Mat inside = pixels(around);
        cv::multiply(inside, weights, inside, 1.0 / 255);
    }
    const auto clearColour = [&](int y, int from, int to) {
        auto* p = pixels.ptr<std::uint8_t>(y);
        for (int x = from; x < to; ++x) p[4 * x] = p[4 * x + 1] = p[4 * x + 2] = 0;
    };
    for (int y = 0; y < pixels.rows; ++y) {
        if (y < around.y || y >= around.br().y) {
            clearColour(y, 0, pixels.cols);
        } else {
            clearColour(y, 0, around.x);
            clearColour(y, around.br().x, pixels.cols);
        }
    }
    return img::Image::make(img::Bitmap(std::move(pixels)), matte->scale());
}

}  // namespace

std::shared_ptr<img::Image> ModelManager::beardMaskWithMatting() {
    auto withoutHair = withoutRegion(getMask(OutputType::hair));
    runHairSegmentation(*withoutHair);
    auto beard = onLowerFace(hairPlane(hairSegmentationOutput, image_->size()), faces_, image_->size());
    hairSegmentationOutput.reset();
    return beard;
}

std::shared_ptr<img::Image> ModelManager::hairMaskWithMatting() {
    if (hairSegmentationOutput) return hairPlane(hairSegmentationOutput, image_->size());
    auto withoutBeard = withoutRegion(getMask(OutputType::beardWithMatting));
    runHairSegmentation(*withoutBeard);
    return hairPlane(hairSegmentationOutput, image_->size());
}

ModelManager::PhotoHairMasks ModelManager::hairMaskWithMatting(const std::shared_ptr<img::Image>& photo,
                                                               const FaceLandMark& landmark,
                                                               const std::vector<FaceLandMark>& others) {
    const core::Size2D size = photo->size();
    const core::Rect2D mid = landmark.getMidLargeBoundingBoxWithImageSize(size);
    const core::Rect2D large = landmark.getLargeBoundingBoxWithImageSize(size);
    auto midCrop = cropImageToRectWithCropRect(*photo, mid);
    auto largeCrop = cropSharingPixels(*photo, large);  // only read by the large pass
    if (!midCrop || !largeCrop) return {};

    setImage(midCrop, faceHints(landmark, mid.origin, others));
    // The large pass needs nothing from the middle crop's passes: it runs beside them. Its matte is
    // made at the middle crop's size. Its crop grows by a face's box on each side its hair
    // reaches (long hair falls past it) until the hair ends inside it or the crop fills the photo.
    const core::Size2D midSize = image_->size();
    const core::Rect2D step = landmark.clampedBoundingBox(size);
    auto largePass = core::Alongside([&] {
        core::Rect2D box = large;
        auto crop = largeCrop;
        for (int round = 0;; ++round) {
            auto output = run(coreMLRequestHair, *crop, faceHints(landmark, box.origin, others));
            auto matte = hairPlane(output, midSize);
            const core::Rect2D grown = matte && round < kMostCropGrowths ? grownWhereReached(*matte, box, step.size, size) : box;
            auto bigger = grown == box ? nullptr : cropSharingPixels(*photo, grown);
            if (!bigger) {
                // What the crop's hair run saw, from the memo.
                auto seen = ml::hairOrSkinAroundFirstFace(uprightPixels(*crop), faceHints(landmark, box.origin, others), &memo_);
                if (!seen) core::log("ModelManager:: " + seen.error());
                return std::tuple(output, matte, box, seen ? *seen : cv::Mat());
            }
            box = grown;
            crop = bigger;
        }
    });
    auto beard = beardMaskWithMatting();
    allMasks[rawValue(OutputType::beardWithMatting)] = beard;
    // The beard is drawn into the photo beside the middle crop's hair pass.
    auto beardInPhoto = core::Alongside([beard, mid, size]() -> FaceMaskPtr {
        return beard ? FaceMask::fromTexture(MaskManager::shared().fullSizeMaskTexture(beard, mid, size)) : nullptr;
    });
    auto midHair = beard ? withoutRegion(beard) : nullptr;
    std::shared_ptr<img::Image> midMatte;
    if (midHair) {
        runHairSegmentation(*midHair);
        midMatte = hairPlane(hairSegmentationOutput, midSize);
    }
    auto [largeOutput, largeMatte, largeBox, largeSeen] = largePass.get();
    // A failed run leaves the output as it was, and its plane stands for the large matte.
    if (largeOutput)
        hairSegmentationOutput = largeOutput;
    else
        largeMatte = hairPlane(hairSegmentationOutput, midSize);

    const auto hints = faceHints(landmark, {0, 0});
    const auto face = hints.empty() ? std::nullopt : ml::FaceRegions::of(hints.front(), cv::Size(int(size.width), int(size.height)));
    auto hair = composedMattes(size, largeMatte, largeBox, largeSeen, midMatte, mid, face);
    return {std::move(hair), beardInPhoto.get()};
}

}  // namespace pellix
