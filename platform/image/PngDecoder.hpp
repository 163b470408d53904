#pragma once
#include <cstdint>
#include <span>

#include <png.h>

#include "platform/core/Result.hpp"
#include "platform/image/Bitmap.hpp"

namespace pellix::img {

// Decodes PNG bytes to a premultiplied bitmap: every colour type and bit depth, interlaced or not
// (16-bit samples become 8-bit ones). libpng's errors become the result's.
core::Result<Bitmap> decodePng(std::span<const std::uint8_t> bytes);

// Has libpng hand rows over as straight 8-bit BGRA whatever the file's colour type and bit depth
// (palettes and low depths expanded, 16 bits scaled, grey spread, alpha added where there is none);
// true when the picture has an alpha or transparency to premultiply. After `png_read_info`, within
// the reader's setjmp.
bool readAsStraightBgra(png_structp png, png_infop info);

// libpng's callbacks of every reader here. An error keeps its message in the `std::string` of the
// reader's error pointer and jumps back to the reader's setjmp. Warnings (a colour profile libpng
// knows to be wrong, a damaged optional chunk) are diagnostics: they go to the debug log, never to
// the terminal.
[[noreturn]] void keepPngError(png_structp png, png_const_charp message);
void logPngWarning(png_structp png, png_const_charp message);

}  // namespace pellix::img
