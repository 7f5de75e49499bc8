// Start-up: the application, the fonts of the design, the main window and its timer.
#include <QApplication>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "ui/desktop_look.h"
#include "app/command_line.h"
#include "app/standard_descriptors.h"
#include "ui/fonts/fonts.h"
#include "ui/game_timer.h"
#include "ui/main_window.h"
#include "ui/sound_mixer.h"
#include "ui/sprite_images.h"

namespace {

// Puts `text` on `stream` and says whether all of it got there: a full disk or a closed
// pipe must not pass for a help text delivered.
bool Deliver(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  errno = 0;
  bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
  written = std::fflush(stream) == 0 && written;
  return written && !std::ferror(stream);
}

}  // namespace

int main(int argc, char** argv) {
  tovarin::app::ReserveStandardDescriptors();
  tovarin::app::ReportBrokenPipes();
  QApplication::setApplicationName(QStringLiteral("Tovarin"));
  QApplication::setApplicationVersion(QStringLiteral("1.0"));
  // Help, version and mistakes are answered before anything needs a display.
  const tovarin::app::CommandLine command = tovarin::app::ParseCommandLine(tovarin::app::ArgumentList(argc, argv));
  if (!command.run) {
    if (!Deliver(stdout, command.output)) {
      const int why = errno;
      std::fprintf(stderr, "tovarin: cannot write to standard output%s%s\n", why ? ": " : "",
                   why ? std::strerror(why) : "");
      return 1;
    }
    Deliver(stderr, command.error);
    return command.status;
  }

  // A scaled screen enlarges the playfield by whole pixels only, so it stays sharp.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("tovarin"));  // ties the window to tovarin.desktop
  QApplication::setWindowIcon(tovarin::ui::NightSkyIcon());
  tovarin::ui::InstallFontSubstitutes();
  tovarin::ui::SetUpDesktopLook();

  int status = 0;
  {
    tovarin::ui::MainWindow form1;
    form1.Load();
    form1.timer1()->start();
    // A stage named on the command line opens once the window is up, as after File > Open.
    // A replay named with it plays once the window is up, loading its stage first.
    if (!command.replayFile.isEmpty())
      QTimer::singleShot(0, &form1, [&form1, plan = command.replayFile, stage = command.stageFile, watch = command.watch] {
        if (watch) form1.SetWatching(true);
        form1.PlayReplayFile(plan, stage);
      });
    else if (!command.stageFile.isEmpty())
      QTimer::singleShot(0, &form1, [&form1, file = command.stageFile, watch = command.watch] {
        if (watch) form1.SetWatching(true);
        form1.OpenChosenFile(file);
      });
    status = QApplication::exec();
  }
  // The window and the game are gone. If the sound thread is still stuck on a stopped or
  // silent sound server (libpulse gives up only after some 30 s), a normal exit would
  // either wait for it or, worse, destroy Qt Multimedia's globals under it, and it
  // crashes when it wakes. So the process ends here, with the application still whole
  // under that thread: nothing of ours is left unsaved, and what libpulse holds the
  // system takes back.
  if (tovarin::ui::SoundOutputAbandoned()) {
    std::fflush(nullptr);
    ::_exit(status);
  }
  return status;
}
