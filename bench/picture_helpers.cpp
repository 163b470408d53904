// The picture helpers' kernels on a 2048 × 1536 picture, each against the OpenCV routine it wraps
// run once over the whole picture: the three-pass box blur of the frosted effects, their
// saturation matrix, and a redraw at another size (resample plus composite into the context).
#include <opencv2/imgproc.hpp>

#include "bench/BenchSupport.hpp"
#include "foundation/ImageHelpers.hpp"
#include "foundation/ImageKernels.hpp"

namespace {
using namespace pellix;

// An odd width gives the window a centre pixel, with 19 pixels on either side.
constexpr int blurKernel = 39;  // radius 10 on a 2× screen
// Each row of four holds one source channel's weights, in 256ths, for the four outputs. The colour
// weights sum to 18 + 183 + 54 = 255, so white 255 comes out near 254; alpha keeps its full 256.
const std::array<std::int16_t, 16> greyMatrix{18, 18, 18, 0, 183, 183, 183, 0, 54, 54, 54, 0, 0, 0, 0, 256};

// The fixed seed gives the same noise each run. The cases only read source, so none changes
// another's input.
struct Fixture {
    Fixture() : source(1536, 2048, CV_8UC4), scratch(source.size(), CV_8UC4), result(source.size(), CV_8UC4) {
        cv::RNG(7).fill(source, cv::RNG::UNIFORM, 0, 256);
        picture = img::Image::make(img::Bitmap(source.clone()));
    }
    cv::Mat source, scratch, result;
    img::ImagePtr picture;
};

// Built on the first call rather than during static initialisation, then shared by the cases.
Fixture& fixture() {
    static Fixture f;
    return f;
}

cv::Matx44f transformMatrix() {
    cv::Matx44f m;
    // Transposes the table, because cv::transform takes one matrix row per output channel: m(0, 1)
    // is greyMatrix[4], 183 / 256.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m(j, i) = greyMatrix[4 * i + j] / 256.0f;
    return m;
}

bench::Registrar boxBlur{{"picture_box_blur", 1.0,
                          [] {
                              auto& f = fixture();
                              // The passes alternate between two buffers, so none reads the
                              // picture it is writing, and the last lands in result.
                              boxConvolve(f.source, f.result, blurKernel);
                              boxConvolve(f.result, f.scratch, blurKernel);
                              boxConvolve(f.scratch, f.result, blurKernel);
                          },
                          [] {
                              auto& f = fixture();
                              const cv::Size k(blurKernel, blurKernel);
                              // The border is named because cv::blur would otherwise reflect the
                              // edge pixels instead of repeating them.
                              cv::blur(f.source, f.result, k, cv::Point(-1, -1), cv::BORDER_REPLICATE);
                              cv::blur(f.result, f.scratch, k, cv::Point(-1, -1), cv::BORDER_REPLICATE);
                              cv::blur(f.scratch, f.result, k, cv::Point(-1, -1), cv::BORDER_REPLICATE);
                          }}};

bench::Registrar colourMatrix{{"picture_colour_matrix", 1.0,
                               [] {
                                   auto& f = fixture();
                                   matrixMultiply(f.source, f.result, greyMatrix, 256);
                               },
                               [] {
                                   auto& f = fixture();
                                   cv::transform(f.source, f.result, transformMatrix());
                               }}};

bench::Registrar redraw{{"picture_redraw", 1.5,
                         [] {
                             auto& f = fixture();
                             resizedWithUnitScale(*f.picture, {1024, 768});
                         },
                         [] {
                             auto& f = fixture();
                             // Local, so every run allocates its output afresh.
                             cv::Mat half;
                             // At exactly half size, INTER_AREA averages each 2 × 2 block.
                             cv::resize(f.source, half, cv::Size(1024, 768), 0, 0, cv::INTER_AREA);
                         }}};

}  // namespace
