#include "ui/qt_sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovarin::ui {

namespace {

// The wave in one file, or nothing if it is too large, unreadable or not a wave we read.
std::optional<SoundClip> ReadWave(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // The size is checked on what is read, too: the file may grow under us.
  if (file.size() > QtSound::kMaxWaveBytes) return std::nullopt;
  const QByteArray bytes = file.read(QtSound::kMaxWaveBytes + 1);
  if (bytes.size() > QtSound::kMaxWaveBytes) return std::nullopt;
  return DecodeWave(bytes);
}

}  // namespace

QtSound::QtSound() = default;
QtSound::~QtSound() = default;

QStringList QtSound::Candidates(const QString& fileName) {
  QStringList found;
  if (fileName.isEmpty()) return found;
  for (const QDir& dir : {QDir::current(), QDir(QCoreApplication::applicationDirPath())}) {
    const QFileInfo info(dir, fileName);
    if (info.isFile() && !found.contains(info.absoluteFilePath())) found << info.absoluteFilePath();
  }
  return found;
}

QString QtSound::Locate(const QString& fileName) {
  const QStringList found = Candidates(fileName);
  return found.isEmpty() ? QString() : found.first();
}

std::optional<SoundClip> QtSound::LoadWave(const QString& fileName) { return LoadFirstWave(Candidates(fileName)); }

std::optional<SoundClip> QtSound::LoadFirstWave(const QStringList& paths) {
  for (const QString& path : paths) {
    std::optional<SoundClip> clip = ReadWave(path);
    if (clip && !clip->samples.empty()) return clip;
  }
  return std::nullopt;
}

QtSound::Entry& QtSound::entryFor(const std::string& fileName) {
  for (auto& e : entries_)
    if (e->name == fileName) return *e;
  auto entry = std::make_unique<Entry>();
  entry->name = fileName;
  // A sound that is in neither folder stays silent, and so does one none of whose files
  // can be read (found out on the mixer's thread, which reads and converts them).
  const QString name = QString::fromUtf8(fileName.data(), qsizetype(fileName.size()));
  const QStringList paths = Candidates(name);
  if (!paths.isEmpty()) {
    if (!mixer_) mixer_ = std::make_unique<SoundMixer>();
    entry->clip = mixer_->loadClip(name, [paths] { return LoadFirstWave(paths); });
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
  // Only once the sounds are read: following the outputs may wait on the server.
  if (mixer_) mixer_->watchOutputs();
}

bool QtSound::isHeard(const std::string& fileName) const {
  for (const auto& e : entries_)
    if (e->name == fileName) return e->clip >= 0 && mixer_->clipReady(e->clip);
  return false;
}

bool QtSound::isReady(const std::string& fileName) const {
  for (const auto& e : entries_)
    if (e->name == fileName) return true;
  return false;
}

void QtSound::PlaySoundFile(const std::string& fileName) {
  const Entry& e = entryFor(fileName);
  if (e.clip >= 0) mixer_->play(e.clip);
}

}  // namespace tovarin::ui
