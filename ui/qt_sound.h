#pragma once
// The two sound effects, played through Qt Multimedia without ever waiting.
#include <QString>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/sound.h"

class QSoundEffect;

namespace tovarin::ui {

class SoundMixer;

class QtSound : public Sound {
 public:
  QtSound();
  ~QtSound() override;

  // Marks a sound to be made ready by PrepareWaiting, ahead of its first use. The sound
  // system itself is not touched yet: a window can show first.
  void Preload(const std::string& fileName);
  // Finds and decodes the sounds marked by Preload; the first shot is then not late.
  // A sound played before this is made ready at once instead.
  void PrepareWaiting();
  // Whether the sound system has been set up for the named sound.
  bool isReady(const std::string& fileName) const;
  void PlaySoundFile(const std::string& fileName) override;

  // A name is looked up in the current folder, then in the program's own folder;
  // empty when it is in neither.
  static QString Locate(const QString& fileName);

  // How many voices of a sound may overlap (a rapid fire of shots).
  static constexpr int kVoices = 4;

 private:
  struct Entry {
    std::string name;
    // A 16-bit PCM wave is played through the mixer; anything else through Qt's player.
    int clip = -1;
    std::array<std::unique_ptr<QSoundEffect>, kVoices> voices;
    int next = 0;
  };
  Entry& entryFor(const std::string& fileName);

  // Few names, looked up by a linear scan: playing allocates nothing.
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::string> waiting_;
  std::unique_ptr<SoundMixer> mixer_;
};

}  // namespace tovarin::ui
