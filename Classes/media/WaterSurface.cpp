/*
 * Loads a shader pair by its base name and, only once that has succeeded, switches the picture to
 * it, sets the grid and turns blending off, so failure changes nothing.
 */
#include "media/WaterSurface.h"

#include "kelp/renderer/GLProgram.h"
#include "kelp/scene/Sprite.h"

#include <string>

namespace WaterSurface {

bool apply(kelp::Sprite* picture, const char* shader) {
    if (!picture || !shader) return false;
    const std::string base = shader;
    kelp::GLProgram* water = kelp::GLProgram::createWithFilenames(base + ".vsh", base + ".fsh");
    if (!water) return false;
    water->use();
    water->setUniformsForBuiltins();
    picture->setGLProgram(water);
    picture->setGrid(kColumns, kRows);
    picture->setBlendFunc(kelp::BlendFunc::DISABLE);
    return true;
}

} // namespace WaterSurface
