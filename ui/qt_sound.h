#pragma once
// The two sound effects, mixed and played through Qt Multimedia without ever waiting.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sound.h"
#include "ui/sound_mixer.h"

namespace tovarin::ui {

class QtSound : public Sound {
 public:
  QtSound();
  ~QtSound() override;

  // Marks a sound to be made ready by PrepareWaiting, ahead of its first use. The sound
  // system itself is not touched yet: a window can show first.
  void Preload(const std::string& fileName);
  // Finds the sounds marked by Preload and has them read and converted on the sound
  // thread; the first shot is then not late. A sound played before this is asked for
  // at once instead (that play sounds if the sound is ready in time).
  void PrepareWaiting();
  // Whether the sound system has been set up for the named sound.
  bool isReady(const std::string& fileName) const;
  // Whether the named sound has been read and holds sound (false while it is read).
  bool isHeard(const std::string& fileName) const;
  void PlaySoundFile(const std::string& fileName) override;

  // A name is looked up in the current folder, then in the program's own folder: the
  // files of that name that exist there, in that order.
  static QStringList Candidates(const QString& fileName);
  // The first of them; empty when it is in neither.
  static QString Locate(const QString& fileName);

  // The sound of that name: the first of the candidates that is a wave this program
  // reads and holds any sound; nothing when none is.
  static std::optional<SoundClip> LoadWave(const QString& fileName);
  // The same for a list of files: the first that holds a wave this program reads.
  static std::optional<SoundClip> LoadFirstWave(const QStringList& paths);

  // No sound effect is this large: a bigger file is not read (it would stall the game and
  // hold its size in memory), and the next candidate is taken.
  static constexpr qint64 kMaxWaveBytes = 16 * 1024 * 1024;

 private:
  struct Entry {
    std::string name;
    int clip = -1;  // -1: silent (no file of that name)
  };
  Entry& entryFor(const std::string& fileName);

  // Few names, looked up by a linear scan: playing allocates nothing.
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::string> waiting_;
  std::unique_ptr<SoundMixer> mixer_;
};

}  // namespace tovarin::ui
