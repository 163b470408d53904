// The standard vertex functions and the plain copy.
#include "resources/shaders/CopyFragment.hpp"
#include "resources/shaders/Registration.hpp"
#include "resources/shaders/StandardVertices.hpp"

namespace pellix::shaders {
namespace {
using namespace gpu;

// A vertex of a float2 array, or (0, 0) past its end: callers always draw four vertices,
// whatever array they bound.
float2 element(const VertexInputs& in, int index, unsigned id) {
    return id < in.count<float2>(index) ? in.buffer<float2>(index)[id] : float2{};
}

}  // namespace

void quadVertex(const VertexInputs& in, unsigned id, VertexOut& out) {
    const float2 p = element(in, 0, id);
    const float2 t = element(in, 1, id);
    out.position = {p.x, p.y, 0, 1};
    out.varyings[0] = t.x;
    out.varyings[1] = t.y;
}

void transformedQuadVertex(const VertexInputs& in, unsigned id, VertexOut& out) {
    const float2 p = element(in, 0, id);
    const float2 t = element(in, 1, id);
    const float4x4 m = in.buffers[2].length >= sizeof(float4x4) ? *in.buffer<float4x4>(2) : float4x4::identity();
    out.position = m * float4{p.x, p.y, 0, 1};
    out.varyings[0] = t.x;
    out.varyings[1] = t.y;
}

void registerBasicShaders(ShaderLibrary& library) {
    library.addVertex<2>("common_vertex_func", quadVertex);
    library.addVertex<2>("vertex_func_transform", transformedQuadVertex);
    library.addFragment<CopyFragment>("basic_fragment");
}

}  // namespace pellix::shaders
