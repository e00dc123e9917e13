// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
/* The start-up yardstick: a C program that does nothing. */
int main(void) { return 0; }
