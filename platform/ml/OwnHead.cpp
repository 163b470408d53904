#include "platform/ml/OwnHead.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <queue>
#include <vector>

#include "platform/core/Parallel.hpp"
#include "platform/ml/ColourOdds.hpp"
#include "platform/ml/MaskDrawing.hpp"

namespace pellix::ml {
namespace {

constexpr float kHairLevel = 0.5f;
constexpr double kRimShare = 0.04;  // of the face width: the soft rim kept around the hair
constexpr double kLargestHole = 0.35;  // side of the largest hole filled, of the face width
constexpr double kGap = 0.2;           // of the face width: gaps between locks this narrow are hair
// Hair found above the brows outside the head is dropped where it is green (a* below this) and
// greener than the head's hair by this much: leaves behind the head, not hair.
constexpr double kGreenest = 0, kGreenerThanHair = 4;

// A head of the frame: where it is and its size (the face width); its ellipse without the lower
// face (`aboveBeard`): hair reaching into it grows on the head, not on the chin; its face and neck
// (`face`), whose hair no other head may have; and what it surely claims as its own hair: its
// ellipse up to a little above the brows (`seat`: higher up, another head's hair may lie over it)
// and, beside its jaw, where its long hair falls (`falls`), but for where other heads' does.
struct Head {
    cv::Point2f centre;
    float size;
    cv::Mat aboveBeard, face, seat, falls;
    cv::Mat under;  // its face and everything below it between its falls: no other head's hair falls there
};

// Of the face width: hair above the brows lies this near its head's skin, or this near hair that
// does (the locks of a crown part by narrow gaps).
constexpr double kCrownReach = 0.03, kLockReach = 0.05;

// Of the face height: how far above the brows a head's seat reaches.
constexpr float kSeatAboveBrows = 0.5f;

// None for a head that claims nothing of the frame.
std::optional<Head> headOf(const FaceRegions& face, cv::Size frame) {
    const auto zones = face.longHairZones();
    const cv::Rect whole(cv::Point(), frame);
    const cv::Rect reach = face.headEllipse().boundingRect() | cv::boundingRect(zones[0]) | cv::boundingRect(zones[1]);
    if ((reach & whole).empty()) return std::nullopt;
    Polygon above = face.aboveBrows(frame);
    for (cv::Point2f& p : above) p += face.up() * (kSeatAboveBrows * face.faceHeight());
    const cv::Mat ellipse = ellipseMask(frame, face.headEllipse());
    Polygon both = zones[0], hanging;
    both.insert(both.end(), zones[1].begin(), zones[1].end());
    cv::convexHull(both, hanging);
    const cv::Mat faceAndNeck = polygonMask(frame, face.face()) | polygonMask(frame, face.neck());
    return Head{face.headEllipse().center, face.faceWidth(), ellipse & ~polygonMask(frame, face.lowerFace()),
                faceAndNeck, ellipse & ~polygonMask(frame, above), polygonMask(frame, zones[0]) | polygonMask(frame, zones[1]),
                faceAndNeck | polygonMask(frame, hanging)};
}

// The heads of a frame's faces, the frame's own first; none when its own head is not in the frame.
std::vector<Head> headsOf(const WorkingFrame& frame, const FaceRegions& face, cv::Size size) {
    auto ownHead = headOf(face, size);
    if (!ownHead) return {};
    std::vector<Head> heads{std::move(*ownHead)};
    for (std::size_t i = 1; i < frame.faces.size(); ++i)
        if (const auto other = FaceRegions::of(frame.faces[i], size))
            if (auto head = headOf(*other, size)) heads.push_back(std::move(*head));
    // A head's long hair falls beside its jaw, never over another face or below it.
    for (std::size_t i = 0; i < heads.size(); ++i)
        for (std::size_t j = 0; j < heads.size(); ++j)
            if (i != j) heads[i].falls &= ~heads[j].under;
    return heads;
}

// Which head each hair pixel surely belongs to (CV_8U: 0 none, else 1 + the head's index): the
// head whose seat holds it, the nearest in its own size where several do; else, outside every
// seat, the head whose long hair falls there.
cv::Mat seedsOf(const cv::Mat& likely, const std::vector<Head>& heads) {
    cv::Mat seeds = cv::Mat::zeros(likely.size(), CV_8U);
    core::parallelFor(0, likely.rows, 16, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* hair = likely.ptr<std::uint8_t>(y);
            auto* out = seeds.ptr<std::uint8_t>(y);
            for (int x = 0; x < likely.cols; ++x) {
                if (!hair[x]) continue;
                const auto nearest = [&](bool fromFalls) {
                    int best = 0;
                    float bestDistance = INFINITY;
                    for (std::size_t i = 0; i < heads.size(); ++i) {
                        const cv::Mat& claim = fromFalls ? heads[i].falls : heads[i].seat;
                        if (!claim.ptr<std::uint8_t>(y)[x]) continue;
                        const float distance = float(cv::norm(cv::Point2f(float(x), float(y)) - heads[i].centre)) / heads[i].size;
                        if (distance < bestDistance) bestDistance = distance, best = int(i) + 1;
                    }
                    return best;
                };
                const int bySeat = nearest(false);
                out[x] = std::uint8_t(bySeat ? bySeat : nearest(true));
            }
        }
    });
    return seeds;
}

// Each pixel of `likely` that joins some head's seeds, labelled with that head (as the seeds are):
// hair that joins one head only is that head's; where the hair of several heads runs together,
// each pixel goes to the head it is nearest to along the hair, in that head's size. Hair lying
// wholly above the brows (`aboveBrows`) is the frame's own head's only within `skinReach` of its
// skin (`onHead`) or within `hairReach` of its hair that is.
cv::Mat ownersOf(const cv::Mat& likely, const cv::Mat& seeds, const std::vector<Head>& heads, const cv::Mat& onHead,
                 const cv::Mat& aboveBrows, int skinReach, int hairReach) {
    cv::Mat components;
    const int count = cv::connectedComponents(likely, components, 8, CV_32S);
    // Every label and seed lies in the hair's box: the passes below read only that.
    const cv::Rect hair = cv::boundingRect(likely);
    // Hair that does not reach into the frame's own head is not its hair, whatever hangs beside it;
    // hair on top of its head, above its seat, is.
    std::vector<std::uint8_t> ownHead(count, 0), crown(count, 0);
    const Head& own = heads.front();
    for (int y = hair.y; y < hair.br().y; ++y) {
        const auto* label = components.ptr<std::int32_t>(y);
        const auto* inside = own.aboveBeard.ptr<std::uint8_t>(y);
        const auto* seat = own.seat.ptr<std::uint8_t>(y);
        for (int x = hair.x; x < hair.br().x; ++x) {
            if (!inside[x] || !label[x]) continue;
            ownHead[label[x]] = 1;
            crown[label[x]] |= seat[x] ? 0 : 1;
        }
    }
    const auto headOfSeed = [&](std::uint8_t seed, std::int32_t component) {
        return seed == 1 && !ownHead[component] ? 0 : int(seed);
    };
    // Per component: the one head whose seeds it holds, or −1 for several.
    std::vector<int> head(count, 0);
    for (int y = hair.y; y < hair.br().y; ++y) {
        const auto* label = components.ptr<std::int32_t>(y);
        const auto* seed = seeds.ptr<std::uint8_t>(y);
        for (int x = hair.x; x < hair.br().x; ++x) {
            const int s = seed[x] ? headOfSeed(seed[x], label[x]) : 0;
            if (!s) continue;
            int& h = head[label[x]];
            if (h == 0) h = s;
            else if (h != s) h = -1;
        }
    }
    // Hair above the brows lies on the head: near its skin (`onHead`), or near hair that is. A tuft
    // of leaves above a bald head is neither, even in the head's seat. Only hair that may be the
    // head's (its seeds' alone, or on top of it) is asked, so the nearness is looked at over the box
    // of that hair alone: a dilation of a view reads the pixels around it as one of the whole.
    int left = hair.br().x, top = hair.br().y, right = -1, bottom = -1;
    for (int y = hair.y; y < hair.br().y; ++y) {
        const auto* label = components.ptr<std::int32_t>(y);
        for (int x = hair.x; x < hair.br().x; ++x)
            if (const int l = label[x]; l && (head[l] == 1 || crown[l]))
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
    const cv::Rect asked = right < 0 ? cv::Rect() : cv::Rect(cv::Point(left, top), cv::Point(right + 1, bottom + 1));
    const auto near = [&](const cv::Mat& what, int reach) {
        if (asked.empty()) return std::vector<std::uint8_t>(count, 0);
        cv::Mat grown;
        cv::dilate(what(asked), grown, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * reach + 1, 2 * reach + 1}));
        return labelsMeeting(components(asked), count, grown);
    };
    const std::vector<std::uint8_t> nearSkin = near(onHead, skinReach);
    cv::Mat onSkin = cv::Mat::zeros(likely.size(), CV_8U);
    std::vector<std::uint8_t> below(count, 0);
    for (int y = hair.y; y < hair.br().y; ++y) {
        const auto* label = components.ptr<std::int32_t>(y);
        const auto* above = aboveBrows.ptr<std::uint8_t>(y);
        auto* out = onSkin.ptr<std::uint8_t>(y);
        for (int x = hair.x; x < hair.br().x; ++x) {
            const int l = label[x];
            if (l && nearSkin[l] && (head[l] == 1 || crown[l])) out[x] = 255;
            if (!above[x]) below[l] = 1;
        }
    }
    const std::vector<std::uint8_t> nearHairOnSkin = near(onSkin, hairReach);
    for (int i = 1; i < count; ++i) {
        const bool onTheHead = nearSkin[i] || nearHairOnSkin[i];
        if (head[i] == 0 && crown[i] && onTheHead) head[i] = 1;
        if (head[i] == 1 && !below[i] && !onTheHead) head[i] = 0;
    }
    // Hair over a face is that face's head's: whose face each pixel lies in (0 none, else 1 + index).
    cv::Mat faceOf = cv::Mat::zeros(likely.size(), CV_8U);
    for (std::size_t i = heads.size(); i-- > 0;) faceOf.setTo(int(i) + 1, heads[i].face);
    const auto mayOwn = [&](int h, int y, int x) {
        const int under = faceOf.at<std::uint8_t>(y, x);
        return under == 0 || under == h;
    };
    cv::Mat owners = cv::Mat::zeros(likely.size(), CV_8U);
    cv::Mat distance(likely.size(), CV_32F, cv::Scalar(INFINITY));
    using Step = std::pair<float, int>;
    std::priority_queue<Step, std::vector<Step>, std::greater<>> queue;
    for (int y = hair.y; y < hair.br().y; ++y) {
        const auto* label = components.ptr<std::int32_t>(y);
        const auto* seed = seeds.ptr<std::uint8_t>(y);
        auto* owner = owners.ptr<std::uint8_t>(y);
        for (int x = hair.x; x < hair.br().x; ++x) {
            const int h = label[x] ? head[label[x]] : 0;
            const int s = seed[x] ? headOfSeed(seed[x], label[x]) : 0;
            if (h > 0) {
                if (mayOwn(h, y, x)) owner[x] = std::uint8_t(h);
            } else if (h < 0 && s) {
                owner[x] = std::uint8_t(s);
                distance.at<float>(y, x) = 0;
                queue.emplace(0.0f, y * likely.cols + x);
            }
        }
    }
    // Nearest along the hair, in each head's own size, where heads share hair.
    const int width = likely.cols, height = likely.rows;
    while (!queue.empty()) {
        const auto [d, at] = queue.top();
        queue.pop();
        const int x = at % width, y = at / width;
        if (d > distance.at<float>(y, x)) continue;
        const std::uint8_t owner = owners.at<std::uint8_t>(y, x);
        const float unit = 1.0f / heads[owner - 1].size;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                if (!likely.at<std::uint8_t>(ny, nx) || !mayOwn(owner, ny, nx)) continue;
                const float next = d + unit * (dx && dy ? float(M_SQRT2) : 1.0f);
                float& known = distance.at<float>(ny, nx);
                if (next < known) {
                    known = next;
                    owners.at<std::uint8_t>(ny, nx) = owner;
                    queue.emplace(next, ny * width + nx);
                }
            }
        }
    }
    return owners;
}

// The holes of a mask that do not reach the frame's border and are smaller than `largest` pixels.
cv::Mat smallHoles(const cv::Mat& mask, int largest) {
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(~mask, labels, stats, centroids, 4, CV_32S);
    std::vector<std::uint8_t> fill(count, 0);
    for (int i = 1; i < count; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const bool inside = x > 0 && y > 0 && x + w < mask.cols && y + h < mask.rows;
        fill[i] = inside && stats.at<int>(i, cv::CC_STAT_AREA) <= largest ? 255 : 0;
    }
    cv::Mat holes(mask.size(), CV_8U);
    for (int y = 0; y < mask.rows; ++y) {
        const auto* label = labels.ptr<std::int32_t>(y);
        auto* out = holes.ptr<std::uint8_t>(y);
        for (int x = 0; x < mask.cols; ++x) out[x] = fill[label[x]];
    }
    return holes;
}

// The mean Lab colour of a BGR colour sum over `count` pixels.
cv::Vec3f labOfMean(const cv::Vec3d& sum, double count) {
    const cv::Mat mean(1, 1, CV_32FC3, cv::Scalar(sum[0] / count / 255, sum[1] / count / 255, sum[2] / count / 255));
    cv::Mat lab;
    cv::cvtColor(mean, lab, cv::COLOR_BGR2Lab);
    return lab.at<cv::Vec3f>(0, 0);
}

// Dark leaves behind a head look like hair to the network. Above the brows, hair outside the
// head that is green, and greener than the head's own hair, is taken off `kept`.
void dropLeavesAboveHead(cv::Mat& kept, const WorkingFrame& frame, const FaceRegions& face) {
    const cv::Size size = kept.size();
    const cv::Mat head = ellipseMask(size, face.headEllipse());
    const cv::Mat outside = kept & ~head & polygonMask(size, face.aboveBrows(size));
    cv::Mat labels;
    const int count = cv::connectedComponents(outside, labels, 8, CV_32S);
    if (count <= 1) return;
    std::vector<cv::Vec3d> sums(count);
    std::vector<double> areas(count, 0);
    cv::Vec3d hairSum(0, 0, 0);
    double hairArea = 0;
    for (int y = 0; y < size.height; ++y) {
        const auto* label = labels.ptr<std::int32_t>(y);
        const auto* colour = frame.colour.ptr<cv::Vec3b>(y);
        const auto* inHead = head.ptr<std::uint8_t>(y);
        const auto* isKept = kept.ptr<std::uint8_t>(y);
        for (int x = 0; x < size.width; ++x) {
            if (label[x]) sums[label[x]] += cv::Vec3d(colour[x]), ++areas[label[x]];
            else if (inHead[x] && isKept[x]) hairSum += cv::Vec3d(colour[x]), ++hairArea;
        }
    }
    if (hairArea == 0) return;
    const float hairA = labOfMean(hairSum, hairArea)[1];
    std::vector<std::uint8_t> drop(count, 0);
    bool any = false;
    for (int i = 1; i < count; ++i) {
        const float a = labOfMean(sums[i], areas[i])[1];
        drop[i] = a < kGreenest && hairA - a > kGreenerThanHair;
        any |= drop[i] != 0;
    }
    if (!any) return;
    for (int y = 0; y < size.height; ++y) {
        const auto* label = labels.ptr<std::int32_t>(y);
        auto* out = kept.ptr<std::uint8_t>(y);
        for (int x = 0; x < size.width; ++x)
            if (drop[label[x]]) out[x] = 0;
    }
}

// Of the face width: the band around the hair whose colours are what lies beside it.
constexpr double kBesideFrom = 0.03, kBesideTo = 0.2;
// Of the face width: the window over which a pixel's colour odds are taken together.
constexpr double kOddsWindow = 0.04;
// Hair the network is sure of, whose colours are the hair's.
constexpr float kSureHair = 0.9f;
// Outside the head, hair whose colour is this much less likely among the hair the network is sure
// of on the head than among what lies beside the hair is not hair…
constexpr float kUnlikeHair = 0.25f;
// …when it is also lighter, by kLighter (L* × 255/100), than this share of the hair on the head.
constexpr double kLightestHair = 0.9;
constexpr int kLighter = 20;

// The value (0…255) that `share` of a CV_8UC1 plane's pixels under a mask do not exceed.
int percentileOver(const cv::Mat& values, const cv::Mat& mask, double share) {
    int counts[256] = {};
    int total = 0;
    for (int y = 0; y < values.rows; ++y) {
        const auto* v = values.ptr<std::uint8_t>(y);
        const auto* m = mask.ptr<std::uint8_t>(y);
        for (int x = 0; x < values.cols; ++x)
            if (m[x]) ++counts[v[x]], ++total;
    }
    int below = 0;
    for (int value = 0; value < 256; ++value)
        if ((below += counts[value]) >= share * total) return value;
    return 255;
}

// Beside the head the network takes a patterned wall, or a neck in shadow, for the dark hair
// beside them. Outside the head and below the brows (above them, the sunlit ends of a full head of
// hair are lighter than the rest), hair lighter than the hair on the head, in colours that the
// hair the network is sure of on the head lacks and what lies beside the hair (but skin) has, is
// taken off `kept`; the answer is what was taken off (CV_8UC1). `skin` is the network's skin plane.
cv::Mat unlikeHair(cv::Mat& kept, const cv::Mat& hair, const cv::Mat& skin, const WorkingFrame& frame,
                   const FaceRegions& face, const Head& own) {
    const cv::Size size = kept.size();
    const float width = face.faceWidth();
    const int from = std::max(1, int(std::lround(kBesideFrom * width)));
    const int to = std::max(2, int(std::lround(kBesideTo * width)));
    cv::Mat unlike = cv::Mat::zeros(size, CV_8U);
    // Only the hair and the band beside it are looked at.
    const cv::Rect hairBox = cv::boundingRect(kept);
    if (hairBox.empty()) return unlike;
    const cv::Rect area = cv::Rect(hairBox.x - to, hairBox.y - to, hairBox.width + 2 * to, hairBox.height + 2 * to) &
                          cv::Rect(cv::Point(), size);
    const cv::RotatedRect head = face.headEllipse();
    Polygon above = face.aboveBrows(size);
    for (cv::Point2f& p : above) p -= cv::Point2f(area.tl());
    const cv::Mat outside =
        kept(area) & ~ellipseMask(area.size(), cv::RotatedRect(head.center - cv::Point2f(area.tl()), head.size, head.angle)) &
        ~polygonMask(area.size(), above);
    if (!cv::countNonZero(outside)) return unlike;
    // How far each pixel lies from the hair: one pass, where wide dilations would cost.
    cv::Mat distance;
    cv::distanceTransform(~kept(area), distance, cv::DIST_L2, cv::DIST_MASK_5);
    const cv::Mat sure = kept(area) & (hair(area) >= kSureHair) & own.seat(area);
    const cv::Mat beside = (distance > from) & (distance <= to) & (skin(area) < kHairLevel) & frame.alpha(area);
    cv::Mat lab;
    cv::cvtColor(frame.colour(area), lab, cv::COLOR_BGR2Lab);
    const ColourOdds colours(lab, sure, beside);
    if (!colours.known()) return unlike;
    cv::Mat logOdds;
    cv::log(colours.odds(lab, outside), logOdds);
    const int window = std::max(1, int(std::lround(kOddsWindow * width))) | 1;
    cv::blur(logOdds, logOdds, {window, window});
    // Only what is lighter than nearly all of the hair on the head: shade and shine vary the colours
    // of long hair along it, and a background as dark as the hair is no lighter.
    cv::Mat lightness;
    cv::extractChannel(lab, lightness, 0);
    const int lightest = percentileOver(lightness, sure, kLightestHair) + kLighter;
    unlike(area).setTo(255, outside & (logOdds < std::log(kUnlikeHair)) & (lightness > lightest));
    kept.setTo(0, unlike);
    return unlike;
}

}  // namespace

cv::Mat ownHeadHair(const cv::Mat& hair, const WorkingFrame& frame, const FaceRegions& face, const cv::Mat& skin) {
    const cv::Size size = hair.size();
    const std::vector<Head> heads = headsOf(frame, face, size);
    if (heads.empty()) return cv::Mat::zeros(size, CV_32F);

    // Where the network finds skin likelier than hair (a bald head in shadow), it is skin.
    cv::Mat likely = hair >= kHairLevel;
    if (!skin.empty()) likely &= hair > skin;
    // The head's skin: its face, and the network's skin around it (a bald scalp).
    cv::Mat onHead = heads.front().face.clone();
    if (!skin.empty()) onHead |= skin >= kHairLevel;
    const int skinReach = std::max(1, int(std::lround(kCrownReach * face.faceWidth())));
    const int hairReach = std::max(1, int(std::lround(kLockReach * face.faceWidth())));
    const cv::Mat owners =
        ownersOf(likely, seedsOf(likely, heads), heads, onHead, polygonMask(size, face.aboveBrows(size)), skinReach,
                 hairReach);
    cv::Mat kept = owners == 1;
    const cv::Mat others = owners > 1;
    dropLeavesAboveHead(kept, frame, face);
    const cv::Mat unlike =
        !skin.empty() ? unlikeHair(kept, hair, skin, frame, face, heads.front()) : cv::Mat::zeros(size, CV_8U);
    const double largestHole = kLargestHole * face.faceWidth();
    const int gap = std::max(3, int(kGap * face.faceWidth()) | 1);
    // Closed at half size (the gaps are coarse, and a wide closing costs). Nothing lies beyond the
    // frame's border: hair reaching it must not close over the background.
    cv::Mat half, closed;
    cv::resize(kept, half, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    const int halfGap = std::max(3, (gap / 2) | 1);
    cv::morphologyEx(half >= 128, half, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, {halfGap, halfGap}), cv::Point(-1, -1), 1,
                     cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::resize(half, closed, size, 0, 0, cv::INTER_NEAREST);
    cv::Mat holes =
        (smallHoles(kept, int(largestHole * largestHole)) | (closed & ~kept)) & frame.alpha & ~others & ~unlike;
    if (!skin.empty()) holes &= skin < kHairLevel;

    const int rim = std::max(1, int(std::lround(kRimShare * face.faceWidth())));
    kept = dilatedAround(kept, 2 * rim + 1);
    cv::Mat own = cv::Mat::zeros(size, CV_32F);
    hair.copyTo(own, kept & ~others & ~unlike);
    own.setTo(1, holes);
    return own;
}

}  // namespace pellix::ml
