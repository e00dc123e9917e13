// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The UTF-8 kernels: the scalar one against fixed cases and against a decoder
// written here from code point ranges, and every kernel this CPU runs against
// the scalar one, whole and cut into blocks.
#include <gtest/gtest.h>

#if defined(__aarch64__)
#include <sys/auxv.h>
#endif

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "settings/char_table.h"
#include "strip/kernels/kernel_table.h"
#include "strip/kernels/utf8_kernels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_like.h"

namespace quelbix {
namespace {

using namespace std::literals;
using testing::Bytes;

// Copying by iterators takes the view's full length, so a NUL byte inside the text is carried
// along.
Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// --- The decoder of this test --------------------------------------------
// It decides by code points: a start is valid when some way to finish it
// gives a code point of its length's range that is not a surrogate.

struct Decoded {
  Bytes kept;
  std::uint64_t ill_formed = 0;
  // This offset means something only when the count above it is not zero; until then it stays at
  // kNoOffset. Offsets are in bytes, while the counts are of units, and an ill-formed unit may be
  // up to three bytes long.
  std::uint64_t first_ill_formed = kNoOffset;
  std::uint64_t not_allowed = 0;
  std::uint64_t first_not_allowed = kNoOffset;
};

// Only the leading bits are looked at. Continuation bytes and F8 to FF give 0, but C0, C1 and F5
// to F7 still get a length here and are turned down by CanBeFinished.
int LengthOfLead(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// p[0, k) is the start of a sequence of length bytes; p[1, k) are 10xxxxxx.
bool CanBeFinished(const std::uint8_t* p, int k, int length) {
  // The mask keeps the payload bits of the lead: 0x1F for a length of 2, 0x0F for 3 and 0x07 for
  // 4.
  std::uint32_t bits = p[0] & (0x7Fu >> length);
  for (int j = 1; j < k; ++j) bits = bits << 6 | (p[j] & 0x3Fu);
  // The bytes still to come are tried as all zeros and as all ones, which gives the lowest and
  // highest code point the start can reach. For E0 9F the bits are 0x1F with 6 missing, so the
  // range is 0x7C0 to 0x7FF. That is below 0x800, and the start is refused as overlong.
  const int missing_bits = 6 * (length - k);
  const std::uint32_t lowest = bits << missing_bits;
  const std::uint32_t highest = lowest | ((1u << missing_bits) - 1);
  // Both arrays are indexed by the length in bytes. Starting each range where the shorter length
  // ends is what rules out overlong forms, and the last entry of kLast rules out F5 to F7.
  constexpr std::uint32_t kFirst[] = {0, 0, 0x80, 0x800, 0x10000};
  constexpr std::uint32_t kLast[] = {0, 0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
  const std::uint32_t low = std::max(lowest, kFirst[length]);
  const std::uint32_t high = std::min(highest, kLast[length]);
  // A start is refused only if all it can reach is surrogates. ED alone reaches 0xD000 to 0xDFFF
  // and passes, while ED A0 reaches 0xD800 to 0xD83F and does not.
  return low <= high && !(low >= 0xD800 && high <= 0xDFFF);
}

void Note(std::uint64_t& count, std::uint64_t& first, std::size_t at) {
  // The old count is tested, so the offset is stored for the first unit alone and later ones leave
  // it as it is.
  if (count++ == 0) first = at;
}

// The whole input, as if at its end.
Decoded Decode(const Bytes& in, const CharTable& table) {
  Decoded d;
  for (std::size_t at = 0; at < in.size();) {
    const std::uint8_t* p = in.data() + at;
    const int length = LengthOfLead(p[0]);
    if (length == 1) {
      // The table is asked about ASCII bytes only; longer characters are judged by their code
      // point further down.
      if (table[p[0]])
        d.kept.push_back(p[0]);
      else
        Note(d.not_allowed, d.first_not_allowed, at);
      ++at;
      continue;
    }
    // A byte that can start nothing is one ill-formed unit by itself. Its followers are then
    // looked at afresh as stray bytes, which is why C0 AF counts as two.
    if (length == 0 || !CanBeFinished(p, 1, length)) {
      Note(d.ill_formed, d.first_ill_formed, at);
      ++at;
      continue;
    }
    // k grows to the longest start that could still become a character, and is at least 1 because
    // the lead has just passed. In E2 82 41 it stops at 2: one ill-formed unit of two bytes, and
    // the 41 is then read as an ordinary letter.
    int k = 1;
    while (k < length && at + k < in.size() && (p[k] & 0xC0) == 0x80 && CanBeFinished(p, k + 1, length)) ++k;
    // A start that stopped early is ill-formed, whether another byte or the end of the input cut
    // it short. Of the complete characters only the C1 controls, U+0080 to U+009F, are dropped as
    // not allowed: C2 85 gives 2 << 6 | 5 = 0x85, while C2 A0 gives 0xA0 and is kept.
    if (k < length) {
      Note(d.ill_formed, d.first_ill_formed, at);
    } else if (length == 2 && ((p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu)) <= 0x9F) {
      Note(d.not_allowed, d.first_not_allowed, at);
    } else {
      d.kept.insert(d.kept.end(), p, p + length);
    }
    at += static_cast<std::size_t>(k);
  }
  return d;
}

// --- Fixed cases -----------------------------------------------------------

CharTable AllowAll() {
  CharTable table;
  table.fill(1);
  return table;
}

struct FixedCase {
  const char* name;
  std::string_view in;
  std::string_view kept;
  // The four numbers are two pairs of count and first offset. A count of zero goes with kNone.
  std::uint64_t ill_formed;
  std::uint64_t first_ill_formed;
  std::uint64_t not_allowed;
  std::uint64_t first_not_allowed;
  bool allow_all = false;  // else the default set
};

constexpr std::uint64_t kNone = kNoOffset;

const std::vector<FixedCase>& FixedCases() {
  // Some literals are split because a hex escape takes in every hex digit that follows: "\x01C"
  // would be a single escape and not a control followed by the letter C. The case with a NUL byte
  // uses sv, since a plain literal would end at the NUL when made into a view.
  static const std::vector<FixedCase> cases = {
      {"ascii, the table drops a control",
       "AB\x01"
       "C",
       "ABC", 0, kNone, 1, 2},
      {"a NUL byte is ASCII", "a\0b"sv, "ab", 0, kNone, 1, 1},
      {"characters of 2, 3 and 4 bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", 0, kNone, 0, kNone},
      {"the edges of ED and E0", "\xED\x9F\xBF\xEE\x80\x80\xE0\xA0\x80", "\xED\x9F\xBF\xEE\x80\x80\xE0\xA0\x80", 0,
       kNone, 0, kNone},
      {"a byte order mark is kept", "\xEF\xBB\xBFhi", "\xEF\xBB\xBFhi", 0, kNone, 0, kNone},
      {"overlong C0 AF", "\xC0\xAF", "", 2, 0, 0, kNone},
      {"overlong C1 BF", "x\xC1\xBF", "x", 2, 1, 0, kNone},
      {"overlong E0 80 AF", "\xE0\x80\xAF", "", 3, 0, 0, kNone},
      {"overlong F0 80 80 AF", "\xF0\x80\x80\xAF", "", 4, 0, 0, kNone},
      {"a surrogate", "\xED\xA0\x80", "", 3, 0, 0, kNone},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "", 4, 0, 0, kNone},
      {"F5 to FF start nothing", "\xF5\x80\xF8\xFE\xFF", "", 5, 0, 0, kNone},
      {"stray continuation bytes",
       "a\x80\xBF"
       "b",
       "ab", 2, 1, 0, kNone},
      {"cut short by a byte out of range",
       "\xE2\x82"
       "A",
       "A", 1, 0, 0, kNone},
      {"cut short by another lead", "\xE2\x82\xE2\x82\xAC", "\xE2\x82\xAC", 1, 0, 0, kNone},
      {"a 4-byte start cut short",
       "z\xF0\x9F\x98"
       "z",
       "zz", 1, 1, 0, kNone},
      {"F0 80 is two units", "\xF0\x80", "", 2, 0, 0, kNone},
      {"cut short by the end", "x\xF0\x9F\x98", "x", 1, 1, 0, kNone},
      {"a lone lead at the end", "x\xC3", "x", 1, 1, 0, kNone},
      {"C1 controls are dropped, U+00A0 kept",
       "\xC2\x80"
       "a\xC2\x9F\xC2\xA0",
       "a\xC2\xA0", 0, kNone, 2, 0},
      {"the table's upper half means nothing", "\x80\x01\xC3\xA9\xC3", "\x01\xC3\xA9", 2, 0, 0, kNone, true},
  };
  return cases;
}

TEST(Utf8Kernels, ScalarAndTheDecoderOfThisTestOnFixedCases) {
  for (const FixedCase& c : FixedCases()) {
    SCOPED_TRACE(c.name);
    const CharTable table = c.allow_all ? AllowAll() : DefaultSet();
    const Bytes in = BytesOf(c.in);
    // The decoder is held to the same fixed answers as the kernel, so that it can serve as the
    // reference for the random inputs, where no answers are written down.
    const Decoded decoded = Decode(in, table);
    EXPECT_EQ(decoded.kept, BytesOf(c.kept));
    EXPECT_EQ(decoded.ill_formed, c.ill_formed);
    EXPECT_EQ(decoded.first_ill_formed, c.first_ill_formed);
    EXPECT_EQ(decoded.not_allowed, c.not_allowed);
    EXPECT_EQ(decoded.first_not_allowed, c.first_not_allowed);

    // Stripping never makes the text longer, so a buffer of the input's size is enough. It is cut
    // to the kept length before the comparison.
    Bytes out(in.size());
    // The final true says that no more bytes follow, so a start cut short at the end is consumed
    // as ill-formed and not held back.
    const Utf8Stripped stripped = StripUtf8Scalar(in.data(), in.size(), out.data(), table, true);
    EXPECT_EQ(stripped.consumed, in.size());
    out.resize(stripped.kept);
    EXPECT_EQ(out, BytesOf(c.kept));
    const Utf8Counted counted = CountUtf8Scalar(in.data(), in.size(), table, true);
    EXPECT_EQ(counted.consumed, in.size());
    EXPECT_EQ(counted.ill_formed, c.ill_formed);
    EXPECT_EQ(counted.first_ill_formed, c.first_ill_formed);
    EXPECT_EQ(counted.not_allowed, c.not_allowed);
    EXPECT_EQ(counted.first_not_allowed, c.first_not_allowed);
  }
}

// The kernels worth running: each distinct UTF-8 strip and count once.
std::vector<KernelInfo> DistinctKernels() {
  // Entries of the kernel table may share their UTF-8 functions. The first entry with a given pair
  // stands for the others, so a failure trace may carry the name of a lower kernel than the one a
  // run would pick.
  std::vector<KernelInfo> kernels;
  for (const KernelInfo& info : SupportedKernels())
    if (std::none_of(kernels.begin(), kernels.end(), [&](const KernelInfo& k) {
          return k.utf8_strip == info.utf8_strip && k.utf8_count == info.utf8_count;
        }))
      kernels.push_back(info);
  return kernels;
}

TEST(Utf8Kernels, EveryBuiltKernelHasAUtf8Mode) {
  const auto built = BuiltKernels();
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(built.front().utf8_strip, &StripUtf8Scalar);
  EXPECT_EQ(built.front().utf8_count, &CountUtf8Scalar);
  // All built kernels are checked, including those this CPU cannot run: only the pointers are
  // looked at and nothing is called.
  for (const KernelInfo& info : built) {
    EXPECT_NE(info.utf8_strip, nullptr) << info.name;
    EXPECT_NE(info.utf8_count, nullptr) << info.name;
  }
#if defined(QUELBIX_HAVE_X86_KERNELS)
  if (__builtin_cpu_supports("avx2")) {
    // This also holds where avx512vbmi2 is supported, so that kernel must not bring a different
    // UTF-8 strip without a change here.
    EXPECT_EQ(DistinctKernels().back().utf8_strip, &StripUtf8Avx2);
  }
  if (__builtin_cpu_supports("ssse3")) {
    // The ASSERT guards the next line, which reads through the result.
    ASSERT_NE(FindKernel("ssse3"), nullptr);
    EXPECT_EQ(FindKernel("ssse3")->utf8_strip, &StripUtf8Ssse3);
  }
#endif
#if defined(QUELBIX_HAVE_NEON_KERNELS)
  if ((::getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0) {
    ASSERT_NE(FindKernel("neon"), nullptr);
    EXPECT_EQ(FindKernel("neon")->utf8_strip, &StripUtf8Neon);
  }
#endif
}

struct HoldCase {
  std::string_view in;
  std::size_t consumed;  // unless at the end
};

// A valid start the block cuts short is held back; an invalid one is not.
const std::vector<HoldCase>& HoldCases() {
  // In "ab" E2 82 the last two bytes could still become a character, so 2 bytes are consumed. In
  // "ab" E0 9F no third byte could help, so all 4 are. In E2 82 E2 82 the first start is already
  // broken by the second lead, and only the second start is held back.
  static const std::vector<HoldCase> cases = {
      {"", 0},
      {"a", 1},
      {"ab\xC3", 2},
      {"ab\xC2", 2},
      {"ab\xE2\x82", 2},
      {"ab\xE2", 2},
      {"ab\xF0\x9F", 2},
      {"ab\xF0\x9F\x98", 2},
      {"\xF0\x9F\x98", 0},
      {"ab\xC3\xA9", 4},
      {"ab\xE2\x82\xAC", 5},
      {"ab\xF0\x9F\x98\x80", 6},
      {"ab\xC2\x85", 4},
      {"ab\xF0\x80", 4},
      {"ab\xED\xA0", 4},
      {"ab\xE0\x9F", 4},
      {"ab\xF4\x90", 4},
      {"ab\xF5", 3},
      {"ab\xC0", 3},
      {"ab\x80\x80\x80", 5},
      {"\xC3\xA9\x80", 3},
      {"\xE2\x82\xE2\x82", 2},
  };
  return cases;
}

// A kernel's strip of in, checked against the decoder on in[0, consumed),
// into a separate buffer or in place; nothing is stored before out or at or
// past out + consumed, and a separate input is left as it was.
void CheckStrip(const KernelInfo& info, const Bytes& in, const CharTable& table, bool at_end, std::size_t consumed,
                bool in_place, std::size_t misalign) {
  constexpr std::uint8_t kGuard = 0xA5;
  constexpr std::size_t kMargin = 64;
  // The margin has to hold the shift by misalign, at most 63, and still leave 64 bytes behind the
  // input for the check at the end.
  Bytes in_storage(in.size() + 2 * kMargin, 0x5A);
  std::copy(in.begin(), in.end(), in_storage.begin() + static_cast<std::ptrdiff_t>(misalign));
  Bytes out_storage(in.size() + 2 * kMargin, kGuard);
  std::uint8_t* from = in_storage.data() + misalign;
  // Separate buffers get offsets that add up to 63, so input and output are never shifted alike.
  // In place, out is the input pointer itself.
  std::uint8_t* out = in_place ? from : out_storage.data() + (kMargin - 1 - misalign % kMargin);
  const Utf8Stripped stripped = info.utf8_strip(from, in.size(), out, table, at_end);
  ASSERT_EQ(stripped.consumed, consumed) << info.name << " n=" << in.size();
  // The decoder treats the end of what it is given as the end of the text. It gets only the
  // consumed bytes, because a start that was held back would otherwise be taken for an ill-formed
  // one.
  const Bytes expected = Decode(Bytes(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(consumed)), table).kept;
  ASSERT_EQ(Bytes(out, out + stripped.kept), expected) << info.name << " n=" << in.size();
  if (in_place) {
    // The caller carries the held bytes over to its next block, so a strip in place must not
    // overwrite them with a wide store.
    ASSERT_TRUE(std::equal(in.begin() + static_cast<std::ptrdiff_t>(consumed), in.end(), from + consumed))
        << info.name << " stored over the bytes it held back";
    ASSERT_TRUE(std::all_of(from + in.size(), from + in.size() + kMargin, [](std::uint8_t b) { return b == 0x5A; }))
        << info.name << " stored past in + n";
  } else {
    ASSERT_TRUE(std::equal(in.begin(), in.end(), from)) << info.name << " changed its input";
    // The check begins at consumed and not at kept, so a kernel may leave scratch bytes between
    // the two.
    ASSERT_TRUE(std::all_of(out + consumed, out_storage.data() + out_storage.size(),
                            [](std::uint8_t b) { return b == kGuard; }))
        << info.name << " stored at or past out + consumed";
    ASSERT_TRUE(std::all_of(out_storage.data(), out, [](std::uint8_t b) { return b == kGuard; }))
        << info.name << " stored before out";
  }
}

void ExpectSameCount(const Utf8Counted& got, const Utf8Counted& expected, std::string_view what) {
  // EXPECT is used throughout, so one failure shows all the fields that differ and not just the
  // first.
  EXPECT_EQ(got.consumed, expected.consumed) << what;
  EXPECT_EQ(got.ill_formed, expected.ill_formed) << what;
  EXPECT_EQ(got.first_ill_formed, expected.first_ill_formed) << what;
  EXPECT_EQ(got.not_allowed, expected.not_allowed) << what;
  EXPECT_EQ(got.first_not_allowed, expected.first_not_allowed) << what;
}

Utf8Counted CountOfDecoded(const Decoded& d, std::size_t consumed) {
  // The values are given by position, so their order has to follow the fields of Utf8Counted.
  return {consumed, d.ill_formed, d.first_ill_formed, d.not_allowed, d.first_not_allowed};
}

TEST(Utf8Kernels, EveryKernelHoldsBackAValidStartCutShort) {
  const CharTable table = DefaultSet();
  for (const KernelInfo& info : DistinctKernels()) {
    // Behind enough ASCII for the vector steps to reach the cut.
    for (std::size_t lead_in : {0, 29, 61, 64, 100, 300}) {
      for (const HoldCase& c : HoldCases()) {
        SCOPED_TRACE(std::string(info.name) + " " + std::to_string(lead_in) + " + \"" + std::string(c.in) + "\"");
        // Round brackets matter here: they ask for lead_in copies of 'x', where braces would make
        // a list of two bytes.
        Bytes in(lead_in, 'x');
        in.insert(in.end(), c.in.begin(), c.in.end());
        const std::size_t consumed = lead_in + c.consumed;
        for (bool in_place : {false, true}) {
          // Each input is run both ways. With more to come the kernel stops before the unfinished
          // start, and at the end it must consume everything. The two runs also use different
          // shifts.
          ASSERT_NO_FATAL_FAILURE(CheckStrip(info, in, table, false, consumed, in_place, lead_in % 7));
          ASSERT_NO_FATAL_FAILURE(CheckStrip(info, in, table, true, in.size(), in_place, lead_in % 5));
        }
        // Only the consumed part is decoded for the first comparison. For "ab" E2 82 the count
        // with more to come reports no ill-formed unit, and the count at the end reports one, at
        // offset 2 after the lead-in.
        const Bytes head(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(consumed));
        ExpectSameCount(info.utf8_count(in.data(), in.size(), table, false),
                        CountOfDecoded(Decode(head, table), consumed), "count, not at the end");
        ExpectSameCount(info.utf8_count(in.data(), in.size(), table, true),
                        CountOfDecoded(Decode(in, table), in.size()), "count at the end");
      }
    }
  }
}

// --- Random inputs ---------------------------------------------------------

void Append(Bytes& bytes, std::uint32_t cp) {
  // There is no check for surrogates or for values above U+10FFFF; the caller must pass a valid
  // code point for the output to be well-formed.
  if (cp < 0x80) {
    bytes.push_back(static_cast<std::uint8_t>(cp));
  } else if (cp < 0x800) {
    bytes.push_back(static_cast<std::uint8_t>(0xC0 | cp >> 6));
    bytes.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // The top 4 bits go into the lead and 6 into each following byte. U+20AC gives E0 | 2, 80 | 2
    // and 80 | 2C, which is E2 82 AC.
    bytes.push_back(static_cast<std::uint8_t>(0xE0 | cp >> 12));
    bytes.push_back(static_cast<std::uint8_t>(0x80 | (cp >> 6 & 0x3F)));
    bytes.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
  } else {
    bytes.push_back(static_cast<std::uint8_t>(0xF0 | cp >> 18));
    bytes.push_back(static_cast<std::uint8_t>(0x80 | (cp >> 12 & 0x3F)));
    bytes.push_back(static_cast<std::uint8_t>(0x80 | (cp >> 6 & 0x3F)));
    bytes.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
  }
}

// A code point above 0x7F of 2, 3 or 4 bytes, no surrogate; C1 now and then.
std::uint32_t NonAscii(std::mt19937& rng, int bytes) {
  constexpr std::uint32_t kFirst[] = {0, 0, 0x80, 0x800, 0x10000};
  constexpr std::uint32_t kLast[] = {0, 0, 0x7FF, 0xFFFF, 0x10FFFF};
  // A surrogate is thrown away and drawn again, so the other values stay equally likely. This can
  // happen only for three bytes, where 2048 of the 63488 values are surrogates, so the loop ends
  // quickly.
  for (;;) {
    const std::uint32_t cp = std::uniform_int_distribution<std::uint32_t>(kFirst[bytes], kLast[bytes])(rng);
    if (cp < 0xD800 || cp > 0xDFFF) return cp;
  }
}

// The numeric values are used too: the tests below mix them into the choice of table and shift and
// print them in traces, so a new order changes which combinations run.
enum class Content { kRandom, kAscii, kFourByte, kText, kDamagedText };

// Text of letters, spaces and line breaks with 10% non-ASCII characters;
// damaged, 2% of its bytes replaced by random ones.
Bytes Generate(std::mt19937& rng, Content content, std::size_t size) {
  Bytes bytes;
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> byte(0, 255);
  while (bytes.size() < size) {
    switch (content) {
      case Content::kRandom: bytes.push_back(static_cast<std::uint8_t>(byte(rng))); break;
      // Masking gives the whole range 0 to 127, with controls and NUL, so the table decides about
      // every byte.
      case Content::kAscii: bytes.push_back(static_cast<std::uint8_t>(byte(rng) & 0x7F)); break;
      case Content::kFourByte: Append(bytes, NonAscii(rng, 4)); break;
      case Content::kText:
      case Content::kDamagedText: {
        const int p = percent(rng);
        // Draws 0 to 9 give a character of 2, 3 or 4 bytes, 10 to 79 a letter, 80 to 94 a space
        // and 95 to 99 a newline. The letter comes from the same draw: 30 gives 'a' + 4, an 'e'.
        if (p < 10)
          Append(bytes, NonAscii(rng, 2 + percent(rng) % 3));
        else
          bytes.push_back(static_cast<std::uint8_t>(p < 80 ? 'a' + p % 26 : p < 95 ? ' ' : '\n'));
        break;
      }
    }
  }
  bytes.resize(size);  // may cut the last character short
  if (content == Content::kDamagedText)
    for (auto& b : bytes)
      if (percent(rng) < 2) b = static_cast<std::uint8_t>(byte(rng));
  // Now and then a C1 control.
  if (content == Content::kText && size > 8 && percent(rng) < 30) {
    // The last possible position is size - 2, which leaves room for the second byte. The test for
    // size above 8 also keeps that subtraction from wrapping on tiny inputs.
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, size - 2)(rng);
    // The pair may land in the middle of a longer character, so even undamaged text can hold
    // ill-formed units.
    bytes[at] = 0xC2;
    bytes[at + 1] = static_cast<std::uint8_t>(0x80 + percent(rng) % 32);
  }
  return bytes;
}

constexpr Content kContents[] = {Content::kRandom, Content::kAscii, Content::kFourByte, Content::kText,
                                 Content::kDamagedText};

// Allowed entries hold any non-zero value, not only 1.
CharTable RandomTable(std::mt19937& rng, int percent_allowed) {
  CharTable table{};
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> value(1, 255);
  // Entries from 0x80 up are filled at random as well. The decoder never looks at them, so a
  // kernel that did would disagree with it.
  for (auto& entry : table) entry = percent(rng) < percent_allowed ? static_cast<std::uint8_t>(value(rng)) : 0;
  return table;
}

std::vector<CharTable> Tables(std::mt19937& rng) {
  // The empty table drops every ASCII byte while longer characters are still kept, so there the
  // two rules can be told apart.
  std::vector<CharTable> tables{DefaultSet(), AllowAll(), CharTable{}};
  for (int percent : {10, 50, 90}) tables.push_back(RandomTable(rng, percent));
  return tables;
}

TEST(Utf8Kernels, ScalarMatchesTheDecoderOfThisTest) {
  std::mt19937 rng(testing::TrialSeed());
  const std::vector<CharTable> tables = Tables(rng);
  std::uniform_int_distribution<std::size_t> length(0, 2000);
  for (int round = 0; round < 600; ++round) {
    const Content content = kContents[round % std::size(kContents)];
    // The contents change every round and the table every five, which is the number of contents.
    // With six tables, 30 rounds meet each pair once, and 600 rounds meet it 20 times.
    const CharTable& table = tables[static_cast<std::size_t>(round / 5) % tables.size()];
    const Bytes in = Generate(rng, content, length(rng));
    SCOPED_TRACE("round " + std::to_string(round) + " n=" + std::to_string(in.size()));
    const Decoded decoded = Decode(in, table);
    Bytes out(in.size());
    const Utf8Stripped stripped = StripUtf8Scalar(in.data(), in.size(), out.data(), table, true);
    ASSERT_EQ(stripped.consumed, in.size());
    out.resize(stripped.kept);
    ASSERT_EQ(out, decoded.kept);
    ExpectSameCount(CountUtf8Scalar(in.data(), in.size(), table, true), CountOfDecoded(decoded, in.size()), "count");
  }
}

std::vector<std::size_t> Lengths() {
  std::vector<std::size_t> lengths;
  // The short lengths end a block at every point of a vector step, and the long ones keep the main
  // loop running for many steps.
  for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (std::size_t n : {511, 512, 513, 1023, 1025, 4095, 4096, 4097, 65536 + 77}) lengths.push_back(n);
  return lengths;
}

TEST(Utf8Kernels, EveryKernelMatchesScalarOnRandomInputs) {
  std::mt19937 rng(testing::TrialSeed());
  const std::vector<CharTable> tables = Tables(rng);
  const std::vector<KernelInfo> kernels = DistinctKernels();
  for (std::size_t n : Lengths()) {
    for (const Content content : kContents) {
      // For one length the five contents get five different tables, and over six lengths in a row
      // each content meets all six. For n = 10 and kText, which is 3, the index is 13 % 6 = 1, the
      // table that allows everything.
      const CharTable& table = tables[(n + static_cast<std::size_t>(content)) % tables.size()];
      const Bytes in = Generate(rng, content, n);
      const std::size_t misalign = (n * 7 + static_cast<std::size_t>(content)) % 64;
      for (bool at_end : {false, true}) {
        // The scalar count supplies the expected number of consumed bytes as well, also when the
        // input may end in a held start. The kept bytes are checked against the decoder inside
        // CheckStrip.
        const Utf8Counted expected = CountUtf8Scalar(in.data(), n, table, at_end);
        for (const KernelInfo& info : kernels) {
          SCOPED_TRACE(std::string(info.name) + " n=" + std::to_string(n) + " content " +
                       std::to_string(static_cast<int>(content)) + (at_end ? " at end" : ""));
          ASSERT_NO_FATAL_FAILURE(CheckStrip(info, in, table, at_end, expected.consumed, false, misalign));
          ASSERT_NO_FATAL_FAILURE(CheckStrip(info, in, table, at_end, expected.consumed, true, (misalign + 3) % 64));
          ExpectSameCount(info.utf8_count(in.data(), n, table, at_end), expected, "count");
        }
      }
    }
  }
}

// --- Blocks ------------------------------------------------------------------

// in cut at the given offsets, as the caller does it: each block is the bytes
// the last one held back and the next piece, stripped in place and counted;
// the offsets of the counts are made offsets of the stream.
Decoded StripInBlocks(const KernelInfo& info, const Bytes& in, const std::vector<std::size_t>& cuts,
                      const CharTable& table) {
  Decoded s;
  Bytes held;
  std::size_t held_from = 0;  // offset in the stream of held[0]
  std::size_t from = 0;
  // There is one block more than there are cuts, and the last runs to the end of the input with
  // at_end set. The cuts must be in rising order and within the input; two equal ones give a block
  // with no new bytes.
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const std::size_t to = i < cuts.size() ? cuts[i] : in.size();
    const bool at_end = i == cuts.size();
    Bytes block = held;
    block.insert(block.end(), in.begin() + static_cast<std::ptrdiff_t>(from),
                 in.begin() + static_cast<std::ptrdiff_t>(to));
    // Counting has to come before stripping, because the strip writes over this same block.
    const Utf8Counted counted = info.utf8_count(block.data(), block.size(), table, at_end);
    // The running totals are still those of the earlier blocks here, so they tell whether this is
    // the first hit; adding first would lose the offset. With held_from 70 and a hit at 2 in the
    // block, the stream offset is 72.
    if (counted.ill_formed && !s.ill_formed) s.first_ill_formed = held_from + counted.first_ill_formed;
    if (counted.not_allowed && !s.not_allowed) s.first_not_allowed = held_from + counted.first_not_allowed;
    s.ill_formed += counted.ill_formed;
    s.not_allowed += counted.not_allowed;
    const Utf8Stripped stripped = info.utf8_strip(block.data(), block.size(), block.data(), table, at_end);
    EXPECT_EQ(stripped.consumed, counted.consumed);
    s.kept.insert(s.kept.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(stripped.kept));
    // The held bytes are read after the strip, so this depends on the kernel having left
    // everything from consumed on as it was.
    held.assign(block.begin() + static_cast<std::ptrdiff_t>(stripped.consumed), block.end());
    // The offset moves by what was consumed and not by the size of the piece, since held bytes are
    // seen again at the front of the next block.
    held_from += stripped.consumed;
    from = to;
  }
  // The last block is told that it is the end, so a kernel that still holds bytes back there has
  // lost input.
  EXPECT_TRUE(held.empty());
  return s;
}

void ExpectSameAsWhole(const KernelInfo& info, const Bytes& in, const std::vector<std::size_t>& cuts,
                       const CharTable& table) {
  // The reference never sees the cuts: it decodes the input in one go, so any effect of a block
  // border shows up as a difference.
  const Decoded whole = Decode(in, table);
  const Decoded streamed = StripInBlocks(info, in, cuts, table);
  ASSERT_EQ(streamed.kept, whole.kept);
  ASSERT_EQ(streamed.ill_formed, whole.ill_formed);
  ASSERT_EQ(streamed.first_ill_formed, whole.first_ill_formed);
  ASSERT_EQ(streamed.not_allowed, whole.not_allowed);
  ASSERT_EQ(streamed.first_not_allowed, whole.first_not_allowed);
}

TEST(Utf8Kernels, BlocksCutAnywhereGiveTheWholeResult) {
  const CharTable table = DefaultSet();
  // Sequences of every length, C1, and ill-formed starts, near where a block
  // ends, after enough ASCII that the vector steps meet them.
  const std::string middle =
      "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xC2\x85\xE2\x82\xF0\x9F\x98\xED\xA0\x80\xF4\x8F\xBF\xBF\x80"s;
  std::mt19937 rng(testing::TrialSeed());
  for (std::size_t lead_in : {3, 70, 250}) {
    Bytes in(lead_in, 'q');
    in.insert(in.end(), middle.begin(), middle.end());
    in.insert(in.end(), 40, 'r');
    in.insert(in.end(), middle.begin(), middle.end());
    for (const KernelInfo& info : DistinctKernels()) {
      // Both ends are included. A cut at 0 makes the first block empty, and a cut at in.size()
      // leaves the last block with no new bytes, so an empty input has to work with and without
      // at_end.
      for (std::size_t cut = 0; cut <= in.size(); ++cut) {
        SCOPED_TRACE(std::string(info.name) + " lead-in " + std::to_string(lead_in) + " cut " + std::to_string(cut));
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsWhole(info, in, {cut}, table));
      }
    }
  }
  // Random text in blocks of every size up to 70, and of random sizes.
  for (const Content content : {Content::kText, Content::kDamagedText, Content::kFourByte, Content::kRandom}) {
    const Bytes in = Generate(rng, content, 700);
    for (const KernelInfo& info : DistinctKernels()) {
      // With blocks of one byte, a four-byte character is held back three times and completed only
      // by the fourth block.
      for (std::size_t size = 1; size <= 70; ++size) {
        std::vector<std::size_t> cuts;
        // The loop stops before in.size(), so the last block is never empty here. For a size of 70
        // the cuts are 70 to 630, which gives ten blocks.
        for (std::size_t at = size; at < in.size(); at += size) cuts.push_back(at);
        SCOPED_TRACE(std::string(info.name) + " blocks of " + std::to_string(size));
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsWhole(info, in, cuts, table));
      }
      std::vector<std::size_t> cuts;
      // The first cut is at 0 and a step may be 0 as well, so empty blocks turn up between filled
      // ones, also while bytes are held back.
      for (std::size_t at = 0; at < in.size(); at += std::uniform_int_distribution<std::size_t>(0, 150)(rng))
        cuts.push_back(at);
      SCOPED_TRACE(std::string(info.name) + " random blocks");
      ASSERT_NO_FATAL_FAILURE(ExpectSameAsWhole(info, in, cuts, table));
    }
  }
}

}  // namespace
}  // namespace quelbix
