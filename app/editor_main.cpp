// The editor executable, started by quelbix in place of itself.
#include <QApplication>
#include <QMessageBox>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "app/editor_arguments.h"
#include "app/exit_status.h"
#include "filter/settings_file.h"
#include "ui/error_box.h"
#include "ui/editor_window.h"

namespace {

bool application_ready = false;

// Qt ends the process with abort() when it cannot reach the display; end it
// with a clear message and the program's own status instead.
void ReportFatal(QtMsgType type, const QMessageLogContext&, const QString& message) {
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  if (type == QtFatalMsg && !application_ready) {
    std::fputs("quelbix: cannot show the editor: the display cannot be reached\n", stderr);
    std::fflush(stderr);
    ::_exit(quelbix::kExitNoEditor);
  }
}

void ShowPlainMessage(const std::string& message) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quelbiron"), QString::fromStdString(message),
                  QMessageBox::Ok);
  box.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const quelbix::EditorRequest request = quelbix::DecodeEditorRequest(argc, argv);
  // The instance lock stays ours; programs started from here (the browser
  // behind the link) must not inherit it.
  if (request.lock_fd >= 0) ::fcntl(request.lock_fd, F_SETFD, FD_CLOEXEC);

  qInstallMessageHandler(ReportFatal);
  QApplication application(argc, argv);
  application_ready = true;
  qInstallMessageHandler(nullptr);
  QApplication::setApplicationName(QStringLiteral("Quelbiron"));

  for (const std::string& message : request.messages) ShowPlainMessage(message);

  quelbix::EditorWindow window;
  // The default set is shown in place of a set that could not be read; it
  // counts as unchanged until the user changes it.
  quelbix::ReportErrors(nullptr, [&] { window.model().load(quelbix::LoadSettings()); });
  window.show();
  const int status = application.exec();
  return status != 0 ? status : request.exit_status;
}
