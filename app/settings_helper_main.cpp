// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// libexec/quelbix/quelbix-settings-helper: see app/settings_helper.h.
#include <unistd.h>

#include "app/settings_helper.h"

int main(int argc, char**) { return quelbix::RunSettingsHelper(argc, STDIN_FILENO); }
