#pragma once
#include <optional>
#include <string>

#include "effects/FxlaneBlend_Metal.hpp"
#include "platform/filters/LookupFilter.hpp"

namespace pellix {

// The filter tool's pass: the picture coloured through a lookup picture by the framework's lookup
// filter becomes `filteredTexture`. The lookup filter is made with the pass and reused by every run.
class LookupBlend_Metal : public FxlaneBlend_Metal {
public:
    explicit LookupBlend_Metal(core::Size2D size);
    LookupBlend_Metal(core::Size2D size, std::string vertexFunction, std::string fragmentFunction);

    std::shared_ptr<filters::LookupFilter> lookupFilter;

    // Runs the lookup filter over the picture and keeps its result. Without a lookup picture (or
    // with one of the wrong size) the picture itself is kept, and the console says why.
    virtual void generateFilteredTexture(const img::ImagePtr& image, const img::ImagePtr& lookup);
    // The lookup picture of that name in the application's bundle; a name that is not there runs
    // without one.
    virtual void generateFilteredTexture(const img::ImagePtr& image, const std::optional<std::string>& lookupName);
    using FxlaneBlend_Metal::generateFilteredTexture;

private:
    // The texture the lookup filter draws the picture's colours into, so that the filtered picture
    // needs no copy: `filteredTexture` when nothing else holds it and it has the size, else a new one.
    gpu::TexturePtr textureToDrawInto(core::Size2D size) const;
};

}  // namespace pellix
