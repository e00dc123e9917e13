// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/check_command.h"

#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>

#include "app/exit_status.h"
#include "app/flush_stdout.h"
#include "app/instance_start.h"
#include "app/kept_set.h"
#include "app/messages.h"
#include "app/run_kernel.h"
#include "platform/error_text.h"
#include "platform/quoted_name.h"
#include "settings/byte_list.h"
#include "settings/file_error.h"
#include "settings/settings_file.h"
#include "strip/check_file.h"

namespace quelbix {

namespace {

// Checks each named file against one set of allowed bytes and folds the results into a single exit
// status. The set comes first, from --keep or from the settings, and without it no file is
// checked. Each file then gives a report, which becomes at most one line on stdout, or a message
// when the file cannot be read. The status only rises from file to file: trouble outranks a
// finding, and a finding outranks clean.
constexpr int kCheckClean = 0;
constexpr int kCheckFound = 1;
constexpr int kCheckTrouble = 2;

// -l: the name as given, for xargs; -0 ends it with a NUL, which no name holds.
void PrintName(const std::string& file, bool null_names) {
  std::fwrite(file.data(), 1, file.size(), stdout);
  std::putchar(null_names ? '\0' : '\n');
}

// "N ill-formed sequences, the first at offset X; M characters not
// allowed, the first at offset Y", leaving out a kind with none.
std::string Utf8Findings(const CheckReport& report) {
  std::string text;
  if (report.ill_formed > 0)
    text = std::to_string(report.ill_formed) + " ill-formed sequences, the first at offset " +
           std::to_string(report.first_ill_formed);
  if (report.not_allowed > 0) {
    // Only when both kinds occur: "2 ill-formed sequences, the first at offset 5; 1 characters not
    // allowed, the first at offset 9".
    if (!text.empty()) text += "; ";
    text += std::to_string(report.not_allowed);
    text += " characters not allowed, the first at offset ";
    text += std::to_string(report.first_offset);
  }
  // Not empty for RunCheck: with both counts at 0 it skips the file or reports the pending strip
  // instead.
  return text;
}

// The set in force, or that of --keep; none when it cannot be had (said).
std::optional<CharTable> CheckedSet(const CommandLine& line, int& status) {
  status = kCheckTrouble;
  if (line.keep) {
    std::optional<CharTable> kept = KeptSet(*line.keep, line.utf8);
    if (!kept) status = kExitUsage;
    return kept;
  }
  // Local to this function, so the lock object is gone before the first file is checked.
  const std::optional<InstanceLock> lock = StartInstance(WaitBoundOf(line.wait_seconds));
  if (!lock) {
    status = kExitTempFail;
    return std::nullopt;
  }
  try {
    return LoadSettings();
  } catch (const FileError& error) {
    Say(error.LineText());
    return std::nullopt;
  }
}

}  // namespace

int RunCheck(const CommandLine& line) {
  const KernelInfo* kernel = KernelOrMessage();
  if (kernel == nullptr) return kCheckTrouble;
  int status = kCheckClean;
  const std::optional<CharTable> set = CheckedSet(line, status);
  if (!set) return status;
  const CharTable& table = *set;
  // CheckedSet leaves kCheckTrouble behind even when it returns a set, so the status starts over.
  status = kCheckClean;
  for (const std::string& file : line.files) {
    const CheckReport report = CheckFile(file.c_str(), table, *kernel, line.utf8);
    const std::string name = platform::QuoteName(file);
    if (report.error != 0 || report.not_regular) {
      std::fflush(stdout);
      Say("cannot read " + name + ": " +
          (report.not_regular ? "not a regular file" : platform::ErrorText(report.error)));
      status = kCheckTrouble;
      continue;
    }
    // A pending strip is a finding of its own, even with both counts at 0.
    if (!report.strip_pending && report.not_allowed == 0 && report.ill_formed == 0) continue;
    // Leaves kCheckTrouble alone: an unreadable file followed by one with findings still ends in
    // 2.
    if (status == kCheckClean) status = kCheckFound;
    if (line.names_only) {
      PrintName(file, line.null_names);
      continue;
    }
    if (report.record_damaged)
      std::printf("%s: the record of an interrupted strip on it is damaged; quelbix --drop-record %s removes it\n",
                  name.c_str(), name.c_str());
    else if (report.strip_pending)
      std::printf("%s: an interrupted strip is pending; run quelbix %s to finish it\n", name.c_str(), name.c_str());
    else if (line.utf8)
      std::printf("%s: %s\n", name.c_str(), Utf8Findings(report).c_str());
    else
      std::printf("%s: %" PRIu64 " of %" PRIu64 " bytes not allowed, the first at offset %" PRIu64 "\n", name.c_str(),
                  report.not_allowed, report.size, report.first_offset);
  }
  // Lines may still sit in stdout's buffer; when they cannot be written the result is 2, whatever
  // the files gave.
  if (!FlushStdout()) return kCheckTrouble;
  return status;
}

}  // namespace quelbix
