// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/check_command.h"

#include <cinttypes>
#include <cstdio>

#include "app/flush_stdout.h"
#include "app/instance_start.h"
#include "app/messages.h"
#include "filter/check_file.h"
#include "settings/file_error.h"
#include "settings/settings_file.h"
#include "filter/kernels/strip_dispatch.h"
#include "platform/error_text.h"
#include "platform/quoted_name.h"

namespace quelbix {

namespace {

constexpr int kCheckClean = 0;
constexpr int kCheckFound = 1;
constexpr int kCheckTrouble = 2;

}  // namespace

int RunCheck(const std::vector<std::string>& files) {
  const KernelChoice& choice = KernelFromEnvironment();
  if (!choice.kernel) {
    Say(choice.error);
    return kCheckTrouble;
  }
  const InstanceLock lock = StartInstance();
  CharTable table;
  try {
    table = LoadSettings();
  } catch (const FileError& error) {
    Say(error.what());
    return kCheckTrouble;
  }
  int status = kCheckClean;
  for (const std::string& file : files) {
    const CheckReport report = CheckFile(file.c_str(), table, *choice.kernel);
    const std::string name = platform::QuoteName(file);
    if (report.error != 0) {
      std::fflush(stdout);
      Say("cannot read " + name + ": " + platform::ErrorText(report.error));
      status = kCheckTrouble;
      continue;
    }
    if (report.not_allowed == 0) continue;
    std::printf("%s: %" PRIu64 " of %" PRIu64 " bytes not allowed, the first at offset %" PRIu64 "\n",
                name.c_str(), report.not_allowed, report.size, report.first_offset);
    if (status == kCheckClean) status = kCheckFound;
  }
  if (!FlushStdout()) return kCheckTrouble;
  return status;
}

}  // namespace quelbix
