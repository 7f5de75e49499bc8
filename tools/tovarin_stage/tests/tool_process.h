#pragma once
// tovarin-stage run as a separate process, as its users run it, for the tests that
// read what it prints.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tovarin::stagetool::test {

struct Run {
  int code = -1;  // -1: did not finish in time, or crashed
  QString out;
  QString err;
  QStringList lines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

// Runs the tool with `args` in `dir`; a search may take up to its minute, so the
// wait is three.
inline Run Tool(const QStringList& args, const QString& dir = TOVARIN_TOOL_FIXTURES,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.setProcessEnvironment(env);
  p.start(TOVARIN_STAGE_TOOL, args);
  if (!p.waitForFinished(180000)) return {};
  Run r;
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

}  // namespace tovarin::stagetool::test
