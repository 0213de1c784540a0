/*
 * Loads a clip by full path through the current engine's resources.
 */
#include "frame/AudioClipFactory.h"

#include "engine/Engine.h"

namespace frame {

std::shared_ptr<engine::AudioClip> AudioClipFactory::Load(const std::string& fullPath) {
  return engine::Engine::Current().resources.LoadAudioClip(fullPath);
}

}  // namespace frame
