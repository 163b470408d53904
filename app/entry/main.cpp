// Pellix from the command line: opens a portrait, shows it through the GPU and writes what the
// GPU shows as a PNG.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/Console.hpp"
#include "render/RenderingResources.hpp"
#include "render/TextureDrawShader_Metal.hpp"

int main(int argc, char** argv) {
    using namespace pellix;
    if (argc < 3) {
        std::fprintf(stderr, "usage: pellix <portrait.png|jpg> <output.png>\n");
        return 2;
    }
    const std::filesystem::path input = argv[1], output = argv[2];
    auto picture = img::Image::load(input);
    if (!picture) {
        std::fprintf(stderr, "pellix: %s\n", picture.error().c_str());
        return 1;
    }
    auto& resources = RenderingResources::shared();
    const auto source = resources.getTextureFrom(*picture);
    if (!source) {
        std::fprintf(stderr, "pellix: %s has no pixels to show\n", input.c_str());
        return 1;
    }
    const auto screen = resources.getTextureOf({double(source->width()), double(source->height())});
    MetalShader::make<TextureDrawShader_Metal>()->drawWithTexture(source, screen);
    const auto shown = resources.imageFrom(screen);
    if (auto written = shown->writePNG(output); !written) {
        std::fprintf(stderr, "pellix: %s\n", written.error().c_str());
        return 1;
    }
    core::log("Pellix showed " + input.string() + " (" + std::to_string(source->width()) + " x " +
              std::to_string(source->height()) + ") and wrote " + std::filesystem::absolute(output).string());
    return 0;
}
