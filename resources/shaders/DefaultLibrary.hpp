#pragma once
#include "platform/gpu/ShaderLibrary.hpp"

namespace pellix::shaders {

// The application's shader library: every vertex and fragment function by its name.
gpu::ShaderLibraryPtr makeDefaultLibrary();

// Makes the device's default library the application's one.
void installDefaultLibrary();

}  // namespace pellix::shaders
