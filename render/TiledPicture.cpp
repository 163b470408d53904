/*
 * Cuts a texture's pixels into reference-counted tiles and writes them back. Capturing compares
 * each tile with the same tile of an earlier picture and shares it when equal, so later steps can
 * tell unchanged tiles by comparing pointers alone. Tiles are not altered once a capture is
 * finished, which is what makes sharing them between pictures and threads possible. Restoring runs
 * as a kernel on the command queue, while image() writes directly into a bitmap.
 */
#include "render/TiledPicture.hpp"

#include <algorithm>
#include <cstring>

#include "platform/core/Parallel.hpp"
#include "render/RenderingResources.hpp"

namespace pellix {
namespace {

// Gathers all bits with OR, eight bytes at a time. The memcpy allows any alignment, and the second
// loop takes the rest, such as the last 4 bytes of a row with an odd number of pixels.
bool isEmpty(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        any |= word;
    }
    for (; i < count; ++i) any |= bytes[i];
    return any == 0;
}

}  // namespace

TiledPicture::TiledPicture(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), tiles_(std::size_t(columns()) * rows()) {}

// Edge tiles are cut to the picture: at a width of 100, column 1 starts at x = 64 and is 36 pixels
// wide.
TiledPicture::Span TiledPicture::span(int column, int row) const {
    const int x = column * tileSide, y = row * tileSide;
    return {x, y, std::min(tileSide, width_ - x), std::min(tileSide, height_ - y)};
}

TiledPicturePtr TiledPicture::capture(const gpu::Texture& texture, const TiledPicture* like,
                                      const TileRegion* occupied, std::optional<gpu::Region> changedIn) {
    // The constructor is private, so make_shared cannot reach it. A shared_ptr must own the
    // picture, because restore() calls shared_from_this().
    auto picture = std::shared_ptr<TiledPicture>(new TiledPicture(texture.width(), texture.height()));
    if (like && (like->width_ != picture->width_ || like->height_ != picture->height_)) like = nullptr;
    // Without a picture to share from, "unchanged" has no meaning, so every tile has to be read.
    if (!like) changedIn.reset();
    const int columns = picture->columns();
    // Tile rows are handled in parallel without a lock: the tile vector already has its full size
    // and each task assigns only the elements of its own rows.
    core::parallelFor(0, picture->rows(), 1, [&](int firstRow, int endRow) {
        for (int row = firstRow; row < endRow; ++row)
            for (int column = 0; column < columns; ++column) {
                // The tile stays null even where the liked picture has one. The region must be
                // made for the texture's size, since contains() checks no bounds.
                if (occupied && !occupied->contains(column, row)) continue;  // known empty
                const Span s = picture->span(column, row);
                const std::size_t rowBytes = std::size_t(s.width) * 4;
                const std::size_t index = std::size_t(row) * columns + column;
                const TilePtr& liked = like ? like->tiles_[index] : nullptr;
                // True when the tile and the changed area do not overlap. Edges that only meet do
                // not count: a tile covering x 0 to 64 is untouched by an area starting at 64.
                if (changedIn && (s.x >= changedIn->x + changedIn->width || changedIn->x >= s.x + s.width ||
                                  s.y >= changedIn->y + changedIn->height || changedIn->y >= s.y + s.height)) {
                    picture->tiles_[index] = liked;  // known equal
                    continue;
                }
                // Equal to the liked tile (or empty like it): share it.
                bool same = like != nullptr;
                // Stops at the first row that differs, so a changed tile is usually rejected
                // early. A null liked tile stands for zeros and is checked as such.
                for (int y = 0; same && y < s.height; ++y) {
                    const std::uint8_t* source = texture.row(s.y + y) + std::size_t(s.x) * 4;
                    same = liked ? std::memcmp(source, liked->bytes.get() + y * rowBytes, rowBytes) == 0
                                 : isEmpty(source, rowBytes);
                }
                if (same) {
                    picture->tiles_[index] = liked;
                    continue;
                }
                bool empty = true;
                for (int y = 0; empty && y < s.height; ++y)
                    empty = isEmpty(texture.row(s.y + y) + std::size_t(s.x) * 4, rowBytes);
                if (empty) continue;
                // Rows are packed without padding: a tile 36 pixels wide takes 144 bytes per row,
                // whatever the texture's own row stride is.
                auto tile = std::make_shared<Tile>(rowBytes * s.height);
                for (int y = 0; y < s.height; ++y)
                    std::memcpy(tile->bytes.get() + y * rowBytes, texture.row(s.y + y) + std::size_t(s.x) * 4, rowBytes);
                picture->tiles_[index] = std::move(tile);
            }
    });
    return picture;
}

TiledPicturePtr TiledPicture::capture(const img::ImagePtr& picture) {
    auto& resources = RenderingResources::shared();
    const auto texture = resources.getTextureFrom(picture);
    if (!texture) return nullptr;
    // The capture below reads the pixels on the CPU, so work still queued has to run first.
    resources.flushCommandQueue();
    return capture(*texture);
}

void TiledPicture::write(const std::vector<std::uint8_t*>& pixels, std::size_t bytesPerRow,
                         const TiledPicture* holding, bool compare) const {
    if (holding && (holding->width_ != width_ || holding->height_ != height_)) holding = nullptr;
    const int columns = this->columns();
    core::parallelFor(0, rows(), 1, [&](int firstRow, int endRow) {
        for (int row = firstRow; row < endRow; ++row)
            for (int column = 0; column < columns; ++column) {
                const std::size_t index = std::size_t(row) * columns + column;
                const TilePtr& tile = tiles_[index];
                // Compares pointers, not pixels. Two null tiles match as well, while equal pixels
                // captured separately are simply written again.
                if (holding && holding->tiles_[index] == tile) continue;
                const Span s = span(column, row);
                const std::size_t rowBytes = std::size_t(s.width) * 4;
                for (std::uint8_t* target : pixels) {
                    const auto line = [&](int y) { return target + (s.y + y) * bytesPerRow + std::size_t(s.x) * 4; };
                    if (compare) {
                        // Reading what is there costs less than writing it again.
                        bool same = true;
                        for (int y = 0; same && y < s.height; ++y)
                            same = tile ? std::memcmp(line(y), tile->bytes.get() + y * rowBytes, rowBytes) == 0
                                        : isEmpty(line(y), rowBytes);
                        if (same) continue;
                    }
                    // A null tile must be written as zeros, or the target would keep its older
                    // pixels there.
                    for (int y = 0; y < s.height; ++y) {
                        if (tile) std::memcpy(line(y), tile->bytes.get() + y * rowBytes, rowBytes);
                        else std::memset(line(y), 0, rowBytes);
                    }
                }
            }
    });
}

void TiledPicture::restore(const gpu::TexturePtr& texture, std::shared_ptr<const TiledPicture> holding) const {
    if (!texture || texture->width() != width_ || texture->height() != height_) return;
    auto& resources = RenderingResources::shared();
    auto buffer = resources.commandQueue->commandBuffer();
    buffer->label = "TiledPictureRestore CommandBuffer";
    // The kernel holds shared pointers to this picture, the texture and the held picture, so they
    // outlive the caller until the write has run. The held picture must match the texture at that
    // moment, not only when restore() is called.
    buffer->encodeKernel([self = shared_from_this(), texture, holding = std::move(holding)] {
        self->write({texture->data()}, texture->bytesPerRow(), holding.get());
    });
    buffer->commit();
}

void TiledPicture::restore(const std::vector<gpu::TexturePtr>& textures) const {
    std::vector<gpu::TexturePtr> fitting;
    for (const auto& texture : textures)
        if (texture && texture->width() == width_ && texture->height() == height_) fitting.push_back(texture);
    if (fitting.empty()) return;
    auto& resources = RenderingResources::shared();
    auto buffer = resources.commandQueue->commandBuffer();
    buffer->label = "TiledPictureRestore CommandBuffer";
    buffer->encodeKernel([self = shared_from_this(), fitting] {
        std::vector<std::uint8_t*> pixels;
        for (const auto& texture : fitting) pixels.push_back(texture->data());
        // What the textures hold is not known here, so each tile is compared in place of using a
        // held picture. One row stride serves them all, so textures of equal width must also have
        // equal strides.
        self->write(pixels, fitting.front()->bytesPerRow(), nullptr, true);
    });
    buffer->commit();
}

img::ImagePtr TiledPicture::image() const {
    img::Bitmap pixels(width_, height_);
    // A picture without pixels has no row 0 to point at. No held picture is passed, so every pixel
    // of the new bitmap gets written, zeros included.
    if (width_ > 0 && height_ > 0) write({pixels.row(0)}, pixels.bytesPerRow(), nullptr);
    return img::Image::make(std::move(pixels), 1.0, img::Orientation::up);
}

TileRegion TiledPicture::occupied() const {
    TileRegion region(width_, height_);
    for (int row = 0; row < rows(); ++row)
        for (int column = 0; column < columns(); ++column)
            if (tiles_[std::size_t(row) * columns() + column]) {
                const Span s = span(column, row);
                region.add({{double(s.x), double(s.y)}, {double(s.width), double(s.height)}});
            }
    return region;
}

std::optional<gpu::Region> TiledPicture::regionNotIn(const TiledPicture& other) const {
    if (other.width_ != width_ || other.height_ != height_) return std::nullopt;
    // Starts inside out, so that the first differing tile sets all four edges. In a 200 by 100
    // picture where only column 1 of row 0 differs, the result is x 64, y 0, 64 by 64.
    int left = width_, top = height_, right = 0, bottom = 0;
    for (int row = 0; row < rows(); ++row)
        for (int column = 0; column < columns(); ++column) {
            const std::size_t index = std::size_t(row) * columns() + column;
            if (tiles_[index] == other.tiles_[index]) continue;
            const Span s = span(column, row);
            left = std::min(left, s.x);
            top = std::min(top, s.y);
            right = std::max(right, s.x + s.width);
            bottom = std::max(bottom, s.y + s.height);
        }
    // No differing tile leaves the box inside out and gives an empty region. That differs from
    // nullopt, which means the pictures cannot be compared.
    if (right <= left || bottom <= top) return gpu::Region{};
    return gpu::Region{left, top, right - left, bottom - top};
}

std::size_t TiledPicture::bytesNotIn(const TiledPicture* other) const {
    if (other && (other->width_ != width_ || other->height_ != height_)) other = nullptr;
    std::size_t bytes = 0;
    // A full tile counts 64 * 64 * 4 = 16384 bytes and an empty one nothing. With no comparable
    // other picture, all stored tiles count.
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        if (tiles_[i] && !(other && other->tiles_[i] == tiles_[i])) bytes += tiles_[i]->size;
    return bytes;
}

}  // namespace pellix
