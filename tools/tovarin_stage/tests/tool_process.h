#pragma once
// tovarin-stage run as a separate process, as its users run it, for the tests that
// read what it prints: the one process runner of the tool's tests.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <csignal>
#include <functional>

namespace tovarin::stagetool::test {

struct Run {
  int code = -1;  // -1: did not finish in time, or crashed (see `signal`)
  int signal = 0;  // the signal that ended it, when one did
  QString out;    // standard output as UTF-8 text
  QByteArray bytes;  // standard output exactly
  QString err;
  QStringList lines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

// How a process is started: its folder, its environment, and where its standard output
// goes instead of to the test (a file, replaced or appended to).
struct Setup {
  QString dir = TOVARIN_TOOL_FIXTURES;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QString stdoutFile;
  bool append = false;
  int waitMs = 180000;  // a search may take up to its minute, so the wait is three
  std::function<void()> inChild;  // run in the new process before the program starts
};

inline void StartProcess(QProcess& p, const QString& program, const QStringList& args, const Setup& s) {
  p.setWorkingDirectory(s.dir);
  p.setProcessEnvironment(s.env);
  if (!s.stdoutFile.isEmpty()) p.setStandardOutputFile(s.stdoutFile, s.append ? QIODevice::Append : QIODevice::Truncate);
  if (s.inChild) p.setChildProcessModifier(s.inChild);
  p.start(program, args);
}

inline Run Finish(QProcess& p, int waitMs) {
  Run r;
  if (!p.waitForFinished(waitMs)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  if (p.exitStatus() == QProcess::NormalExit) {
    r.code = p.exitCode();
  } else {
    // QProcess reports the signal's number as the exit code of a crashed process.
    r.signal = p.exitCode();
  }
  r.bytes = p.readAllStandardOutput();
  r.out = QString::fromUtf8(r.bytes);
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// Any program (a shell that sets the stage for the tool, say) run to its end.
inline Run Start(const QString& program, const QStringList& args, const Setup& s = {}) {
  QProcess p;
  StartProcess(p, program, args, s);
  return Finish(p, s.waitMs);
}

// Writes a scratch file (a stage, a plan) for a test; false when it could not.
inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The tool with `args`, run to its end.
inline Run Tool(const QStringList& args, const Setup& s) { return Start(TOVARIN_STAGE_TOOL, args, s); }

inline Run Tool(const QStringList& args, const QString& dir = TOVARIN_TOOL_FIXTURES,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  Setup s;
  s.dir = dir;
  s.env = env;
  return Tool(args, s);
}

// The tool under a shell `script` that ends by running "$0" "$@" (the tool and `args`),
// for what only a shell sets up: redirections such as 1<>FILE, limits, traps.
inline Run ToolUnderShell(const QString& script, const QStringList& args, const Setup& s = {}) {
  return Start("/bin/sh", QStringList{"-c", script, TOVARIN_STAGE_TOOL} + args, s);
}

// The tool left running (a watch, say) while the test acts on it.
class Running {
 public:
  Running(const QStringList& args, const Setup& s = {}) : waitMs_(s.waitMs) {
    StartProcess(p_, TOVARIN_STAGE_TOOL, args, s);
    p_.waitForStarted();
  }
  ~Running() {
    if (p_.state() != QProcess::NotRunning) {
      p_.kill();
      p_.waitForFinished();
    }
  }
  // Waits until standard output so far holds `text` `count` times; false after `ms`.
  bool waitFor(const QString& text, int count, int ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
      seen_ += p_.readAllStandardOutput();
      if (QString::fromUtf8(seen_).count(text) >= count) return true;
      if (clock.elapsed() > ms || p_.state() == QProcess::NotRunning) return false;
      p_.waitForReadyRead(100);
    }
  }
  // What standard output held so far.
  QString seen() const { return QString::fromUtf8(seen_); }
  void signal(int number) { ::kill(static_cast<pid_t>(p_.processId()), number); }
  // Waits for the end; the output includes what waitFor already saw.
  Run finish() {
    Run r = Finish(p_, waitMs_);
    r.bytes = seen_ + r.bytes;
    r.out = QString::fromUtf8(r.bytes);
    return r;
  }

 private:
  QProcess p_;
  QByteArray seen_;
  int waitMs_;
};

}  // namespace tovarin::stagetool::test
