// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The kernel's own signal set and mask calls. The C library's leave out
// signals 32 and 33, which it keeps for itself; these reach them. The
// kernel's signal set is one 64-bit word here, a bit per signal 1..64.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace quelbix::platform {

using KernelSignalSet = std::uint64_t;

inline constexpr KernelSignalSet kAllKernelSignals = ~KernelSignalSet{0};

constexpr KernelSignalSet KernelSignalBit(int number) { return KernelSignalSet{1} << (number - 1); }

// rt_sigprocmask for the calling thread; before, if given, gets the mask it
// replaced.
inline void SetKernelSignalMask(int how, KernelSignalSet set, KernelSignalSet* before = nullptr) {
  ::syscall(SYS_rt_sigprocmask, how, &set, before, sizeof(set));
}

// The signals pending for the calling thread or its process; false when the
// call fails.
inline bool PendingKernelSignals(KernelSignalSet& pending) {
  return ::syscall(SYS_rt_sigpending, &pending, sizeof(pending)) == 0;
}

// Gives signal number its default action with the raw rt_sigaction, which,
// unlike the C library's sigaction, also reaches 32 and 33. The layout is
// the kernel's struct sigaction on x86-64 and arm64 (both have sa_restorer).
inline void SetKernelSignalDefault(int number) {
  struct {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    KernelSignalSet mask;
  } action{};
  action.handler = nullptr;  // SIG_DFL
  ::syscall(SYS_rt_sigaction, number, &action, nullptr, sizeof(KernelSignalSet));
}

}  // namespace quelbix::platform
