/*
 * Reads the JSON that describes a user's network and checks it field by field into an OnnxSidecar.
 * read loads the file within a size limit, then parse checks the top level and hands its parts to
 * readInput, readOutput and readRemap, which use the small helpers for single values. The helpers
 * return a problem as text, or nullopt when there is none, and parse adds the common prefix. The
 * first problem ends the reading, and the partly filled sidecar is dropped.
 */
#include "platform/ml/OnnxSidecar.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/JsonNesting.hpp"
#include <optional>
#include <sstream>

namespace pellix::ml {
namespace {

using nlohmann::json;

// Bounds the input's width and height, and also the plane index in readOutput.
constexpr int kLargestSide = 4096;
constexpr std::size_t kLargestFile = 1 << 20;

core::Error problem(const std::string& what) { return core::Error{"model sidecar: " + what}; }

// A missing key is no problem and leaves `out` as it was, so whatever the caller put there serves
// as the default.
std::optional<std::string> text(const json& object, const char* key, std::string& out) {
    if (!object.contains(key)) return std::nullopt;
    if (!object[key].is_string()) return std::string(key) + " must be a string";
    out = object[key].get<std::string>();
    return std::nullopt;
}

// Here a missing key is a problem, unlike in text and triple. A number written as 512.0 is refused
// as well, since the JSON library holds it as floating point.
std::optional<std::string> side(const json& object, const char* key, int& out) {
    if (!object.contains(key) || !object[key].is_number_integer()) return std::string(key) + " must be a whole number";
    const auto v = object[key].get<std::int64_t>();
    // Checked at 64 bits before narrowing: 4294967297 is refused here, where a cast to int first
    // would have made it 1.
    if (v < 1 || v > kLargestSide) return std::string(key) + " must lie in 1…" + std::to_string(kLargestSide);
    out = int(v);
    return std::nullopt;
}

// A missing key keeps the default. Components are stored as they pass, so a bad third number
// leaves the first two already changed; that does no harm because parse then drops the sidecar.
// The fourth component of the scalar is never touched.
std::optional<std::string> triple(const json& object, const char* key, bool nonZero, cv::Scalar& out) {
    if (!object.contains(key)) return std::nullopt;
    const json& v = object[key];
    if (!v.is_array() || v.size() != 3) return std::string(key) + " must hold three numbers";
    for (int c = 0; c < 3; ++c) {
        if (!v[c].is_number()) return std::string(key) + " must hold three numbers";
        const double x = v[c].get<double>();
        if (!std::isfinite(x) || (nonZero && x == 0))
            return std::string(key) + " must hold finite" + (nonZero ? ", non-zero" : "") + " numbers";
        out[c] = x;
    }
    return std::nullopt;
}

// Width and height are required; the name, mean, std, swapRB and layout may be left out. Only std
// must be free of zeros.
std::optional<std::string> readInput(const json& input, OnnxSidecar& sidecar) {
    if (!input.is_object()) return "input must be an object";
    if (auto e = text(input, "name", sidecar.inputName)) return e;
    if (auto e = side(input, "width", sidecar.width)) return e;
    if (auto e = side(input, "height", sidecar.height)) return e;
    if (auto e = triple(input, "mean", false, sidecar.mean)) return e;
    if (auto e = triple(input, "std", true, sidecar.std)) return e;
    if (input.contains("swapRB")) {
        if (!input["swapRB"].is_boolean()) return "swapRB must be true or false";
        sidecar.swapRB = input["swapRB"].get<bool>();
    }
    // Stands when the sidecar gives no layout. The comparison below is exact, so "nchw" is
    // refused.
    std::string layout = "NCHW";
    if (auto e = text(input, "layout", layout)) return e;
    if (layout != "NCHW" && layout != "NHWC") return "layout must be NCHW or NHWC";
    sidecar.layout = layout == "NCHW" ? OnnxSidecar::Layout::nchw : OnnxSidecar::Layout::nhwc;
    return std::nullopt;
}

std::optional<std::string> readOutput(const json& output, OnnxSidecar& sidecar) {
    if (!output.is_object()) return "output must be an object";
    if (auto e = text(output, "name", sidecar.outputName)) return e;
    std::string kind;
    // Tested here because text accepts a missing key; the empty kind would then be refused below
    // with a less exact message.
    if (!output.contains("kind")) return "output kind is missing";
    if (auto e = text(output, "kind", kind)) return e;
    if (kind == "labels")
        sidecar.kind = OnnxOutputKind::labels;
    else if (kind == "logits")
        sidecar.kind = OnnxOutputKind::logits;
    else if (kind == "probabilities")
        sidecar.kind = OnnxOutputKind::probabilities;
    else
        return "output kind must be labels, logits or probabilities";
    // Only probabilities use a plane; with labels or logits a "plane" entry is ignored, whatever
    // it holds.
    if (sidecar.kind != OnnxOutputKind::probabilities) return std::nullopt;
    // The type test must come first, as the number is read only once it is known to be an integer.
    // Planes 0 to 4096 pass, and the cast to int below cannot overflow.
    if (!output.contains("plane") || !output["plane"].is_number_integer() || output["plane"].get<std::int64_t>() < 0 ||
        output["plane"].get<std::int64_t>() > kLargestSide)
        return "probabilities need a plane, a whole number from 0";
    sidecar.plane = int(output["plane"].get<std::int64_t>());
    return std::nullopt;
}

// JSON object keys are strings, so class numbers arrive as text and are converted here.
std::optional<std::int32_t> classNumber(std::string_view s) {
    std::int32_t v = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so "12a" would give 12 but for the
    // test of `end`. Empty text and numbers too large for 32 bits come back as errors, and "-1" is
    // refused by its sign.
    if (error != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

std::optional<std::string> readRemap(const json& remap, OnnxSidecar& sidecar) {
    if (!remap.is_object()) return "classRemap must be an object";
    for (const auto& [key, value] : remap.items()) {
        const auto from = classNumber(key);
        if (!from || !value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 255)
            return "classRemap must map class numbers to class numbers 0…255";
        // Keys that differ as text can name one class: "07" and "7" both give 7, and the one
        // visited later stands.
        sidecar.classRemap[*from] = std::int32_t(value.get<std::int64_t>());
    }
    return std::nullopt;
}

}  // namespace

core::Result<OnnxSidecar> OnnxSidecar::parse(std::string_view source) {
    const auto parsed = core::parseJsonText(source);
    if (!parsed) return problem(parsed.error());
    // Refers into `parsed`, which must stay alive as long as `document` is used.
    const json& document = *parsed;
    if (!document.is_object()) return problem("not a JSON object");
    if (!document.contains("input")) return problem("input is missing");
    if (!document.contains("output")) return problem("output is missing");
    OnnxSidecar sidecar;
    if (auto e = readInput(document["input"], sidecar)) return problem(*e);
    if (auto e = readOutput(document["output"], sidecar)) return problem(*e);
    // Optional: without it classRemap stays as the sidecar was constructed.
    if (document.contains("classRemap"))
        if (auto e = readRemap(document["classRemap"], sidecar)) return problem(*e);
    return sidecar;
}

core::Result<OnnxSidecar> OnnxSidecar::read(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return problem("not found: " + path.string());
    const auto size = std::filesystem::file_size(path, ec);
    // The size is checked before anything is read into memory: 1048576 bytes pass, one more is
    // refused. `ec` comes first because the size means nothing when the query failed.
    if (ec || size > kLargestFile) return problem("unreadable or too large: " + path.string());
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    // A failed open marks `file` too, so this one test covers both opening and reading. An empty
    // file passes, since inserting nothing marks `contents` instead, and parse receives empty
    // text.
    if (!file) return problem("unreadable: " + path.string());
    return parse(contents.str());
}

}  // namespace pellix::ml
