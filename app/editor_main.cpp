// The editor executable, started by quelbix in place of itself.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/editor_arguments.h"
#include "app/exit_status.h"
#include "filter/char_table.h"
#include "filter/file_error.h"
#include "filter/settings_file.h"
#include "ui/main_window.h"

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

}  // namespace

int main(int argc, char** argv) {
  const quelbix::EditorRequest request = quelbix::DecodeEditorRequest(argc, argv);
  qInstallMessageHandler(ReportFatal);
  QApplication application(argc, argv);
  application_ready = true;
  qInstallMessageHandler(nullptr);
  QApplication::setApplicationName(QStringLiteral("Quelbiron"));
  QApplication::setApplicationDisplayName(QStringLiteral("Quelbiron"));

  for (const std::string& message : request.messages) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quelbiron"), QString::fromStdString(message),
                    QMessageBox::Ok);
    box.exec();
  }

  quelbix::TfrmMain window;
  quelbix::SetDefaults();
  try {
    quelbix::LoadSettings();
  } catch (const quelbix::FileError& error) {
    QMessageBox::critical(nullptr, QStringLiteral("Quelbiron"), QString::fromUtf8(error.what()));
  }
  window.show();
  const int status = application.exec();
  return status != 0 ? status : request.exit_status;
}
