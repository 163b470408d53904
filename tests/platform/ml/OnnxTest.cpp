/*
 * Tests the way from a network's files to a model's answer: reading the JSON sidecar, loading the
 * network, turning a picture into the input tensor, and turning the output tensor into labels or a
 * matte. The tensor tests need no files: `blob` and `reading` supply hand-sized outputs and
 * settings for `onnxOutputMap`, and `feedingRedFirst` supplies the settings for `onnxInput`. The
 * file tests share a fixture that points the model folder at a temporary one and resets it
 * afterwards. One test runs the bundled network, first one input after another and then all
 * together, and wants identical results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <future>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/core/Bundle.hpp"
#include "platform/core/Console.hpp"
#include "platform/ml/Model.hpp"
#include "platform/ml/ModelFolder.hpp"
#include "platform/ml/OnnxBackend.hpp"
#include "platform/ml/OnnxNetwork.hpp"
#include "platform/ml/OnnxSidecar.hpp"
#include "platform/ml/OnnxTensors.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::ml {
namespace {

namespace fs = std::filesystem;

// Holds just the sizes and the output kind, so parsing it also shows the defaults of the other
// settings. Its kind fits the face parsing contract but not the hair one, which a loading case
// below relies on.
const char* kParsingSidecar = R"({"input": {"width": 512, "height": 512}, "output": {"kind": "labels"}})";

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next statement can read it. Binary mode and the string's own length keep zero bytes and line
// ends as they are.
void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(OnnxSidecarTest, ReadsEverySettingAndDefaultsTheOptionalOnes) {
    const auto full = OnnxSidecar::parse(R"({
        "input": {"name": "image", "width": 513, "height": 257, "layout": "NHWC",
                  "mean": [123.5, 116, 103], "std": [58, 57, 57.5], "swapRB": true},
        "output": {"name": "scores", "kind": "probabilities", "plane": 1},
        "classRemap": {"3": 17, "0": 0}})");
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->inputName, "image");
    EXPECT_EQ(full->width, 513);
    EXPECT_EQ(full->height, 257);
    EXPECT_EQ(full->layout, OnnxSidecar::Layout::nhwc);
    // A Scalar holds and compares four numbers, so the fourth, which the sidecar does not give,
    // has to be 0 here and in `std` too.
    EXPECT_EQ(full->mean, cv::Scalar(123.5, 116, 103));
    EXPECT_EQ(full->std, cv::Scalar(58, 57, 57.5));
    EXPECT_TRUE(full->swapRB);
    EXPECT_EQ(full->outputName, "scores");
    EXPECT_EQ(full->kind, OnnxOutputKind::probabilities);
    EXPECT_EQ(full->plane, 1);
    // JSON keys are strings: "3" has to arrive as the integer 3.
    EXPECT_EQ(full->classRemap, (std::map<std::int32_t, std::int32_t>{{0, 0}, {3, 17}}));

    const auto minimal = OnnxSidecar::parse(kParsingSidecar);
    ASSERT_TRUE(minimal) << minimal.error();
    EXPECT_TRUE(minimal->inputName.empty());
    EXPECT_EQ(minimal->layout, OnnxSidecar::Layout::nchw);
    EXPECT_EQ(minimal->mean, cv::Scalar(0, 0, 0));
    EXPECT_EQ(minimal->std, cv::Scalar(1, 1, 1));
    EXPECT_FALSE(minimal->swapRB);
    EXPECT_EQ(minimal->kind, OnnxOutputKind::labels);
    EXPECT_TRUE(minimal->classRemap.empty());
}

TEST(OnnxSidecarTest, RefusesWhatItCannotUse) {
    // The first three texts are no JSON object at all; each later one breaks a single rule of a
    // sidecar that would otherwise pass. A `std` of 0 would mean dividing by zero, `probabilities`
    // needs a `plane` that is not negative, and a remap target of 300 is refused where 17 is
    // accepted above.
    const char* bad[] = {
        "",
        "{\"input\": ",
        "[1, 2]",
        R"({"output": {"kind": "labels"}})",
        R"({"input": {"width": 512, "height": 512}})",
        R"({"input": {"height": 512}, "output": {"kind": "labels"}})",
        R"({"input": {"width": 0, "height": 512}, "output": {"kind": "labels"}})",
        R"({"input": {"width": 99999, "height": 512}, "output": {"kind": "labels"}})",
        R"({"input": {"width": "512", "height": 512}, "output": {"kind": "labels"}})",
        R"({"input": {"width": 512.5, "height": 512}, "output": {"kind": "labels"}})",
        R"({"input": {"width": 512, "height": 512, "mean": [1, 2]}, "output": {"kind": "labels"}})",
        R"({"input": {"width": 512, "height": 512, "std": [1, 0, 1]}, "output": {"kind": "labels"}})",
        R"({"input": {"width": 512, "height": 512, "layout": "CHW"}, "output": {"kind": "labels"}})",
        R"({"input": {"width": 512, "height": 512, "swapRB": "yes"}, "output": {"kind": "labels"}})",
        R"({"input": {"width": 512, "height": 512, "name": 7}, "output": {"kind": "labels"}})",
        R"({"input": {"width": 512, "height": 512}, "output": {}})",
        R"({"input": {"width": 512, "height": 512}, "output": {"kind": "softmax"}})",
        R"({"input": {"width": 512, "height": 512}, "output": {"kind": "probabilities"}})",
        R"({"input": {"width": 512, "height": 512}, "output": {"kind": "probabilities", "plane": -1}})",
        R"({"input": {"width": 512, "height": 512}, "output": {"kind": "labels"}, "classRemap": {"hair": 17}})",
        R"({"input": {"width": 512, "height": 512}, "output": {"kind": "labels"}, "classRemap": {"3": 300}})",
        R"({"input": {"width": 512, "height": 512}, "output": {"kind": "labels"}, "classRemap": [3, 17]})",
    };
    for (const char* text : bad) {
        const auto sidecar = OnnxSidecar::parse(text);
        // Stops at the first text that is accepted, since the next line reads an error that would
        // not be there.
        ASSERT_FALSE(sidecar) << text;
        // Searching backwards from position 0 can only match at the very start, so this checks the
        // prefix, not just its presence.
        EXPECT_EQ(sidecar.error().rfind("model sidecar: ", 0), 0u) << sidecar.error();
    }
}

// Gives each test its own temporary model folder: gtest builds a new fixture, and so a new
// `root_`, per test. `Model::named` then finds just the files the test wrote.
class OnnxFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ModelFolder::setPath(root_.path()); }
    // Runs before `root_` is destroyed, so the setting does not outlive the folder it names and
    // later tests start without it.
    void TearDown() override { ModelFolder::setPath(std::nullopt); }
    // Only builds the path; the file exists once `write` has made it.
    fs::path file(const std::string& name) const { return root_.path() / name; }

    pellix::test::TempRoot root_;
};

TEST_F(OnnxFilesTest, LoadingReportsEachProblemAsAnError) {
    const ModelContract& parsing = *ModelContract::named("faceParsing");
    const ModelContract& hair = *ModelContract::named("hair_segmentation_mobilenet_512x512");
    // The length is passed because the bytes contain a zero, where a plain C string would end: 4
    // bytes, 15 characters of text and 2 bytes make 21.
    write(file("garbage.onnx"), std::string("\x08\x07\xff\xfe not a network \x00\x01", 21));
    write(file("empty.onnx"), "");
    write(file("parsing.json"), kParsingSidecar);
    write(file("broken.json"), "{\"input\": {");
    struct Case {
        const char* network;
        const char* sidecar;
        const ModelContract& contract;
        // A part of the expected message, looked for anywhere in the error.
        const char* problem;
    };
    // The pairs also pin the order of the checks. garbage.onnx is unreadable in every row that
    // uses it, yet a missing or broken sidecar, or a kind that does not fit the contract, is what
    // gets reported; the network's own fault shows only once those pass. For the empty file just
    // the start of the message is fixed.
    const Case cases[] = {
        {"missing.onnx", "parsing.json", parsing, "model file not found"},
        {"garbage.onnx", "missing.json", parsing, "model sidecar: not found"},
        {"garbage.onnx", "broken.json", parsing, "model sidecar: not valid JSON"},
        {"garbage.onnx", "parsing.json", hair, "output kind does not fit"},
        {"garbage.onnx", "parsing.json", parsing, "model file unreadable"},
        {"empty.onnx", "parsing.json", parsing, "model file"},
    };
    for (const Case& c : cases) {
        const auto backend = OnnxBackend::load(file(c.network), file(c.sidecar), c.contract);
        ASSERT_FALSE(backend) << c.network << " + " << c.sidecar;
        EXPECT_NE(backend.error().find(c.problem), std::string::npos) << backend.error();
    }
}

// Files that cannot be used do not make `Model::named` fail: the model still comes back, runs
// without the network and keeps the reason in `networkProblem`.
TEST_F(OnnxFilesTest, AModelFallsBackToTheBuiltInBackendAndSaysWhy) {
    write(file("faceParsing.onnx"), "not a network");
    write(file("faceParsing.json"), kParsingSidecar);
    write(file("DeepLabV3.json"), kParsingSidecar);  // its network is missing
    // Has to exist before the first `Model::named`, whose message it is to catch.
    core::ConsoleCapture console;

    const auto parsing = Model::named("faceParsing");
    ASSERT_TRUE(parsing) << parsing.error();
    EXPECT_FALSE((*parsing)->runsNetwork());
    ASSERT_TRUE((*parsing)->networkProblem());
    EXPECT_NE((*parsing)->networkProblem()->find("model file unreadable"), std::string::npos);
    EXPECT_TRUE(console.contains("Model faceParsing: model file unreadable"));
    EXPECT_TRUE(console.contains("using the built-in backend"));

    // A sidecar without its network counts as a problem, while a model with neither file, like the
    // hair model below, is simply built in.
    const auto person = Model::named("DeepLabV3");
    ASSERT_TRUE(person) << person.error();
    EXPECT_FALSE((*person)->runsNetwork());
    ASSERT_TRUE((*person)->networkProblem());
    EXPECT_NE((*person)->networkProblem()->find("model file not found"), std::string::npos);

    const auto hair = Model::named("hair_segmentation_mobilenet_512x512");
    ASSERT_TRUE(hair) << hair.error();
    EXPECT_FALSE((*hair)->networkProblem()) << "no files, nothing to report";
}

// Runs at once share the network's copies: each must answer for its own input, as it would alone.
TEST(OnnxNetworkTest, RunsAtOnceEachAnswerForTheirOwnInput) {
    const auto file = core::Bundle::path("models/skin-clothes-hair-pan.onnx");
    ASSERT_TRUE(file) << "the bundled network is missing";
    const auto network = OnnxNetwork::load(*file);
    ASSERT_TRUE(network) << network.error();
    std::vector<cv::Mat> inputs;
    // Ground and circle change with `k`: blue runs 40, 100, 160, green 200, 150, 100, and the
    // circle's centre moves through x = 128, 256, 384, so the three inputs call for different
    // answers.
    for (int k = 0; k < 3; ++k) {
        cv::Mat picture(512, 512, CV_8UC4, cv::Scalar(40 + 60 * k, 200 - 50 * k, 90, 255));
        cv::circle(picture, {128 + 128 * k, 256}, 90, cv::Scalar(20, 30 + 40 * k, 200, 255), cv::FILLED);
        OnnxSidecar sidecar;
        // The pictures already have this size, so nothing is stretched.
        sidecar.width = sidecar.height = 512;
        inputs.push_back(onnxInput(picture, sidecar));
    }
    // The reference answers, made one run at a time before any run overlaps another.
    std::vector<cv::Mat> alone;
    for (const cv::Mat& input : inputs) {
        auto out = (*network)->run(input);
        ASSERT_TRUE(out) << out.error();
        alone.push_back(*out);
    }
    std::vector<std::future<core::Result<cv::Mat>>> together;
    // `launch::async` puts each run on its own thread; the default policy could put a run off
    // until `get` and so run them in turn. `input` refers to an element of `inputs`, which
    // outlives the futures: they are destroyed first, and their destructors wait for the runs,
    // even when an assertion leaves the test early.
    for (const cv::Mat& input : inputs)
        together.push_back(std::async(std::launch::async, [&] { return (*network)->run(input); }));
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const auto out = together[k].get();
        ASSERT_TRUE(out) << out.error();
        // NORM_INF is the largest difference of any element, so 0 demands equality everywhere,
        // with no tolerance.
        EXPECT_EQ(cv::norm(*out, alone[k], cv::NORM_INF), 0.0) << "input " << k;
        // If the answers were alike, a run that returned another run's result would pass
        // unnoticed.
        if (k > 0) {
            EXPECT_GT(cv::norm(alone[k], alone[0], cv::NORM_INF), 0.0) << "the inputs should tell apart";
        }
    }
}

// Sets only what concerns the output. `plane` matters for `probabilities`; an empty `remap` leaves
// the labels as the network gave them.
OnnxSidecar reading(OnnxOutputKind kind, int plane = 0, std::map<std::int32_t, std::int32_t> remap = {}) {
    OnnxSidecar sidecar;
    sidecar.kind = kind;
    sidecar.plane = plane;
    sidecar.classRemap = std::move(remap);
    return sidecar;
}

// Fills a float tensor in row-major order, the last index running fastest: with shape {1, 3, 1,
// 2}, values 0 and 1 are plane 0, values 2 and 3 plane 1. There must be exactly as many values as
// the product of the shape, because the copy runs over the whole vector.
cv::Mat blob(std::vector<int> shape, std::vector<float> values) {
    cv::Mat m(int(shape.size()), shape.data(), CV_32F);
    std::copy(values.begin(), values.end(), m.ptr<float>());
    return m;
}

// Reads row by row; the matrix has to hold 32-bit integers, as the type check before its use
// expects.
std::vector<std::int32_t> labelsOf(const cv::Mat& m) {
    return std::vector<std::int32_t>(m.begin<std::int32_t>(), m.end<std::int32_t>());
}

TEST(OnnxTensorsTest, OutputsBecomeContractMaps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        cv::Mat output;
        OnnxSidecar sidecar;
        OutputMeaning meaning;
        std::vector<std::int32_t> labels;
    };
    // Labels are rounded (11.6 becomes 12), and NaN or a value outside the meaning's range becomes
    // 0: 19 is out for face parts, while 20 is still in for a person and 300 is not. Logits give
    // the plane with the highest score per pixel: the first pixel has 0.1, 2, 3 and gets 2, the
    // second has 5, 1, -1 and gets 0. With the remap {1, 15}, label 1 becomes 15, and 2, which has
    // no entry, becomes 0.
    const Case cases[] = {
        {"labels [1, 1, 2, 2]",
         blob({1, 1, 2, 2}, {0, 12, 13, 17}),
         reading(OnnxOutputKind::labels),
         OutputMeaning::faceParts,
         {0, 12, 13, 17}},
        {"labels [2, 2] out of the contract",
         blob({2, 2}, {19, -3, nan, 11.6f}),
         reading(OnnxOutputKind::labels),
         OutputMeaning::faceParts,
         {0, 0, 0, 12}},
        {"person labels above 18",
         blob({1, 2, 2}, {15, 20, 0, 300}),
         reading(OnnxOutputKind::labels),
         OutputMeaning::person,
         {15, 20, 0, 0}},
        {"logits [1, 3, 1, 2]",
         blob({1, 3, 1, 2}, {0.1f, 5, 2, 1, 3, -1}),
         reading(OnnxOutputKind::logits),
         OutputMeaning::faceParts,
         {2, 0}},
        {"remapped",
         blob({1, 1, 1, 3}, {0, 1, 2}),
         reading(OnnxOutputKind::labels, 0, {{1, 15}}),
         OutputMeaning::person,
         {0, 15, 0}},
    };
    for (const Case& c : cases) {
        const auto map = onnxOutputMap(c.output, c.sidecar, c.meaning);
        ASSERT_TRUE(map) << c.what << ": " << map.error();
        EXPECT_EQ(map->type(), CV_32SC1) << c.what;
        EXPECT_EQ(labelsOf(*map), c.labels) << c.what;
    }
}

// Plane 1 starts at the fourth value: -0.5, 0.25, 7 are clamped to 0, 0.25, 1. Plane 0 is all
// ones, so reading the wrong plane would show at once.
TEST(OnnxTensorsTest, AProbabilityPlaneBecomesTheHairMatte) {
    const auto map = onnxOutputMap(blob({1, 2, 1, 3}, {1, 1, 1, -0.5f, 0.25f, 7}),
                                   reading(OnnxOutputKind::probabilities, 1), OutputMeaning::hairMatte);
    ASSERT_TRUE(map) << map.error();
    ASSERT_EQ(map->size(), cv::Size(3, 1));
    EXPECT_EQ(map->at<float>(0, 0), 0.0f);
    EXPECT_EQ(map->at<float>(0, 1), 0.25f);
    EXPECT_EQ(map->at<float>(0, 2), 1.0f);
}

// In turn: labels need a single plane but get two, logits need more than one to choose from, plane
// 2 lies past the last index 1 of two planes, and an empty matrix holds nothing to read.
TEST(OnnxTensorsTest, OutputsOfTheWrongShapeAreErrors) {
    const cv::Mat twoPlanes = blob({1, 2, 1, 2}, {0, 1, 2, 3});
    EXPECT_FALSE(onnxOutputMap(twoPlanes, reading(OnnxOutputKind::labels), OutputMeaning::faceParts));
    EXPECT_FALSE(onnxOutputMap(blob({1, 1, 1, 2}, {0, 1}), reading(OnnxOutputKind::logits), OutputMeaning::faceParts));
    EXPECT_FALSE(onnxOutputMap(twoPlanes, reading(OnnxOutputKind::probabilities, 2), OutputMeaning::hairMatte));
    EXPECT_FALSE(onnxOutputMap(cv::Mat(), reading(OnnxOutputKind::labels), OutputMeaning::faceParts));
}

// A sidecar feeding pictures of `width` × `height`, red first, normalised with `mean` and `std`.
OnnxSidecar feedingRedFirst(int width, int height, cv::Scalar mean, cv::Scalar std) {
    OnnxSidecar sidecar = reading(OnnxOutputKind::labels);
    sidecar.width = width;
    sidecar.height = height;
    // With the swap on, `mean` and `std` are listed red, green, blue, though the picture stores
    // blue first.
    sidecar.swapRB = true;
    sidecar.mean = mean;
    sidecar.std = std;
    return sidecar;
}

TEST(OnnxTensorsTest, TheInputIsStretchedNormalisedAndLaidOut) {
    // Two premultiplied pixels: opaque blue-ish and fully transparent (black to the network).
    const cv::Mat picture = (cv::Mat_<cv::Vec4b>(1, 2) << cv::Vec4b(200, 100, 50, 255), cv::Vec4b(0, 0, 0, 0));
    // The picture of 2 × 1 is stretched to 4 × 2, so each plane holds 8 numbers. The opaque pixel
    // has red 50, green 100, blue 200, which give (50 - 50) / 2 = 0, (100 - 100) / 4 = 0 and (200
    // - 150) / 5 = 10.
    OnnxSidecar sidecar = feedingRedFirst(4, 2, cv::Scalar(50, 100, 150), cv::Scalar(2, 4, 5));

    const cv::Mat planar = onnxInput(picture, sidecar);
    ASSERT_EQ(planar.dims, 4);
    // Batch, channels, rows, columns; `size.p` points at the lengths of all four dimensions.
    EXPECT_EQ(std::vector<int>(planar.size.p, planar.size.p + 4), (std::vector<int>{1, 3, 2, 4}));
    const float* p = planar.ptr<float>();
    EXPECT_FLOAT_EQ(p[0], (50 - 50) / 2.0f) << "red first";
    EXPECT_FLOAT_EQ(p[8], (100 - 100) / 4.0f);
    EXPECT_FLOAT_EQ(p[16], (200 - 150) / 5.0f);
    // The last column of the first row. Its centre falls beyond that of the transparent pixel, so
    // no blend between the two pixels reaches it.
    EXPECT_FLOAT_EQ(p[3], (0 - 50) / 2.0f) << "transparent is black";

    sidecar.layout = OnnxSidecar::Layout::nhwc;
    const cv::Mat interleaved = onnxInput(picture, sidecar);
    ASSERT_EQ(interleaved.dims, 4);
    EXPECT_EQ(std::vector<int>(interleaved.size.p, interleaved.size.p + 4), (std::vector<int>{1, 2, 4, 3}));
    // Channels now sit side by side, so index 2 is the blue of the first pixel, at index 16
    // before.
    EXPECT_FLOAT_EQ(interleaved.ptr<float>()[2], (200 - 150) / 5.0f);
}

// A picture already at the network's size is read in place, one stretched to it is converted
// first: both ways give the same numbers, in the same order and layout.
TEST(OnnxTensorsTest, APictureAtTheNetworksSizeGivesTheNumbersAStretchedOneWould) {
    const cv::Vec4b colour(200, 100, 50, 255);
    // One flat colour, so stretching cannot alter a value and the results may be compared exactly.
    const cv::Mat small(1, 1, CV_8UC4, colour), atSize(2, 4, CV_8UC4, colour);
    struct Case {
        bool swapRB;
        OnnxSidecar::Layout layout;
    };
    for (const Case c : {Case{false, OnnxSidecar::Layout::nchw}, Case{true, OnnxSidecar::Layout::nchw},
                         Case{false, OnnxSidecar::Layout::nhwc}, Case{true, OnnxSidecar::Layout::nhwc}}) {
        SCOPED_TRACE(std::string(c.swapRB ? "RGB " : "BGR ") + (c.layout == OnnxSidecar::Layout::nchw ? "NCHW" : "NHWC"));
        OnnxSidecar sidecar = feedingRedFirst(4, 2, cv::Scalar(123.675, 116.28, 103.53), cv::Scalar(58.395, 57.12, 57.375));
        // Replaces the swap that `feedingRedFirst` turned on.
        sidecar.swapRB = c.swapRB;
        sidecar.layout = c.layout;
        const cv::Mat stretched = onnxInput(small, sidecar), inPlace = onnxInput(atSize, sidecar);
        // Checked first, because the flattening below would hide a difference in shape.
        ASSERT_EQ(std::vector<int>(inPlace.size.p, inPlace.size.p + 4),
                  std::vector<int>(stretched.size.p, stretched.size.p + 4));
        EXPECT_EQ(cv::norm(stretched.reshape(1, 1), inPlace.reshape(1, 1), cv::NORM_INF), 0);
    }
}

TEST(OnnxTensorsTest, APictureAtTheNetworksSizeKeepsEachPixelInItsPlace) {
    cv::Mat picture(2, 3, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    // `at` takes row, then column: row 1, column 2 of a picture 3 wide is pixel 1 * 3 + 2 = 5. As
    // the sides differ, mixing up rows and columns would move it.
    picture.at<cv::Vec4b>(1, 2) = cv::Vec4b(30, 60, 90, 255);  // bottom right
    OnnxSidecar sidecar = feedingRedFirst(3, 2, cv::Scalar(10, 20, 30), cv::Scalar(2, 4, 5));
    const cv::Mat planar = onnxInput(picture, sidecar);
    const float* p = planar.ptr<float>();
    EXPECT_FLOAT_EQ(p[5], (90 - 10) / 2.0f) << "red, last pixel of the first plane";
    // Planes are 6 numbers long, so the same pixel recurs at 6 + 5 and 12 + 5.
    EXPECT_FLOAT_EQ(p[6 + 5], (60 - 20) / 4.0f);
    EXPECT_FLOAT_EQ(p[12 + 5], (30 - 30) / 5.0f);
    // The neighbour on the left must still be black: (0 - 10) / 2 = -5.
    EXPECT_FLOAT_EQ(p[4], (0 - 10) / 2.0f);
    sidecar.layout = OnnxSidecar::Layout::nhwc;
    const cv::Mat interleaved = onnxInput(picture, sidecar);
    // Pixel 5 starts at 5 * 3 = 15, with its blue two further on.
    EXPECT_FLOAT_EQ(interleaved.ptr<float>()[15], (90 - 10) / 2.0f);
    EXPECT_FLOAT_EQ(interleaved.ptr<float>()[17], (30 - 30) / 5.0f);
}

}  // namespace
}  // namespace pellix::ml
