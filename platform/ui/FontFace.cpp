/*
 * Opens font files with FreeType and answers glyph lookups, unscaled measurements and rendered
 * glyph pictures. Opening and closing a face takes the library-wide lock, because both change the
 * shared FT_Library; everything asked of an open face takes that face's own lock. Advances and
 * pictures are kept after first use.
 */
#include "platform/ui/FontFace.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>
#include <cstring>

#include "platform/core/Fatal.hpp"

namespace pellix::ui {
namespace {

// FreeType's library object; faces made from it are used under their own lock.
// Glyphs kept per face; zooming text through many sizes starts the cache afresh past this.
constexpr std::size_t cachedGlyphLimit = 8192;

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l)) core::fatal("FreeType could not be initialised");
        return l;
    }();
    return lib;
}

std::mutex& libraryMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

// The maps are mutable because const lookups fill them. Pictures are keyed by glyph and size in
// 64ths of a pixel.
struct FontFace::Impl {
    FT_Face face = nullptr;
    mutable std::mutex mutex;
    mutable std::map<std::pair<unsigned, long>, GlyphImage> glyphs;
    mutable std::map<unsigned, double> advances;
};

std::shared_ptr<const FontFace> FontFace::open(const std::string& name, const std::filesystem::path& file) {
    FT_Face face = nullptr;
    {
        std::lock_guard lock(libraryMutex());
        if (FT_New_Face(library(), file.c_str(), 0, &face) || !face) return nullptr;
    }
    auto f = std::shared_ptr<FontFace>(new FontFace());
    f->impl_ = std::make_unique<Impl>();
    f->impl_->face = face;
    f->name_ = name;
    // Font divides by this value, so a face that reports no em size gets 1000 instead of zero.
    f->unitsPerEm_ = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    f->ascender_ = face->ascender;
    f->descender_ = face->descender;
    // The descender is negative, so subtracting it adds: 800 and -200 give 1000.
    f->height_ = face->height > 0 ? face->height : face->ascender - face->descender;
    return f;
}

FontFace::~FontFace() {
    if (impl_ && impl_->face) {
        std::lock_guard lock(libraryMutex());
        FT_Done_Face(impl_->face);
    }
}

unsigned FontFace::glyphIndex(char32_t c) const {
    std::lock_guard lock(impl_->mutex);
    return FT_Get_Char_Index(impl_->face, c);
}

double FontFace::advance(unsigned glyph) const {
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->advances.find(glyph); it != impl_->advances.end()) return it->second;
    // If FreeType fails, units stays 0 and that zero is cached.
    FT_Fixed units = 0;
    FT_Get_Advance(impl_->face, glyph, FT_LOAD_NO_SCALE, &units);
    return impl_->advances[glyph] = static_cast<double>(units);
}

double FontFace::kerning(unsigned left, unsigned right) const {
    std::lock_guard lock(impl_->mutex);
    if (!FT_HAS_KERNING(impl_->face)) return 0;
    FT_Vector k{0, 0};
    FT_Get_Kerning(impl_->face, left, right, FT_KERNING_UNSCALED, &k);
    return static_cast<double>(k.x);
}

GlyphImage FontFace::glyph(unsigned glyph, double pixelsPerEm) const {
    // FreeType takes sizes in 64ths: 16.4 pixels become 1050. Sizes that round alike share one
    // picture.
    const long size26 = std::lround(std::clamp(pixelsPerEm, 1.0, 2048.0) * 64);
    std::lock_guard lock(impl_->mutex);
    if (auto found = impl_->glyphs.find({glyph, size26}); found != impl_->glyphs.end()) return found->second;
    // Clearing must come before slot is taken, or the reference would dangle. Pictures already
    // handed out survive, as cv::Mat counts its references.
    if (impl_->glyphs.size() >= cachedGlyphLimit) impl_->glyphs.clear();
    auto& slot = impl_->glyphs[{glyph, size26}];
    FT_Face face = impl_->face;
    // At 72 dpi a point is one pixel, so size26 is the pixel size. On failure the empty slot stays
    // cached and is not tried again.
    if (FT_Set_Char_Size(face, 0, size26, 72, 72) ||
        FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_NORMAL))
        return slot;
    const FT_Bitmap& bm = face->glyph->bitmap;
    slot.left = face->glyph->bitmap_left;
    slot.top = face->glyph->bitmap_top;
    if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        slot.coverage.create(static_cast<int>(bm.rows), static_cast<int>(bm.width), CV_8UC1);
        // Copied row by row because pitch may differ from width, and copied at all because the
        // next load overwrites FreeType's bitmap.
        for (unsigned y = 0; y < bm.rows; ++y)
            std::memcpy(slot.coverage.ptr(static_cast<int>(y)), bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch,
                        bm.width);
    }
    return slot;
}

}  // namespace pellix::ui
