#pragma once
#include <functional>
#include <optional>
#include <string>

#include "render/RenderingResources.hpp"

namespace pellix {

// One draw of the standard quad over the whole target: a command buffer labelled `label` (no
// label when empty), a pass that clears the target to clear black, the pipeline and the standard
// vertex buffers 0 and 1 set; `bind` sets the pass's textures and buffers. Committed without
// waiting. A missing pipeline or target is a programming error and fatal (`name` says whose).
// With an area, only that part of the target is cleared and drawn; the rest keeps its pixels.
void drawFullQuad(const RenderingResources& resources, const gpu::RenderPipelineStatePtr& pipeline,
                  const gpu::TexturePtr& target, const std::string& label, const std::string& name,
                  const std::function<void(gpu::RenderCommandEncoder&)>& bind,
                  std::optional<gpu::Region> area = std::nullopt);

}  // namespace pellix
