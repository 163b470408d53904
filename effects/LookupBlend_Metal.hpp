#pragma once
#include <optional>
#include <string>

#include "effects/FxlaneBlend_Metal.hpp"
#include "platform/filters/LookupFilter.hpp"

namespace pellix {

// The filter tool's pass: the picture coloured through a lookup picture by the framework's lookup
// filter becomes `filteredTexture`. The lookup filter is made with the pass and reused by every run.
//
// The colouring waits for its first use. The draw that follows a choice, when the picture, the
// drawn texture and the blend texture have one size, colours each row and blends it in one pass
// without keeping the coloured picture: choices often follow one another, and a slider move is a
// second draw. Anything else (reading `filteredTexture`, a second draw, a draw of another size)
// runs the lookup filter as before, and later draws only blend.
class LookupBlend_Metal : public FxlaneBlend_Metal {
public:
    explicit LookupBlend_Metal(core::Size2D size);
    LookupBlend_Metal(core::Size2D size, std::string vertexFunction, std::string fragmentFunction);

    std::shared_ptr<filters::LookupFilter> lookupFilter;

    // Colours the picture through the lookup picture (when first needed) and keeps the result. Without
    // a lookup picture (or with one of the wrong size) the picture itself is kept, and the console
    // says why.
    virtual void generateFilteredTexture(const img::ImagePtr& image, const img::ImagePtr& lookup);
    // The lookup picture of that name in the application's bundle; a name that is not there runs
    // without one.
    virtual void generateFilteredTexture(const img::ImagePtr& image, const std::optional<std::string>& lookupName);
    // The picture itself becomes `filteredTexture`; a colouring still waiting is dropped.
    void generateFilteredTexture(const img::ImagePtr& image) override;

    // Runs a colouring still waiting first.
    gpu::TexturePtr filteredTexture() override;
    void drawWithTexture(const gpu::TexturePtr& texture, const gpu::TexturePtr& maskTexture) override;
    using FxlaneBlend_Metal::drawWithTexture;

private:
    // A choice not yet coloured: the pictures, the lookup's table, and whether it was drawn once.
    struct Waiting {
        img::ImagePtr image;
        img::ImagePtr lookup;
        img::Bitmap upright;
        std::shared_ptr<const filters::ColourLookup> table;
        bool drawn = false;
    };

    // The lookup filter run over the picture, its result kept as `filteredTexture`.
    void runLookupFilter(const img::ImagePtr& image, const img::ImagePtr& lookup);
    // Whether the draw into the blend texture from `texture` can colour and blend in one pass.
    bool blendsWhileColouring(const gpu::TexturePtr& texture) const;
    // The texture the lookup filter draws the picture's colours into, so that the filtered picture
    // needs no copy: `filteredTexture` when nothing else holds it and it has the size, else a new one.
    gpu::TexturePtr textureToDrawInto(core::Size2D size) const;

    std::optional<Waiting> waiting_;
};

}  // namespace pellix
