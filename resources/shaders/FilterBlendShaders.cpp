// The filter passes' blend: the picture moved towards its filtered version by an intensity, and
// the light effect's plain copy of its composed picture.
#include "resources/shaders/CopyFragment.hpp"
#include "resources/shaders/IntensityBlend.hpp"
#include "resources/shaders/Registration.hpp"
#include "resources/shaders/StandardVertices.hpp"

namespace pellix::shaders {

void registerFilterBlendShaders(gpu::ShaderLibrary& library) {
    library.addVertex<2>("commonBlend_vertex", quadVertex);
    library.addFragment<IntensityBlendFragment>("fxlaneBlend_fragment");
    library.addFragment<CopyFragment>("lightFX_fragment");
}

}  // namespace pellix::shaders
