// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/check_command.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "app/instance_start.h"
#include "app/run_kernel.h"
#include "filter/check_file.h"
#include "settings/file_error.h"
#include "settings/settings_file.h"
#include "platform/error_text.h"
#include "platform/quoted_name.h"

namespace quelbix {

namespace {

constexpr int kCheckClean = 0;
constexpr int kCheckFound = 1;
constexpr int kCheckTrouble = 2;

}  // namespace

int RunCheck(const std::vector<std::string>& files) {
  const KernelInfo* kernel = KernelOfRun();
  if (kernel == nullptr) return kCheckTrouble;
  const InstanceLock lock = StartInstance();
  CharTable table;
  try {
    table = LoadSettings();
  } catch (const FileError& error) {
    std::fprintf(stderr, "quelbix: %s\n", error.what());
    return kCheckTrouble;
  }
  int status = kCheckClean;
  for (const std::string& file : files) {
    const CheckReport report = CheckFile(file.c_str(), table, *kernel);
    const std::string name = platform::QuoteName(file);
    if (report.error != 0) {
      std::fflush(stdout);
      std::fprintf(stderr, "quelbix: cannot read %s: %s\n", name.c_str(), platform::ErrorText(report.error).c_str());
      status = kCheckTrouble;
      continue;
    }
    if (report.not_allowed == 0) continue;
    std::printf("%s: %" PRIu64 " of %" PRIu64 " bytes not allowed, the first at offset %" PRIu64 "\n",
                name.c_str(), report.not_allowed, report.size, report.first_offset);
    if (status == kCheckClean) status = kCheckFound;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "quelbix: write error: %s\n", platform::ErrorText(errno).c_str());
    return kCheckTrouble;
  }
  return status;
}

}  // namespace quelbix
