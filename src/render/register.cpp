#include "render/register.h"

#include "engine/audio.h"
#include "engine/audio_ducker.h"
#include "render/render.h"

namespace render {

// Cameras, renderers, and the sound kinds that sit beside them in a scene.
void registerRenderKinds(engine::ComponentRegistry& registry) {
    registry.add<Camera>();
    registry.add<MeshRenderer>();
    registry.add<engine::AudioSource>();
    registry.add<engine::AudioListener>();
    registry.add<engine::AudioDucker>();
}

} // namespace render
