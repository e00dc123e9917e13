// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/editor_launch.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/editor_arguments.h"
#include "app/exit_status.h"
#include "app/messages.h"
#include "app/version.h"
#include "platform/error_text.h"

#ifndef QUELBIX_EDITOR_RELATIVE_PATH
#define QUELBIX_EDITOR_RELATIVE_PATH "quelbix-editor"
#endif

namespace quelbix {

namespace {

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The folder of this executable; empty when the system will not say. The
// current folder is no stand-in: anyone could have put a program there.
std::string OwnFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string exe(path, static_cast<std::size_t>(length));
  return exe.substr(0, exe.rfind('/'));
}

// Installed: <bindir>/<relative path to the editor in libexec>; in the build
// tree the two executables stand side by side. Empty when it cannot be found.
std::string EditorPath() {
  const std::string folder = OwnFolder();
  if (folder.empty()) return {};
  const std::string installed = folder + "/" + QUELBIX_EDITOR_RELATIVE_PATH;
  if (::access(installed.c_str(), X_OK) == 0) return installed;
  return folder + "/quelbix-editor";
}

int Unshown(const EditorRequest& request, const std::string& reason) {
  for (const std::string& message : request.messages) std::fprintf(stderr, "%s\n", message.c_str());
  Say("cannot show the editor: " + reason);
  return request.exit_status != kExitOk ? request.exit_status : kExitNoEditor;
}

}  // namespace

bool DisplayAvailable() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("QT_QPA_PLATFORM"); }

bool HasControllingTerminal() {
  const int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  ::close(tty);
  return true;
}

int ShowEditor(const InstanceLock& lock, const std::optional<std::string>& message, int exit_status) {
  EditorRequest request;
  if (message) request.messages.push_back(*message);
  request.exit_status = exit_status;
  const std::string path = EditorPath();
  if (path.empty()) return Unshown(request, "cannot find the editor (/proc/self/exe cannot be read)");
  // The editor is a package of its own; a server may have only the program.
  if (::access(path.c_str(), X_OK) != 0)
    return Unshown(request, std::string("it is not installed; install the package ") + kEditorPackage);
  if (!DisplayAvailable())
    return Unshown(request, "no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset)");
  request.lock_fd = lock.KeepAcrossExec();
  std::vector<std::string> arguments = EncodeEditorRequest(request);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  ::execv(path.c_str(), argv.data());
  return Unshown(request, path + ": " + platform::ErrorText(errno));
}

}  // namespace quelbix
