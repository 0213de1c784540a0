#pragma once
#include "engine/Resources.h"
#include "frame/BaseResourceFactory.h"

namespace frame {

// Audio clips by path under Resources/AudioClip/.
class AudioClipFactory : public BaseResourceFactory<engine::AudioClip> {
 public:
  AudioClipFactory() : BaseResourceFactory("AudioClip/") {}

 protected:
  std::shared_ptr<engine::AudioClip> Load(const std::string& fullPath) override;
};

}  // namespace frame
