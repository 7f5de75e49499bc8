#include "ui/qt_sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "ui/sound_mixer.h"

namespace tovarin::ui {

QtSound::QtSound() = default;
QtSound::~QtSound() = default;

QString QtSound::Locate(const QString& fileName) {
  if (fileName.isEmpty()) return {};
  const QFileInfo here(QDir::current(), fileName);
  if (here.isFile()) return here.absoluteFilePath();
  const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()), fileName);
  if (beside.isFile()) return beside.absoluteFilePath();
  return {};
}

QtSound::Entry& QtSound::entryFor(const std::string& fileName) {
  for (auto& e : entries_)
    if (e->name == fileName) return *e;
  auto entry = std::make_unique<Entry>();
  entry->name = fileName;
  const QString path = Locate(QString::fromUtf8(fileName.data(), qsizetype(fileName.size())));
  // A sound that is in neither folder, or a machine without sound output, stays
  // silent: the entry has no voices.
  if (!path.isEmpty()) {
    QFile file(path);
    std::optional<SoundClip> clip;
    if (file.open(QIODevice::ReadOnly)) clip = DecodeWave(file.readAll());
    if (clip) {
      if (!mixer_) mixer_ = std::make_unique<SoundMixer>();
      entry->clip = mixer_->addClip(std::move(*clip));
    }
  }
  if (entry->clip < 0 && !path.isEmpty() && !QMediaDevices::audioOutputs().isEmpty()) {
    const QUrl url = QUrl::fromLocalFile(path);
    for (auto& voice : entry->voices) {
      voice = std::make_unique<QSoundEffect>();
      voice->setSource(url);
    }
  }
  entries_.push_back(std::move(entry));
  return *entries_.back();
}

void QtSound::Preload(const std::string& fileName) {
  if (!isReady(fileName)) waiting_.push_back(fileName);
}

void QtSound::PrepareWaiting() {
  for (const std::string& name : waiting_) entryFor(name);
  waiting_.clear();
}

bool QtSound::isReady(const std::string& fileName) const {
  for (const auto& e : entries_)
    if (e->name == fileName) return true;
  return false;
}

void QtSound::PlaySoundFile(const std::string& fileName) {
  Entry& e = entryFor(fileName);
  if (e.clip >= 0) {
    mixer_->play(e.clip);
    return;
  }
  if (!e.voices[0]) return;
  // A free voice if there is one, else the one that started longest ago.
  for (int i = 0; i < kVoices; ++i) {
    QSoundEffect* voice = e.voices[(e.next + i) % kVoices].get();
    if (!voice->isPlaying()) {
      e.next = (e.next + i + 1) % kVoices;
      voice->play();
      return;
    }
  }
  QSoundEffect* oldest = e.voices[e.next].get();
  e.next = (e.next + 1) % kVoices;
  oldest->play();
}

}  // namespace tovarin::ui
