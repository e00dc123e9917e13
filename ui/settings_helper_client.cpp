// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/settings_helper_client.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace quelbix {

namespace {

// pkexec's own exit statuses; any other is the helper's.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;

[[noreturn]] void Fail(const QString& action, const QString& what) {
  throw AdministratorRightsError(
      (action + QStringLiteral(" needs administrator rights") + what).toStdString());
}

// The helper says why in one line; pkexec may print its own lines before it.
QString LastLine(const QByteArray& output) {
  const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return lines.isEmpty() ? QString() : lines.last().trimmed();
}

}  // namespace

QString SettingsHelperPath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/quelbix-settings-helper");
}

QByteArray WriteRequest(const CharTable& table) {
  return QByteArray(reinterpret_cast<const char*>(table.data()), static_cast<qsizetype>(table.size()));
}

QByteArray DeleteRequest() { return QByteArrayLiteral("delete"); }

void RunSettingsHelper(const QString& helper_path, const QByteArray& request, const QString& action) {
  const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
  if (pkexec.isEmpty()) Fail(action, QStringLiteral(", and pkexec, which asks for them, is not installed."));
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(pkexec, {helper_path});
  if (!process.waitForStarted(-1))
    Fail(action, QStringLiteral("; pkexec could not be started: ") + process.errorString() + QLatin1Char('.'));
  process.write(request);
  process.closeWriteChannel();
  // The authentication dialog belongs to the desktop's polkit agent; its
  // answer can take as long as the user does.
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit)
    Fail(action, QStringLiteral("; the settings helper ended abnormally."));
  switch (process.exitCode()) {
    case 0:
      return;
    case kPkexecDismissed:
      Fail(action, QStringLiteral("; authentication was cancelled."));
    case kPkexecNotAuthorized:
      Fail(action, QStringLiteral("; they were not granted."));
    default: {
      const QString why = LastLine(process.readAllStandardError());
      Fail(action, QStringLiteral("; the settings helper failed") +
                       (why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why));
    }
  }
}

}  // namespace quelbix
