#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gpu/Texture.hpp"
#include "platform/image/Image.hpp"
#include "render/TileRegion.hpp"

namespace pellix {

// A picture kept by an undo history: square tiles of BGRA pixels. A tile that is equal to the
// same tile of a picture it was captured like is shared with it, and an empty tile (all zero)
// holds no memory, so a history of pictures that differ where a stroke went costs about one
// picture plus the tiles each step changed.
class TiledPicture : public std::enable_shared_from_this<TiledPicture> {
public:
    static constexpr int tileSide = TileRegion::tileSide;

    // The texture's pixels as they are now (the GPU queue must have run what writes them). Tiles
    // equal to those of `like` (a picture of the same size) are shared with it. With `occupied` the
    // texture is known to be empty outside those tiles, and is read inside them only. With
    // `changedIn` (pixels) the texture is known to equal `like` outside it: the tiles there are
    // shared without being read.
    static std::shared_ptr<const TiledPicture> capture(const gpu::Texture& texture, const TiledPicture* like = nullptr,
                                                       const TileRegion* occupied = nullptr,
                                                       std::optional<gpu::Region> changedIn = std::nullopt);
    // A picture upright at its size in points; null for a picture without pixels.
    static std::shared_ptr<const TiledPicture> capture(const img::ImagePtr& picture);

    int width() const { return width_; }
    int height() const { return height_; }
    // Writes the pixels into a texture of the same size (a texture of another size is left as it
    // is). Tiles it shares with `holding`, a picture the texture is known to hold, are skipped.
    // The write is ordered with the GPU queue's work.
    void restore(const gpu::TexturePtr& texture, std::shared_ptr<const TiledPicture> holding = nullptr) const;
    // The pixels into every texture of the same size, in one pass over the tiles; a tile a
    // texture already holds is left as it is.
    void restore(const std::vector<gpu::TexturePtr>& textures) const;
    img::ImagePtr image() const;
    // The tiles that are not empty.
    TileRegion occupied() const;
    // The pixels bounding the tiles not shared with `other`; none when the sizes differ.
    std::optional<gpu::Region> regionNotIn(const TiledPicture& other) const;
    // Bytes held by tiles that are not shared with `other`.
    std::size_t bytesNotIn(const TiledPicture* other) const;

private:
    struct Tile {
        explicit Tile(std::size_t size) : bytes(std::make_unique_for_overwrite<std::uint8_t[]>(size)), size(size) {}
        std::unique_ptr<std::uint8_t[]> bytes;  // rows of the tile's width, top first
        std::size_t size;
    };
    using TilePtr = std::shared_ptr<const Tile>;  // null: every byte is zero

    TiledPicture(int width, int height);
    int columns() const { return (width_ + tileSide - 1) / tileSide; }
    int rows() const { return (height_ + tileSide - 1) / tileSide; }
    struct Span {
        int x, y, width, height;
    };
    Span span(int column, int row) const;
    // Writes into pictures of rows `bytesPerRow` apart, all of this picture's size; with
    // `compare`, only tiles that differ from what a picture holds.
    void write(const std::vector<std::uint8_t*>& pixels, std::size_t bytesPerRow, const TiledPicture* holding,
               bool compare = false) const;

    int width_, height_;
    std::vector<TilePtr> tiles_;  // row by row
};

using TiledPicturePtr = std::shared_ptr<const TiledPicture>;

}  // namespace pellix
