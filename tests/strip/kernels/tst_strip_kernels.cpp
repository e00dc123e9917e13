// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Every kernel this CPU runs against the scalar reference, and the pass at the
// block boundaries of 4096 and of the default block size, with every kernel.
#include <gtest/gtest.h>

#if defined(__aarch64__)
#include <sys/auxv.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "settings/char_table.h"
#include "strip/kernels/block_kernels.h"
#include "strip/kernels/kernel_table.h"
#include "strip/strip_file.h"
#include "tests/support/memory_target.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::MemoryTarget;
using testing::ReadFile;
using testing::WriteFile;

// Allowed entries hold any non-zero value, not only 1.
CharTable RandomTable(std::mt19937& rng, int percent_allowed) {
  // The marks start at zero, and each entry is then drawn on its own. A draw from 0 to 99 is
  // compared with percent_allowed, so 37 allows the 37 draws 0 to 36, 0 allows no entry and 100
  // allows all 256.
  CharTable table{};
  std::uniform_int_distribution<int> percent(0, 99);
  // The lower bound is 1 because a zero mark means dropped; a zero drawn here would quietly turn
  // an allowed entry into a dropped one.
  std::uniform_int_distribution<int> value(1, 255);
  for (auto& entry : table) entry = percent(rng) < percent_allowed ? static_cast<std::uint8_t>(value(rng)) : 0;
  return table;
}

Bytes RandomBytes(std::mt19937& rng, std::size_t size) {
  Bytes bytes(size);
  // The distribution is over int and the result is narrowed, since the standard does not define
  // uniform_int_distribution for character-sized types.
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(rng));
  return bytes;
}

// Mostly printable text with newlines, tabs and a few bytes the default set
// drops (UTF-8 lead and trail bytes, controls).
Bytes TextBytes(std::mt19937& rng, std::size_t size) {
  Bytes bytes(size);
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<int> high(128, 255);
  std::uniform_int_distribution<int> control(0, 31);
  for (auto& b : bytes) {
    // One draw picks the kind of byte: 0-79 a letter, 80-91 a space, 92-94 a newline, 95-96 a byte
    // from 128 up, 97 a control, 98-99 a tab. Long runs of kept bytes with rare drops come out of
    // this, where RandomBytes spreads its values evenly.
    const int p = pick(rng);
    b = static_cast<std::uint8_t>(p < 80   ? letter(rng)
                                  : p < 92 ? ' '
                                  : p < 95 ? '\n'
                                  : p < 97 ? high(rng)
                                  : p < 98 ? control(rng)
                                           : '\t');
  }
  return bytes;
}

// Seven fixed tables come first and six random ones after them. Failure traces print the position
// in this vector, so "table 0" keeps nothing, "table 1" keeps everything and "table 7" is the
// random one with 1 percent allowed.
std::vector<CharTable> Tables(std::mt19937& rng) {
  CharTable none{};
  CharTable all{};
  all.fill(1);
  CharTable odd{};  // every other value, as 2..255 marks
  // Each odd value carries itself as its mark, so entry 3 holds 3 and entry 255 holds 255. A
  // kernel that looks at one bit of the mark, or compares it with 1, gives a wrong result here.
  for (int c = 0; c < 256; ++c) odd[c] = (c & 1) ? static_cast<std::uint8_t>(c) : 0;
  // Runs of allowed values that end at 0, at 127 and at 255, where a kernel
  // that tests a word against a range is most likely to slip.
  CharTable below_128{};
  std::fill(below_128.begin(), below_128.begin() + 128, 1);
  CharTable from_1_to_127 = below_128;
  from_1_to_127[0] = 0;
  CharTable from_100{};
  std::fill(from_100.begin() + 100, from_100.end(), 3);
  std::vector<CharTable> tables{none, all, DefaultSet(), odd, below_128, from_1_to_127, from_100};
  // These draws advance the caller's generator, so changing the list of percentages also changes
  // every input the caller draws afterwards.
  for (int percent : {1, 10, 37, 50, 90, 99}) tables.push_back(RandomTable(rng, percent));
  return tables;
}

std::vector<std::size_t> Lengths() {
  std::vector<std::size_t> lengths;
  // Every length up to 300 gives each possible tail after steps of 16, 32 or 64 bytes, including
  // inputs shorter than one step. The longer ones below sit on and beside powers of two; the last
  // is 65613.
  for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (std::size_t n : {511, 512, 513, 1023, 1024, 1025, 4095, 4096, 4097, 65536 + 77}) lengths.push_back(n);
  return lengths;
}

TEST(StripKernels, ScalarIsListedFirstAndActiveIsSupported) {
  // The order is part of the contract checked here: the scalar kernel is first, and the last entry
  // is the one a run takes when no other is asked for.
  const auto kernels = SupportedKernels();
  ASSERT_FALSE(kernels.empty());
  EXPECT_EQ(kernels.front().name, "scalar");
  EXPECT_EQ(kernels.front().strip, &StripBlockScalar);
  // Addresses are compared, not names, so the run's choice must be an entry of this same list and
  // not a copy of one. It is the last entry as long as QUELBIX_KERNEL names no other.
  EXPECT_EQ(&KernelOfRun().Required(), &kernels.back());
  for (const KernelInfo& info : kernels) EXPECT_EQ(FindKernel(info.name), &info);
  EXPECT_EQ(FindKernel("no such kernel"), nullptr);
}

TEST(StripKernels, ReportsWhichKernelsRun) {
  std::string names;
  // Each name brings its own trailing space, which is why the format string below has none before
  // its bracket.
  for (const KernelInfo& info : SupportedKernels()) names += std::string(info.name) + " ";
  RecordProperty("kernels", names);
  std::printf("kernels this CPU runs: %s(active: %s)\n", names.c_str(),
              std::string(KernelOfRun().Required().name).c_str());
#if defined(QUELBIX_HAVE_X86_KERNELS)
  // The machine the project is tested on has all of them; say so when one is
  // missing rather than pass without having run it.
  if (__builtin_cpu_supports("avx512vbmi2")) {
    EXPECT_NE(FindKernel("avx512vbmi2"), nullptr);
  }
  if (__builtin_cpu_supports("avx2")) {
    EXPECT_NE(FindKernel("avx2"), nullptr);
  }
  if (__builtin_cpu_supports("ssse3")) {
    EXPECT_NE(FindKernel("ssse3"), nullptr);
  }
#endif
#if defined(QUELBIX_HAVE_NEON_KERNELS)
  // The feature bit is read from the system here, not through the kernel table, so a table that
  // wrongly leaves neon out is noticed.
  if ((::getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0) {
    EXPECT_NE(FindKernel("neon"), nullptr);
  }
#endif
}

TEST(StripKernels, EveryBuiltKernelIsListedOnceWithItsTarget) {
  const auto built = BuiltKernels();
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(built.front().name, "scalar");
  EXPECT_EQ(built.front().target, "");
  // An empty target asks for no CPU feature, which is what lets the scalar kernel run everywhere.
  EXPECT_TRUE(CpuRunsTarget(""));
  EXPECT_FALSE(CpuRunsTarget("no-such-feature"));
  // A target with commas needs all its features. Even on a CPU with ssse3 the unknown second name
  // must make the answer false.
  EXPECT_FALSE(CpuRunsTarget("ssse3,no-such-feature"));
  // Each pair is compared once. Names have to be unique because FindKernel and QUELBIX_KERNEL pick
  // a kernel by name alone.
  for (std::size_t i = 0; i < built.size(); ++i)
    for (std::size_t j = i + 1; j < built.size(); ++j) EXPECT_NE(built[i].name, built[j].name);
  // The supported ones are the built ones whose target this CPU runs, in order.
  std::vector<std::string_view> expected;
  for (const KernelInfo& info : built)
    if (CpuRunsTarget(info.target)) expected.push_back(info.name);
  std::vector<std::string_view> supported;
  for (const KernelInfo& info : SupportedKernels()) supported.push_back(info.name);
  // Comparing whole vectors checks the order too, which matters because the last supported kernel
  // is taken as the fastest.
  EXPECT_EQ(supported, expected);
#if defined(QUELBIX_HAVE_X86_KERNELS)
  // The scalar kernel and the three vector ones: ssse3, avx2 and avx512vbmi2. Adding a kernel
  // means raising this number.
  EXPECT_EQ(built.size(), 4u);
#elif defined(QUELBIX_HAVE_NEON_KERNELS)
  EXPECT_EQ(built.size(), 2u);
#else
  EXPECT_EQ(built.size(), 1u);
#endif
}

struct ChoiceCase {
  const char* name;        // asked for
  // The count takes kernels from the front of the built list, so 2 on x86 stands for a CPU that
  // runs scalar and ssse3 only.
  std::size_t supported;   // how many of the built kernels "this CPU" runs
  const char* chosen;      // null: refused
  const char* error_part;  // in the refusal
};

TEST(StripKernels, ChooseKernelTakesANameOrTheFastest) {
  const auto built = BuiltKernels();
  // The cases below keep pointers from c_str(), so this string has to live, unchanged, as long as
  // they do.
  const std::string fastest(built.back().name);
  // Names must match exactly: "Scalar" and "scalar " are refused, with no folding of case or
  // trimming of spaces. An unknown name and a built one this CPU cannot run get different
  // messages, and an empty name means the last of the kernels offered.
  const std::vector<ChoiceCase> cases = {
    {"", built.size(), fastest.c_str(), ""},
    {"", 1, "scalar", ""},
    {"scalar", built.size(), "scalar", ""},
    {fastest.c_str(), built.size(), fastest.c_str(), ""},
    {"mmx", built.size(), nullptr, "QUELBIX_KERNEL=mmx: no such strip kernel (there are: scalar"},
    {"Scalar", built.size(), nullptr, "no such strip kernel"},
    {"scalar ", built.size(), nullptr, "no such strip kernel"},
#if defined(QUELBIX_HAVE_X86_KERNELS)
    {"avx2", 2, nullptr, "QUELBIX_KERNEL=avx2: this CPU cannot run that strip kernel (it runs: scalar ssse3)"},
    {"ssse3", 2, "ssse3", ""},
#endif
#if defined(QUELBIX_HAVE_NEON_KERNELS)
    {"neon", 1, nullptr, "QUELBIX_KERNEL=neon: this CPU cannot run that strip kernel (it runs: scalar)"},
    {"neon", 2, "neon", ""},
#endif
  };
  for (const ChoiceCase& c : cases) {
    // Handing over a shortened list stands in for a weaker CPU. With 2 kernels on x86, avx2 is
    // still known as built, so the refusal says the CPU cannot run it instead of that it does not
    // exist.
    const KernelChoice choice = ChooseKernel(c.name, built.first(c.supported));
    if (c.chosen) {
      // This one is an ASSERT because the next line reads through the pointer.
      ASSERT_NE(choice.kernel, nullptr) << c.name << ": " << choice.error;
      EXPECT_EQ(choice.kernel->name, c.chosen) << c.name;
      EXPECT_EQ(choice.error, "") << c.name;
    } else {
      EXPECT_EQ(choice.kernel, nullptr) << c.name;
      // Only a part is looked for, since the list of kernels that ends the message differs between
      // platforms.
      EXPECT_NE(choice.error.find(c.error_part), std::string::npos) << c.name << ": " << choice.error;
    }
  }
  // With no kernels to choose from there is no last one to fall back on, and the result must be a
  // null kernel.
  EXPECT_EQ(ChooseKernel("", {}).kernel, nullptr);
}

// Unset in the environment of these tests, QUELBIX_KERNEL leaves the fastest.
TEST(StripKernels, TheRunsKernelIsTheEnvironmentsChoice) {
  const KernelChoice& choice = KernelOfRun();
  ASSERT_NE(choice.kernel, nullptr) << choice.error;
  const char* forced = std::getenv("QUELBIX_KERNEL");
  // An empty variable counts as unset. A forced name must be the very kernel chosen: a silent fall
  // back to another one would fail here.
  EXPECT_EQ(choice.kernel->name, forced && *forced ? std::string_view(forced) : SupportedKernels().back().name);
}

TEST(StripKernels, RequiringAFailedChoiceThrowsItsError) {
  const KernelChoice choice = ChooseKernel("no such kernel", SupportedKernels());
  try {
    choice.Required();
    // FAIL returns from the test and does not throw, so the handler below cannot swallow it. It is
    // reached only when Required() returns normally.
    FAIL() << "no exception";
  } catch (const KernelChoiceError& error) {
    EXPECT_EQ(error.what(), choice.error);
  }
}

// QUELBIX_REQUIRE_KERNELS="ssse3 avx2 ..." (spaces or commas): on a machine
// that must have them, fail unless the CPU runs each one, so the vector paths
// above were tested for real. Unset, only the scalar kernel is required.
TEST(StripKernels, RequiredKernelsRunOnThisCpu) {
  const char* required = std::getenv("QUELBIX_REQUIRE_KERNELS");
  // Unset and empty are treated alike, and the scalar kernel takes the place of the list.
  std::string list = required && *required ? required : "scalar";
  std::replace(list.begin(), list.end(), ',', ' ');
  // Extraction skips any run of spaces, so "ssse3, avx2", which has become "ssse3  avx2", still
  // gives two names.
  std::istringstream names(list);
  int count = 0;
  for (std::string name; names >> name; ++count) {
    const bool built = std::any_of(BuiltKernels().begin(), BuiltKernels().end(),
                                   [&](const KernelInfo& info) { return info.name == name; });
    // Two separate checks tell the reader of a failure whether the build left the kernel out or
    // the CPU cannot run it.
    EXPECT_TRUE(built) << "QUELBIX_REQUIRE_KERNELS names " << name << ", which is not built in";
    EXPECT_NE(FindKernel(name), nullptr) << "required kernel " << name << " does not run on this CPU";
  }
  // A value made of separators alone, such as ",", becomes a blank list and the loop never runs.
  // Without this check the test would pass having required nothing.
  EXPECT_GT(count, 0) << "QUELBIX_REQUIRE_KERNELS names nothing";
  RecordProperty("required_kernels", list);
}

// Separate buffers: same kept bytes and count as the scalar kernel, the input
// untouched, nothing stored at or past out + n.
void CheckSeparate(const KernelInfo& info, const Bytes& content, const CharTable& table, std::size_t misalign) {
  const Bytes expected = testing::Filtered(content, table);
  constexpr std::size_t kGuard = 128;
  constexpr std::uint8_t kGuardByte = 0xA5;
  // The 64 spare bytes make room for the shift by misalign, which must be below 64, and the guard
  // follows. The input is surrounded by 0x5A and the output by 0xA5, so stray bytes from one
  // buffer show up in the other.
  Bytes in_storage(content.size() + 64 + kGuard, 0x5A);
  std::copy(content.begin(), content.end(), in_storage.begin() + misalign);
  Bytes out_storage(content.size() + 64 + kGuard, kGuardByte);
  std::uint8_t* in = in_storage.data() + misalign;
  // The two offsets add up to 63, so they always differ: misalign 0 puts out at 63, and 10 puts it
  // at 53. Loads and stores therefore do not share one alignment by accident.
  std::uint8_t* out = out_storage.data() + (63 - misalign % 64);
  const std::size_t kept = info.strip(in, content.size(), out, table);
  ASSERT_EQ(kept, expected.size()) << info.name << " n=" << content.size();
  ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out)) << info.name << " n=" << content.size();
  ASSERT_TRUE(std::equal(content.begin(), content.end(), in)) << info.name << " changed its input";
  // The check starts at n, not at kept. A vector kernel may store a full register and advance by
  // fewer bytes, so whatever lies between kept and n is its own to overwrite.
  for (std::size_t j = content.size(); j < content.size() + kGuard; ++j)
    ASSERT_EQ(out[j], kGuardByte) << info.name << " wrote past out + n at " << j;
  for (std::uint8_t* p = out_storage.data(); p < out; ++p)
    ASSERT_EQ(*p, kGuardByte) << info.name << " wrote before out";
}

// In place: the kept bytes at the front, and nothing written past in + n.
void CheckInPlace(const KernelInfo& info, const Bytes& content, const CharTable& table, std::size_t misalign) {
  const Bytes expected = testing::Filtered(content, table);
  constexpr std::size_t kGuard = 128;
  Bytes storage(content.size() + 64 + kGuard, 0xA5);
  std::copy(content.begin(), content.end(), storage.begin() + misalign);
  // The same pointer serves as input and output. A kernel must have loaded a piece before it
  // stores over it, and may not store beyond what it has read, or it would destroy input still to
  // come.
  std::uint8_t* block = storage.data() + misalign;
  const std::size_t kept = info.strip(block, content.size(), block, table);
  ASSERT_EQ(kept, expected.size()) << info.name << " n=" << content.size();
  ASSERT_TRUE(std::equal(expected.begin(), expected.end(), block)) << info.name << " n=" << content.size();
  for (std::size_t j = content.size(); j < content.size() + kGuard; ++j)
    ASSERT_EQ(block[j], 0xA5) << info.name << " wrote past in + n";
}

TEST(StripKernels, EveryKernelMatchesScalarOnRandomTablesAndInputs) {
  // The seed is fixed, so every run on the same set of kernels sees the same inputs and a failure
  // can be repeated.
  std::mt19937 rng(20240603);
  const std::vector<CharTable> tables = Tables(rng);
  const std::vector<std::size_t> lengths = Lengths();
  for (const KernelInfo& info : SupportedKernels()) {
    SCOPED_TRACE(std::string(info.name));
    for (std::size_t t = 0; t < tables.size(); ++t) {
      SCOPED_TRACE("table " + std::to_string(t));
      for (std::size_t n : lengths) {
        // 7 has no factor in common with 64, so successive lengths walk through all 64 offsets.
        // For n = 10 and table 3 the offset is 73 % 64 = 9.
        const std::size_t misalign = (n * 7 + t) % 64;
        // The generator runs on from one kernel to the next, so the kernels share the tables but
        // not the input bytes.
        const Bytes random = RandomBytes(rng, n);
        const Bytes text = TextBytes(rng, n);
        // An ASSERT inside a helper only leaves the helper. The wrapper stops the test at the
        // first failure, which keeps one broken kernel from reporting thousands of times.
        ASSERT_NO_FATAL_FAILURE(CheckSeparate(info, random, tables[t], misalign));
        ASSERT_NO_FATAL_FAILURE(CheckInPlace(info, random, tables[t], misalign));
        ASSERT_NO_FATAL_FAILURE(CheckSeparate(info, text, tables[t], (misalign + 1) % 64));
        ASSERT_NO_FATAL_FAILURE(CheckInPlace(info, text, tables[t], (misalign + 3) % 64));
      }
    }
  }
}

TEST(StripKernels, EveryKernelMatchesScalarOnManyRandomTables) {
  std::mt19937 rng(77);
  // The upper bound 100 is included, so a round may also allow the whole table.
  std::uniform_int_distribution<int> percent(0, 100);
  std::uniform_int_distribution<std::size_t> length(0, 700);
  for (int round = 0; round < 400; ++round) {
    const CharTable table = RandomTable(rng, percent(rng));
    const std::size_t n = length(rng);
    // The content is drawn outside the kernel loop, so here all kernels get identical bytes and a
    // failure of just one of them points at that kernel.
    const Bytes content = round % 2 ? RandomBytes(rng, n) : TextBytes(rng, n);
    for (const KernelInfo& info : SupportedKernels()) {
      SCOPED_TRACE(std::string(info.name) + " round " + std::to_string(round));
      ASSERT_NO_FATAL_FAILURE(CheckSeparate(info, content, table, round % 64));
      ASSERT_NO_FATAL_FAILURE(CheckInPlace(info, content, table, (round * 5) % 64));
    }
  }
}

// Every single byte value, alone and at every position of a vector.
TEST(StripKernels, EveryByteValueAtEveryLane) {
  for (const KernelInfo& info : SupportedKernels()) {
    for (int allowed = 0; allowed < 256; ++allowed) {
      CharTable only{};
      // The mark runs from 249 to 255 and is never zero; for the value 10 it is 252. These marks
      // have their top bit set.
      only[static_cast<std::size_t>(allowed)] = static_cast<std::uint8_t>(255 - allowed % 7);
      CharTable all_but{};
      // Here the marks lie between 2 and 201, so some have the top bit set and some do not, and
      // none is the plain 1.
      all_but.fill(static_cast<std::uint8_t>(2 + allowed % 200));
      all_but[static_cast<std::size_t>(allowed)] = 0;
      // 131 is two steps of 64 and a tail of 3, so whole vectors and the leftover path both run.
      Bytes content(131);
      // 37 is odd, so the 131 bytes all differ, and at any one position the byte takes all 256
      // values as allowed goes through its range. For allowed = 5 the content starts 5, 42, 79.
      for (std::size_t j = 0; j < content.size(); ++j)
        content[j] = static_cast<std::uint8_t>((j * 37 + static_cast<std::size_t>(allowed)) % 256);
      SCOPED_TRACE(std::string(info.name) + " value " + std::to_string(allowed));
      ASSERT_NO_FATAL_FAILURE(CheckInPlace(info, content, only, 0));
      ASSERT_NO_FATAL_FAILURE(CheckInPlace(info, content, all_but, 1));
      ASSERT_NO_FATAL_FAILURE(CheckSeparate(info, content, only, 2));
      ASSERT_NO_FATAL_FAILURE(CheckSeparate(info, content, all_but, 3));
    }
  }
}

// --- The pass at block boundaries -------------------------------------------

struct BoundaryCase {
  std::string name;
  Bytes content;
};

// Sizes block - 1, block, block + 1 and 2 * block + 1; the last with a block
// that keeps nothing between two that keep bytes, and one with a first block
// kept whole (written over itself) before the first drop.
std::vector<BoundaryCase> BoundaryCases(std::size_t block) {
  // Seeding with the block size makes each call for one size return the same cases, so the tests
  // in memory and on files work on equal contents.
  std::mt19937 rng(static_cast<std::uint32_t>(block));
  std::vector<BoundaryCase> cases;
  for (std::size_t size : {block - 1, block, block + 1, 2 * block + 1})
    cases.push_back({"text " + std::to_string(size), TextBytes(rng, size)});

  Bytes gap = TextBytes(rng, 2 * block + 1);
  // Every byte of the second block is 0x80 or above, which the default set drops. With a block of
  // 4096 that is offsets 4096 to 8191, and the pass has to go on to the third block after one that
  // gave it nothing to write.
  for (std::size_t j = block; j < 2 * block; ++j) gap[j] = static_cast<std::uint8_t>(0x80 + j % 128);
  gap[2 * block] = 'z';  // the last byte, alone in the third block, is kept
  cases.push_back({"kept nothing in the middle block", gap});

  Bytes whole_first(2 * block + 1);
  for (std::size_t j = 0; j < whole_first.size(); ++j) whole_first[j] = static_cast<std::uint8_t>('a' + j % 26);
  // The first drop comes only in the second block, so from there on the kept bytes move down by
  // one. The last byte, alone in the third block, is dropped too: with a block of 4096, 8193 bytes
  // become 8191.
  whole_first[block + 5] = 0x01;
  whole_first[2 * block] = 0xff;
  cases.push_back({"first block kept whole", whole_first});

  Bytes last_dropped = TextBytes(rng, block + 1);
  last_dropped[block] = 0x7f;
  cases.push_back({"block + 1, last byte dropped", last_dropped});
  // The first block keeps nothing, so the single kept byte has to travel from offset block to
  // offset 0.
  Bytes last_kept(block + 1, 0x00);
  last_kept[block] = 'k';
  cases.push_back({"block + 1, only the last byte kept", last_kept});
  return cases;
}

std::vector<std::size_t> BlockSizes() { return {4096, kDefaultBlockSize}; }

TEST(StripPassBlocks, DefaultBlockSizeStaysSmall) {
  // Memory is fixed and small; the buffer is the strip's one allocation.
  EXPECT_GE(kDefaultBlockSize, 4096u);
  // 4u << 20 is 4 MiB.
  EXPECT_LE(kDefaultBlockSize, 4u << 20);
}

TEST(StripPassBlocks, BoundariesWithEveryKernel) {
  const CharTable table = DefaultSet();
  for (std::size_t block : BlockSizes()) {
    for (const BoundaryCase& c : BoundaryCases(block)) {
      for (const KernelInfo& info : SupportedKernels()) {
        SCOPED_TRACE("block " + std::to_string(block) + ", " + c.name + ", " + std::string(info.name));
        // The pass changes its target, so each kernel needs a fresh one, and the expected bytes
        // are worked out from c.content.
        MemoryTarget target(c.content);
        StripOptions options(info);
        options.block_size = block;
        const PassReport report = StripPass(target, table, options);
        const Bytes expected = testing::Filtered(c.content, table);
        ASSERT_EQ(report.status, PassStatus::kDone);
        // All of the content was read, while the stripped end and the final length both equal the
        // kept count, so no old tail is left behind the result.
        EXPECT_EQ(report.layout.next_to_read, c.content.size());
        EXPECT_EQ(report.layout.stripped_end, expected.size());
        EXPECT_EQ(report.layout.length, expected.size());
        ASSERT_EQ(target.content(), expected);
      }
    }
  }
}

TEST(StripFileBlocks, BoundariesOnRealFilesWithEveryKernel) {
  const CharTable table = DefaultSet();
  const testing::TempDir dir;
  const std::string path = dir / "file";
  for (std::size_t block : BlockSizes()) {
    for (const BoundaryCase& c : BoundaryCases(block)) {
      for (const KernelInfo& info : SupportedKernels()) {
        SCOPED_TRACE("block " + std::to_string(block) + ", " + c.name + ", " + std::string(info.name));
        // The previous kernel stripped this file in place, so the content is written again before
        // each run.
        WriteFile(path, c.content);
        StripOptions options(info);
        options.block_size = block;
        const StripOutcome outcome = StripFile(path.c_str(), table, options);
        ASSERT_EQ(outcome.status, StripStatus::kStripped) << outcome.message;
        ASSERT_EQ(ReadFile(path), testing::Filtered(c.content, table));
      }
    }
  }
}

TEST(StripFileBlocks, DispatchedKernelAndDefaultBlockOnSmallAndEmptyFiles) {
  std::mt19937 rng(5);
  const CharTable table = DefaultSet();
  const testing::TempDir dir;
  const std::string path = dir / "file";
  // The sizes lie around one 64-byte step and just over 4096. An empty file must also report
  // kStripped and stay empty.
  for (std::size_t size : {0, 1, 63, 64, 65, 100, 4097}) {
    SCOPED_TRACE(size);
    const Bytes content = TextBytes(rng, static_cast<std::size_t>(size));
    WriteFile(path, content);
    const StripOutcome outcome = StripFile(path.c_str(), table, StripOptions(KernelOfRun().Required()));
    ASSERT_EQ(outcome.status, StripStatus::kStripped) << outcome.message;
    ASSERT_EQ(ReadFile(path), testing::Filtered(content, table));
  }
}

}  // namespace
}  // namespace quelbix
