#pragma once
#include "platform/gpu/ShaderLibrary.hpp"

namespace pellix::shaders {

// One function per shader source file, each adding its functions to the library.
void registerBasicShaders(gpu::ShaderLibrary& library);
void registerBrushShaders(gpu::ShaderLibrary& library);
void registerMaskDrawerShaders(gpu::ShaderLibrary& library);
void registerTeethShaders(gpu::ShaderLibrary& library);
void registerFilterBlendShaders(gpu::ShaderLibrary& library);
void registerFaceWarpShaders(gpu::ShaderLibrary& library);
void registerMakeupShaders(gpu::ShaderLibrary& library);
void registerAccessoryAndColorShaders(gpu::ShaderLibrary& library);
void registerSkinShaders(gpu::ShaderLibrary& library);

}  // namespace pellix::shaders
