#pragma once
#include <string>

namespace tovarin {

class Sound {
 public:
  virtual ~Sound() = default;
  // Starts playing a wave file and returns at once; failures are silent.
  virtual void PlaySoundFile(const std::string& fileName) = 0;
};

}  // namespace tovarin
