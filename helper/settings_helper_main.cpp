// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// libexec/quelbix/quelbix-settings-helper: see helper/settings_helper.h.
#include <unistd.h>

#include "helper/settings_helper.h"
#include "platform/standard_descriptors.h"

int main(int argc, char**) {
  if (!quelbix::platform::OpenStandardDescriptors()) return 1;
  return quelbix::RunSettingsHelper(argc, STDIN_FILENO);
}
