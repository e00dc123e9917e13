// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/drop_command.h"

#include <fcntl.h>

#include <cerrno>

#include "app/exit_status.h"
#include "app/messages.h"
#include "platform/error_text.h"
#include "platform/posix_file.h"
#include "platform/quoted_name.h"
#include "strip/record/record_place.h"

namespace quelbix {

namespace {

// Under the file's own lock, which a strip of it holds throughout.
bool Drop(const std::string& path) {
  const std::string name = platform::QuoteName(path);
  // With O_NONBLOCK the open of a FIFO does not wait for a writer, and with O_NOCTTY a terminal
  // does not become the controlling one.
  const platform::PosixFile file = platform::PosixFile::Open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!file.IsOpen()) {
    Say("cannot open " + name + ": " + platform::ErrorText(errno));
    return false;
  }
  // Taken before the record is touched. The error number is the return value here, not errno as
  // after Open.
  if (const int error = file.LockExclusive()) {
    Say("cannot lock " + name + ": " + platform::ErrorText(error));
    return false;
  }
  const int error = DropStripRecord(file);
  // A file without a record gets its own message, but counts as a failure too.
  if (error == ENODATA) {
    Say(name + " has no record of an interrupted strip");
    return false;
  }
  if (error != 0) {
    Say("cannot remove the record of an interrupted strip from " + name + ": " + platform::ErrorText(error));
    return false;
  }
  return true;
}

}  // namespace

int RunDropRecord(const CommandLine& line) {
  bool all = true;
  // Drop stands left of &&, so it runs for each file even after a failure; the other way round,
  // the first failure would skip the rest.
  for (const std::string& path : line.files) all = Drop(path) && all;
  return all ? kExitOk : kExitFailure;
}

}  // namespace quelbix
