// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/startup.h"

int main(int argc, char** argv) { return quelbix::RunQuelbix(argc, argv); }
