// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/measure_big_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "bench/bench_error.h"
#include "bench/bench_limits.h"

namespace quelbix::bench {

namespace {

// The runs of the three commands, in an order rotated from run to run so that
// none always goes first.
void TimeCommands(const BenchSetup& setup, const DataSet& set, BigFileResult& r) {
  const BenchOptions& o = setup.options();
  const std::string work = setup.WorkFile();
  for (int run = 0; run < o.runs; ++run) {
    for (int k = 0; k < 4; ++k) {
      // Run 0 takes the commands as 0, 1, 2, 3 and run 1 as 1, 2, 3, 0, so over four runs each has
      // been in every position once.
      const int which = (run + k) % 4;
      // The commands change the work file in place or read it, so each timing starts from a new
      // copy, made outside the timed part.
      FreshCopy(set.master, work, o.sync);
      if (which == 0) {
        r.strip.Add(setup.runner().Time(setup.Quelbix(work)));
        // The flag starts true and is only ever cleared, so one wrong run among many shows in the
        // table. The comparison comes after Time has returned and is not part of the sample.
        if (!FileEquals(work, set.expected)) r.quelbix_ok = false;
      } else if (which == 1) {
        r.rewrite.Add(setup.runner().Time(setup.Rewrite(work)));
        if (!FilesEqual(work, set.master)) r.rewrite_ok = false;
      } else if (which == 2) {
        // The kept length is passed so that this rewrite cuts the file where the strip does.
        r.durable.Add(setup.runner().Time(setup.DurableRewrite(work, set.expected.size())));
      } else {
        ::unlink(setup.TrOutput().c_str());
        // Kept in a variable because the same run counts twice: with 0.5 s for tr and 0.2 s for
        // the sync, tr gets 0.5 and tr_synced 0.7.
        const double tr = setup.runner().Time(setup.Tr(work));
        r.tr.Add(tr);
        r.tr_synced.Add(tr + setup.runner().Time(setup.SyncTrOutput()));
        if (!FileEquals(setup.TrOutput(), set.expected)) r.tr_ok = false;
      }
    }
  }
}

// What the cut at the end costs alone (the rewrite has no cut).
void TimeCut(const BenchSetup& setup, const DataSet& set, BigFileResult& r) {
  for (int run = 0; run < setup.options().runs; ++run) {
    FreshCopy(set.master, setup.WorkFile(), setup.options().sync);
    const platform::PosixFile file = OpenFile(setup.WorkFile(), O_RDWR);
    // The clock starts once the copy is made and the file is open, so the sample holds the
    // ftruncate alone.
    const auto start = std::chrono::steady_clock::now();
    if (const int error = file.Truncate(set.expected.size())) FailErrno("ftruncate", error);
    r.cut.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    CheckStop();
  }
}

// quelbix's result against tr's output, from the same input.
void CompareWithTr(const BenchSetup& setup, const DataSet& set, BigFileResult& r) {
  FreshCopy(set.master, setup.WorkFile(), setup.options().sync);
  ::unlink(setup.TrOutput().c_str());
  // tr must run before quelbix: it reads the work file and writes elsewhere, while quelbix changes
  // that file in place, so the other way round tr would get input already stripped. Both times are
  // dropped.
  setup.runner().Time(setup.Tr(setup.WorkFile()));
  setup.runner().Time(setup.Quelbix(setup.WorkFile()));
  r.identical = FilesEqual(setup.WorkFile(), setup.TrOutput());
  ::unlink(setup.WorkFile().c_str());
  ::unlink(setup.TrOutput().c_str());
}

// Needs at least two data sets, as the heading and the sample rows name entries 0 and 1; results
// must be in the order of setup.sets().
void PrintTable(const BenchSetup& setup, const std::vector<BigFileResult>& results) {
  const auto& sets = setup.sets();
  std::printf("%-44s %-28s %-28s\n", "", sets[0].name.c_str(), sets[1].name.c_str());
  const auto row = [&](const char* label, Samples BigFileResult::*field) {
    std::printf("%-44s %-28s %-28s\n", label, Seconds(results[0].*field).c_str(),
                Seconds(results[1].*field).c_str());
  };
  row("quelbix FILE", &BigFileResult::strip);
  row("rewrite in place, unfiltered (1 MiB blocks)", &BigFileResult::rewrite);
  row("durable floor: rewrite, syncs and cut", &BigFileResult::durable);
  row("tr -cd '\\11\\12\\15\\40-\\176' < FILE > OUT", &BigFileResult::tr);
  row("tr -cd ..., then sync -d OUT", &BigFileResult::tr_synced);
  row("(the cut alone: ftruncate to the kept length)", &BigFileResult::cut);
  const auto ratio = [&](const char* label, auto value, const std::string& note) {
    std::printf("%-44s", label);
    for (const BigFileResult& r : results) {
      char cell[64];
      std::snprintf(cell, sizeof cell, "%.2f", value(r));
      std::printf(" %-28s", cell);
    }
    std::printf(" %s\n", note.c_str());
  };
  const auto target = [](Measure m) { return "target " + LimitOf(m).Text(); };
  ratio("strip / durable floor", StripOverDurable, target(Measure::kStripOverDurable));
  ratio("strip / rewrite",
        [](const BigFileResult& r) { return r.strip.Median() / r.rewrite.Median(); },
        "(the strip syncs, the rewrite does not)");
  // Takes the separately measured cut off the strip's median: with strip 0.50 s, cut 0.10 s and
  // rewrite 0.20 s this prints 2.00, where strip / rewrite prints 2.50.
  ratio("(strip - cut) / rewrite",
        [](const BigFileResult& r) { return (r.strip.Median() - r.cut.Median()) / r.rewrite.Median(); },
        "(what the pass costs)");
  ratio("tr -cd / rewrite", [](const BigFileResult& r) { return r.tr.Median() / r.rewrite.Median(); },
        "(bound of tr / strip)");
  ratio("tr -cd / strip", [](const BigFileResult& r) { return r.tr.Median() / r.strip.Median(); },
        "(tr does not sync)");
  ratio("tr -cd + sync -d / strip", TrSyncedOverStrip, "(both durable)");
  std::printf("%-44s", "throughput of the strip");
  for (const BigFileResult& r : results) {
    char cell[64];
    // Counts the bytes of the input, not those kept, in units of 1e9 bytes: 1 GiB in 0.5 s gives
    // 2.15 GB/s.
    std::snprintf(cell, sizeof cell, "%.2f GB/s",
                  static_cast<double>(setup.options().size) / r.strip.Median() / 1e9);
    std::printf(" %-28s", cell);
  }
  std::printf("\n");
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const BigFileResult& r = results[i];
    std::printf("%s: quelbix = scalar kernel: %s; tr -cd = scalar kernel: %s; quelbix = tr -cd "
                "(cmp of the two outputs): %s; rewrite left the file unchanged: %s\n",
                sets[i].name.c_str(), r.quelbix_ok ? "yes" : "NO", r.tr_ok ? "yes" : "NO",
                r.identical ? "yes" : "NO", r.rewrite_ok ? "yes" : "NO");
  }
  std::printf("\n");
}

}  // namespace

// Each side's median is taken first, so this is not the median of per-run ratios, and one slow run
// moves it little.
double StripOverDurable(const BigFileResult& r) { return r.strip.Median() / r.durable.Median(); }
double TrSyncedOverStrip(const BigFileResult& r) { return r.tr_synced.Median() / r.strip.Median(); }

std::vector<BigFileResult> MeasureBigFiles(const BenchSetup& setup) {
  std::printf("== %zu MiB file, page-cached: wall time, median (min-max) of %d runs\n",
              setup.options().size / kMiB, setup.options().runs);
  std::fflush(stdout);
  std::vector<BigFileResult> results(setup.sets().size());
  for (std::size_t i = 0; i < setup.sets().size(); ++i) {
    TimeCommands(setup, setup.sets()[i], results[i]);
    TimeCut(setup, setup.sets()[i], results[i]);
    // Goes last since it removes the work file and tr's output, which the two steps before leave
    // behind.
    CompareWithTr(setup, setup.sets()[i], results[i]);
  }
  PrintTable(setup, results);
  std::fflush(stdout);
  return results;
}

}  // namespace quelbix::bench
