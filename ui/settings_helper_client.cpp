// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/settings_helper_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace quelbix {

namespace {

// pkexec's own exit statuses; any other is the helper's. 126 means only that
// the user dismissed the dialog; 127 that the rights were not granted: no
// agent or authority could be asked, the authentication failed, or an error.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorised = 127;

enum class Rights { kMayBeHad, kUnavailable };

[[noreturn]] void Fail(const QString& action, const QString& what, Rights rights = Rights::kMayBeHad) {
  throw AdministratorRightsError((action + QStringLiteral(" needs administrator rights") + what).toStdString(),
                                 rights == Rights::kUnavailable);
}

QStringList Lines(const QByteArray& output) {
  return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// ": <line>", or "." when there is no line.
QString Reason(const QString& line) {
  return line.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + line.trimmed();
}

// Tells the caller that the wait is over however it ends.
class WaitScope {
 public:
  explicit WaitScope(const HelperWaitNotice& waiting) : waiting_(waiting) {
    if (waiting_) waiting_(true);
  }
  ~WaitScope() {
    if (waiting_) waiting_(false);
  }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;

 private:
  const HelperWaitNotice& waiting_;
};

// Starts the process and runs a local event loop until it has ended or could
// not start, so the window keeps painting. Answers whether it ran.
bool RunToEnd(QProcess& process, const QString& program, const QString& argument, const QByteArray& request) {
  QEventLoop loop;
  bool over = false;
  const auto end = [&] {
    over = true;
    loop.quit();
  };
  QObject::connect(&process, &QProcess::finished, &loop, end);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) end();
  });
  process.start(program, {argument});
  if (process.state() != QProcess::NotRunning) {
    process.write(request);
    process.closeWriteChannel();
  }
  if (!over && process.state() != QProcess::NotRunning) loop.exec(QEventLoop::AllEvents);
  return process.error() != QProcess::FailedToStart;
}

}  // namespace

QString SettingsHelperPath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/quelbix-settings-helper");
}

QByteArray WriteRequest(const CharTable& table) {
  return QByteArray(reinterpret_cast<const char*>(table.data()), static_cast<qsizetype>(table.size()));
}

QByteArray DeleteRequest() { return QByteArrayLiteral("delete"); }

void AskSettingsHelper(const QString& helper_path, const QByteArray& request, const QString& action,
                       const HelperWaitNotice& waiting) {
  const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
  if (pkexec.isEmpty())
    Fail(action, QStringLiteral(", and pkexec, which asks for them, is not installed."), Rights::kUnavailable);
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  bool ran = false;
  {
    const WaitScope scope(waiting);
    ran = RunToEnd(process, pkexec, helper_path, request);
  }
  if (!ran)
    Fail(action, QStringLiteral("; pkexec could not be started: ") + process.errorString() + QLatin1Char('.'),
         Rights::kUnavailable);
  if (process.exitStatus() != QProcess::NormalExit)
    Fail(action, QStringLiteral("; the settings helper ended abnormally."));
  const QStringList errors = Lines(process.readAllStandardError());
  switch (process.exitCode()) {
    case 0: return;
    case kPkexecDismissed:
      Fail(action, QStringLiteral("; the authentication dialog was dismissed, and the set is kept unsaved."));
    case kPkexecNotAuthorised:
      // When no agent or authority could be reached, pkexec's first line says so.
      Fail(action,
           QStringLiteral("; they were not granted") +
               Reason(errors.isEmpty() ? QString() : QStringLiteral("pkexec: ") + errors.first()),
           Rights::kUnavailable);
    default:
      // The helper says why in one line; pkexec may print its own lines before it.
      Fail(action,
           QStringLiteral("; the settings helper failed") + Reason(errors.isEmpty() ? QString() : errors.last()));
  }
}

}  // namespace quelbix
