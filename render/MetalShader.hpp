#pragma once
#include <memory>
#include <string>

#include "platform/gpu/Math.hpp"
#include "render/RenderingResources.hpp"

namespace pellix {

// Base of every GPU pass, brush and drawer: one render pipeline made from a vertex and a
// fragment function of the shader library. Made in two steps (construct, then `initialise()`)
// so that a subclass's pipeline override is the one that runs: use `MetalShader::make<T>(…)`.
class MetalShader {
public:
    MetalShader(std::string vertexFunction, std::string fragmentFunction);
    virtual ~MetalShader() = default;
    MetalShader(const MetalShader&) = delete;
    MetalShader& operator=(const MetalShader&) = delete;

    template <class T, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto shader = std::make_shared<T>(std::forward<Args>(args)...);
        shader->initialise();
        return shader;
    }

    gpu::RenderPipelineStatePtr pipelineState;
    RenderingResources* resources;

    // Opens the library afresh and builds a pipeline of the two functions, BGRA8 and no blending;
    // a pipeline that cannot be built ends the program.
    virtual gpu::RenderPipelineStatePtr makePipelineState(const std::string& vertexFunction,
                                                          const std::string& fragmentFunction);
    // Orthographic projection of (0…width, 0…height), origin bottom left, onto clip space.
    virtual gpu::float4x4 mvpMatrix(core::Size2D size) const;

    // The second step of creation; subclasses extend it and call this one for the pipeline.
    virtual void initialise();

protected:
    // Builds a pipeline from a descriptor the subclass prepared; fatal when it fails. The functions
    // come from the given library, or from the device's default library opened afresh.
    gpu::RenderPipelineStatePtr buildPipeline(const std::string& vertexFunction, const std::string& fragmentFunction,
                                              bool blending, gpu::ShaderLibraryPtr library = nullptr);

    const std::string& vertexFunctionName() const { return vertexFunction_; }
    const std::string& fragmentFunctionName() const { return fragmentFunction_; }

private:
    std::string vertexFunction_;
    std::string fragmentFunction_;
};

}  // namespace pellix
