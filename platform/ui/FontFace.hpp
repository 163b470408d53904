#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include <opencv2/core.hpp>

namespace pellix::ui {

// One rasterised glyph: 8-bit coverage with its offset from the pen position (pixels, y down).
struct GlyphImage {
    cv::Mat coverage;
    int left = 0, top = 0;
};

// One font file opened with FreeType. Advances and kerning are unhinted, in font units, so text
// lays out the same at every scale; glyph pictures are cached per pixel size. Thread-safe.
class FontFace {
public:
    static std::shared_ptr<const FontFace> open(const std::string& name, const std::filesystem::path& file);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& name() const { return name_; }
    double unitsPerEm() const { return unitsPerEm_; }
    double ascender() const { return ascender_; }    // font units
    double descender() const { return descender_; }  // font units, negative
    double height() const { return height_; }        // font units between baselines

    // 0 when the face has no glyph for the character.
    unsigned glyphIndex(char32_t c) const;
    double advance(unsigned glyph) const;  // font units
    double kerning(unsigned left, unsigned right) const;
    // The glyph rasterised at a size in pixels per em (its coverage shared with the cache).
    GlyphImage glyph(unsigned glyph, double pixelsPerEm) const;

private:
    FontFace() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string name_;
    double unitsPerEm_ = 1000, ascender_ = 0, descender_ = 0, height_ = 0;
};

}  // namespace pellix::ui
