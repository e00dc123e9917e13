// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "platform/stop_signals.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/kernel_signal_set.h"

namespace quelbix::platform {

namespace {

constexpr std::array kClassicStopSignals = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                                            SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr std::array kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

StopRequest stop_request;
// The actions in place before StopSignals, by signal number.
struct sigaction previous_actions[_NSIG];

bool IsFault(int signal_number) {
  return std::find(kFaultSignals.begin(), kFaultSignals.end(), signal_number) != kFaultSignals.end();
}

bool SentByAnotherProcess(const siginfo_t* info) {
  const bool sent = info->si_code == SI_USER || info->si_code == SI_QUEUE || info->si_code == SI_TKILL;
  return sent && info->si_pid != ::getpid();
}

extern "C" void RecordStop(int signal_number, siginfo_t* info, void*) {
  if (IsFault(signal_number) && !SentByAnotherProcess(info)) {
    // A real fault, or our own abort: the action from before takes it. A
    // fault comes back when the instruction runs again; anything else is
    // raised once more and arrives when this handler returns.
    sigaction(signal_number, &previous_actions[signal_number], nullptr);
    if (info->si_code <= 0 || signal_number == SIGTRAP || signal_number == SIGSYS) ::raise(signal_number);
    return;
  }
  if (signal_number == SIGPIPE && info->si_pid == ::getpid()) return;
  if (stop_request.signal_number == 0) stop_request.signal_number = signal_number;
  stop_request.count = stop_request.count + 1;
}

// Signals 32 and 33 (below SIGRTMIN as glibc reports it): glibc's
// sigaction refuses them and its sigprocmask leaves them out, so the raw
// system calls hold them.
constexpr int kFirstLibcSignal = 32;
constexpr int kLastLibcSignal = 33;

KernelSignalSet LibcSignals() {
  KernelSignalSet set = 0;
  for (int number = kFirstLibcSignal; number <= kLastLibcSignal; ++number) set |= KernelSignalBit(number);
  return set;
}

void MaskLibcSignals(int how) { SetKernelSignalMask(how, LibcSignals()); }

bool IsLibcSignal(int number) { return number >= kFirstLibcSignal && number <= kLastLibcSignal; }

// The held signals already counted as a request.
KernelSignalSet held_signals_noted = 0;

// Every signal StopSignals handles, built once.
const std::vector<int>& HandledSignals() {
  static const std::vector<int> handled = [] {
    std::vector<int> all(kClassicStopSignals.begin(), kClassicStopSignals.end());
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) all.push_back(number);
    return all;
  }();
  return handled;
}

}  // namespace

std::span<const int> StopSignalNumbers() { return HandledSignals(); }

std::span<const int> FaultSignalNumbers() { return kFaultSignals; }

StopSignals::StopSignals() {
  MaskLibcSignals(SIG_BLOCK);
  struct sigaction action {};
  action.sa_sigaction = RecordStop;
  // No SA_RESTART: a stop signal ends a call that waits, with EINTR.
  action.sa_flags = SA_SIGINFO;
  // Every stop signal is held off while the handler runs, so the count stays exact.
  sigemptyset(&action.sa_mask);
  for (int signal_number : HandledSignals()) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : kFaultSignals) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : HandledSignals()) sigaction(signal_number, &action, &previous_actions[signal_number]);
  for (int signal_number : kFaultSignals) sigaction(signal_number, &action, &previous_actions[signal_number]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &previous_actions[SIGXFSZ]);
}

StopSignals::~StopSignals() {
  sigaction(SIGXFSZ, &previous_actions[SIGXFSZ], nullptr);
  // A 32 or 33 still pending ends the process here, by its default action.
  MaskLibcSignals(SIG_UNBLOCK);
  for (int signal_number : kFaultSignals) sigaction(signal_number, &previous_actions[signal_number], nullptr);
  for (int signal_number : HandledSignals()) sigaction(signal_number, &previous_actions[signal_number], nullptr);
}

const StopRequest& StopSignals::Request() { return stop_request; }

void StopSignals::Clear() {
  stop_request.signal_number = 0;
  stop_request.count = 0;
  held_signals_noted = 0;
}

int StopSignalCount() { return stop_request.count; }

void NoteHeldStopSignals() {
  KernelSignalSet& noted = held_signals_noted;
  KernelSignalSet pending = 0;
  if (!PendingKernelSignals(pending)) return;
  const KernelSignalSet fresh = pending & LibcSignals() & ~noted;
  for (int number = kFirstLibcSignal; number <= kLastLibcSignal; ++number) {
    const KernelSignalSet bit = KernelSignalBit(number);
    if ((fresh & bit) == 0) continue;
    noted |= bit;
    if (stop_request.signal_number == 0) stop_request.signal_number = number;
    stop_request.count = stop_request.count + 1;
  }
}

void DieOfSignal(int signal_number) {
  if (IsLibcSignal(signal_number)) {
    // Its default ends the process once it is let through. glibc takes 33
    // for itself at the first pthread_create, and its handler would swallow
    // it; only here, with no thread left that needs it, is it given back.
    SetKernelSignalDefault(signal_number);
    ::kill(::getpid(), signal_number);
    MaskLibcSignals(SIG_UNBLOCK);
    ::_exit(128 + signal_number);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal_number);
  // Only a signal whose default is to go on gets here.
  ::_exit(128 + signal_number);
}

}  // namespace quelbix::platform
