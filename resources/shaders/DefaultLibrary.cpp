/*
 * Builds the application's shader library by passing one empty library through each group's
 * register function in turn, and gives the device that builder as its default provider.
 */
#include "resources/shaders/DefaultLibrary.hpp"

#include "platform/gpu/Device.hpp"
#include "resources/shaders/Registration.hpp"

namespace pellix::shaders {

// Each call fills a new library; none is cached here.
gpu::ShaderLibraryPtr makeDefaultLibrary() {
    auto library = std::make_shared<gpu::ShaderLibrary>();
    registerBasicShaders(*library);
    registerBrushShaders(*library);
    registerMaskDrawerShaders(*library);
    registerTeethShaders(*library);
    registerFilterBlendShaders(*library);
    registerFaceWarpShaders(*library);
    registerMakeupShaders(*library);
    registerAccessoryAndColorShaders(*library);
    registerSkinShaders(*library);
    return library;
}

// Passes the function itself, not a finished library.
void installDefaultLibrary() { gpu::Device::setDefaultLibraryProvider(makeDefaultLibrary); }

}  // namespace pellix::shaders
