// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The editor executable, started by quelbix in place of itself.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/editor_arguments.h"
#include "app/exit_status.h"
#include "app/version.h"
#include "platform/standard_descriptors.h"
#include "settings/char_table.h"
#include "settings/settings_file.h"
#include "ui/editor_window.h"
#include "ui/error_box.h"

namespace {

bool application_ready = false;

// Qt ends the process with abort() when it cannot reach the display, after
// a plea of several lines; say it in one line instead and end with the
// status of a run that failed. Its other messages while it starts are part
// of that plea.
void ReportFatal(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (application_ready) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return;
  }
  if (type == QtFatalMsg) {
    std::fputs("quelbix: cannot show the editor: the display cannot be opened\n", stderr);
    std::fflush(stderr);
    ::_exit(quelbix::kExitFailure);
  }
}

bool WaylandPluginInstalled() {
  const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
  return !platforms.entryList({QStringLiteral("*qwayland*")}, QDir::Files).isEmpty();
}

// The arguments for Qt. In a Wayland session Qt tries its Wayland plugin
// first and warns on every start when it is missing (qt6-wayland is only
// recommended); then ask for X11 (Xwayland) at once, unless a platform is
// named already.
std::vector<char*> QtArguments(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  const bool wayland_session = qgetenv("XDG_SESSION_TYPE") == "wayland" || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
  const bool platform_named =
      qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
      std::any_of(argv, argv + argc, [](const char* argument) { return std::strcmp(argument, "-platform") == 0; });
  if (wayland_session && !platform_named && qEnvironmentVariableIsSet("DISPLAY") && !WaylandPluginInstalled()) {
    static char platform_option[] = "-platform";
    static char xcb[] = "xcb";
    arguments.push_back(platform_option);
    arguments.push_back(xcb);
  }
  arguments.push_back(nullptr);
  return arguments;
}

void ShowPlainMessage(const std::string& message) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quelbiron"), QString::fromStdString(message), QMessageBox::Ok);
  box.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (!quelbix::platform::OpenStandardDescriptors()) return quelbix::kExitFailure;
  // quelbix, which started us, ignores SIGPIPE; the programs we start must not inherit that.
  std::signal(SIGPIPE, SIG_DFL);
  const quelbix::EditorRequest request = quelbix::DecodeEditorRequest(argc, argv);
  // The instance lock stays ours; programs started from here (the browser
  // behind the link) must not inherit it.
  if (request.lock_fd >= 0) ::fcntl(request.lock_fd, F_SETFD, FD_CLOEXEC);

  // The window's Wayland app_id and its link to the desktop entry.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(quelbix::kApplicationId));
  std::vector<char*> qt_arguments = QtArguments(argc, argv);
  int qt_argc = static_cast<int>(qt_arguments.size()) - 1;

  qInstallMessageHandler(ReportFatal);
  QApplication application(qt_argc, qt_arguments.data());
  application_ready = true;
  qInstallMessageHandler(nullptr);
  QApplication::setApplicationName(QStringLiteral("Quelbiron"));
  QApplication::setApplicationVersion(QString::fromLatin1(quelbix::kVersion));
  QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(quelbix::kApplicationId)));

  for (const std::string& message : request.messages) ShowPlainMessage(message);

  quelbix::EditorWindow window;
  // The default set is shown in place of a set that could not be read; it
  // counts as unchanged until the user changes it.
  quelbix::ReportErrors(nullptr, [&] { window.model().load(quelbix::LoadSettings()); });
  window.show();
  const int status = application.exec();
  return status != 0 ? status : request.exit_status;
}
