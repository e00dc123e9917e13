// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "settings/byte_list.h"

#include <charconv>
#include <vector>

#include "platform/quoted_name.h"

namespace quelbix {

namespace {

// Turns a comma-separated list of byte values into a set of bytes, and a table of bytes back into
// such a list. ParseByteList() splits the list with Items() and hands the items to AddItem(),
// which takes each as a class, a range or a single value and has ParseValue() read the ends. The
// first item refused ends the parse: its reason is left in error and the set built so far is
// dropped. FormatByteList() writes runs of marked bytes in decimal, a form that ParseByteList()
// reads too.
constexpr unsigned kLargestValue = 255;
constexpr std::string_view kNoValues = "none";

// A whole decimal or 0x hex number; none for anything else.
std::optional<unsigned long long> ParseNumber(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // On overflow from_chars still moves end past the digits, so this test lets
  // 99999999999999999999999 through to the next one, which makes it 256.
  if (end != text.data() + text.size()) return std::nullopt;
  // Too many digits for any type is still a number, only past 255.
  if (error == std::errc::result_out_of_range) return kLargestValue + 1ull;
  if (error != std::errc()) return std::nullopt;
  return value;
}

std::string Quoted(std::string_view item) { return platform::QuoteName(item); }

// The classes of the C locale, as tr names them, and one for the bytes past
// ASCII.
struct ByteClass {
  std::string_view name;
  bool (*has)(unsigned value);
};
// The tests are spelled out as ASCII ranges, so the locale the program runs in doesn't change what
// a class holds.
constexpr ByteClass kClasses[] = {
    {"alnum", [](unsigned v) { return (v >= '0' && v <= '9') || (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z'); }},
    {"alpha", [](unsigned v) { return (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z'); }},
    {"blank", [](unsigned v) { return v == ' ' || v == '\t'; }},
    {"cntrl", [](unsigned v) { return v < 32 || v == 127; }},
    {"digit", [](unsigned v) { return v >= '0' && v <= '9'; }},
    {"graph", [](unsigned v) { return v > 32 && v < 127; }},
    {"lower", [](unsigned v) { return v >= 'a' && v <= 'z'; }},
    {"print", [](unsigned v) { return v >= 32 && v < 127; }},
    {"punct",
     [](unsigned v) {
       return v > 32 && v < 127 && !((v >= '0' && v <= '9') || (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z'));
     }},
    {"space", [](unsigned v) { return v == ' ' || (v >= 9 && v <= 13); }},
    {"upper", [](unsigned v) { return v >= 'A' && v <= 'Z'; }},
    {"xdigit", [](unsigned v) { return (v >= '0' && v <= '9') || (v >= 'A' && v <= 'F') || (v >= 'a' && v <= 'f'); }},
    {"high", [](unsigned v) { return v >= 128; }},
};

const ByteClass* FindClass(std::string_view name) {
  for (const ByteClass& c : kClasses)
    if (c.name == name) return &c;
  return nullptr;
}

std::string ClassNames() {
  std::string names;
  for (const ByteClass& c : kClasses) names += (names.empty() ? "[:" : ", [:") + std::string(c.name) + ":]";
  return names;
}

// A value is a number (digits only, or 0x and hex digits) or a character
// (one ASCII character, or an escape); the ends of a range are of one kind.
enum class Kind { kNumber, kCharacter };
struct Value {
  unsigned value;
  Kind kind;
};

std::string NotAValue(std::string_view item) {
  return Quoted(item) +
         " is not a byte value (0 to 255, 0x00 to 0xff, a character such as a or \\t, or a class such as "
         "[:print:]) or a range A-B";
}

std::string HexBytes(std::string_view text) {
  constexpr const char* kDigits = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Stops at the first ASCII byte, so the bytes c3 a9 78 give "0xc3 0xa9".
    if (byte < 0x80) break;
    out += std::string(out.empty() ? "" : " ") + "0x" + kDigits[byte >> 4] + kDigits[byte & 15];
  }
  return out;
}

// \t \n \r \0 \\ \, \- \xH[H] and octal \NNN up to \377: the escape that is all
// of text.
std::optional<unsigned> ParseEscape(std::string_view text) {
  if (text.size() < 2 || text[0] != '\\') return std::nullopt;
  const std::string_view rest = text.substr(1);
  if (rest.size() == 1) {
    switch (rest[0]) {
      case 't': return '\t';
      case 'n': return '\n';
      case 'r': return '\r';
      case '\\': return '\\';
      case ',': return ',';
      case '-': return '-';
      // \0 and the other one-digit octal escapes go on to the number parsing below.
      default: break;
    }
  }
  unsigned value = 0;
  const bool hex = rest[0] == 'x';
  const std::string_view digits = hex ? rest.substr(1) : rest;
  if (digits.empty() || digits.size() > (hex ? 2u : 3u)) return std::nullopt;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 8);
  // Three octal digits can reach 511, so the value needs its own test: \377 is 255 and passes,
  // \400 is 256 and is refused.
  if (error != std::errc() || end != digits.data() + digits.size() || value > kLargestValue) return std::nullopt;
  return value;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsHexNumber(std::string_view text) {
  return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
         text.substr(2).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// One value of item: its number and kind, or why the item is refused.
std::optional<Value> ParseValue(std::string_view text, std::string_view item, std::string& error) {
  // Numbers are tried before characters, so 7 is the byte 7 and not the digit's code 55, and 0-9
  // means the bytes 0 to 9; the digits as characters are [:digit:].
  if (AllDigits(text) || IsHexNumber(text)) {
    const std::optional<unsigned long long> number = ParseNumber(text);
    if (number && *number <= kLargestValue) return Value{static_cast<unsigned>(*number), Kind::kNumber};
    error = Quoted(item) + ": " + std::string(text) + " is past 255, the largest byte value";
    return std::nullopt;
  }
  if (const std::optional<unsigned> escaped = ParseEscape(text)) return Value{*escaped, Kind::kCharacter};
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80)
    return Value{static_cast<unsigned char>(text[0]), Kind::kCharacter};
  if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x80 && !HexBytes(text).empty()) {
    error = Quoted(item) + " is not ASCII (its bytes are " + HexBytes(text) + "); name bytes past 127 by number";
    return std::nullopt;
  }
  if (FindClass(text)) {
    error = Quoted(item) + ": did you mean [:" + std::string(text) + ":]?";
    return std::nullopt;
  }
  error = NotAValue(item) + (item == kNoValues ? ("; " + Quoted(kNoValues) + " stands only alone") : std::string());
  return std::nullopt;
}

// Where item's range dash is: the first '-' past its first character that
// no backslash escapes; npos for a single value.
std::size_t RangeDash(std::string_view item) {
  for (std::size_t i = 0; i < item.size(); ++i) {
    if (item[i] == '\\') {
      ++i;
      continue;
    }
    // A dash in front is a character, not a range: "-" alone has no range dash and is byte 45. In
    // \--a the backslash skips index 1, so the dash at index 2 splits the item into \- and a, the
    // bytes 45 to 97.
    if (item[i] == '-' && i > 0) return i;
  }
  return std::string_view::npos;
}

bool AddClass(std::string_view item, ByteSet& set, std::string& error) {
  // Cuts off [: and :], so [:digit:], 9 characters long, gives substr(2, 5), which is digit.
  const ByteClass* found = FindClass(item.substr(2, item.size() - 4));
  if (!found) {
    error = Quoted(item) + " is not a class (there are " + ClassNames() + ")";
    return false;
  }
  for (unsigned value = 0; value <= kLargestValue; ++value)
    if (found->has(value)) set[value] = true;
  return true;
}

bool AddItem(std::string_view item, ByteSet& set, std::string& error) {
  if (item.empty()) {
    error = "an empty item (two commas in a row, or one at either end)";
    return false;
  }
  // The size test comes first because [:] starts with [: and also ends with :], sharing its colon;
  // its length of 3 would make the subtraction of 4 in AddClass() wrap round.
  if (item.size() > 4 && item.starts_with("[:") && item.ends_with(":]")) return AddClass(item, set, error);
  const std::size_t dash = RangeDash(item);
  const std::string_view first_text = dash == std::string_view::npos ? item : item.substr(0, dash);
  const std::optional<Value> first = ParseValue(first_text, item, error);
  if (!first) return false;
  // A single value is a range whose two ends are equal, so one loop below serves both.
  std::optional<Value> last = first;
  if (dash != std::string_view::npos) {
    const std::string_view last_text = item.substr(dash + 1);
    if (last_text.empty()) {
      error = NotAValue(item);
      return false;
    }
    last = ParseValue(last_text, item, error);
    if (!last) return false;
    // Without this, 0-a would be taken as the bytes 0 to 97, though the 0 may have been meant as
    // the character, which is 48.
    if (last->kind != first->kind) {
      error = Quoted(item) + " mixes a number and a character; write both ends alike";
      return false;
    }
    if (last->value < first->value) {
      error = Quoted(item) + " is a reversed range; write it low-high";
      return false;
    }
  }
  for (unsigned value = first->value; value <= last->value; ++value) set[value] = true;
  return true;
}

// The items of list: split at each comma that no backslash escapes.
std::vector<std::string_view> Items(std::string_view list) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    // Steps over the escaped character, so \,,b gives the items \, and b; the backslash stays in
    // the item for ParseEscape() to read.
    if (i < list.size() && list[i] == '\\') {
      ++i;
      continue;
    }
    // For "a," the turn at i = 1 pushes "a" and the turn at i = 2, just past the end, pushes an
    // empty item, which AddItem() refuses.
    if (i == list.size() || list[i] == ',') {
      items.push_back(list.substr(start, i - start));
      start = i + 1;
    }
  }
  return items;
}

void AppendRange(std::string& out, unsigned first, unsigned last) {
  if (!out.empty()) out += ',';
  out += std::to_string(first);
  if (last != first) out += '-' + std::to_string(last);
}

}  // namespace

std::optional<ByteSet> ParseByteList(std::string_view list, std::string& error) {
  if (list.empty()) {
    error = "the list is empty";
    return std::nullopt;
  }
  ByteSet set{};
  // Only the whole list may be none; inside a longer list, as in none,5, the word goes to
  // ParseValue(), which refuses it.
  if (list == kNoValues) return set;
  for (const std::string_view item : Items(list))
    if (!AddItem(item, set, error)) return std::nullopt;
  return set;
}

CharTable TableOf(const ByteSet& values) {
  CharTable table{};
  for (std::size_t value = 0; value < table.size(); ++value) table[value] = values[value] ? 1 : 0;
  return table;
}

std::string FormatByteList(const CharTable& table) {
  std::string out;
  unsigned value = 0;
  while (value < table.size()) {
    if (table[value] == 0) {
      ++value;
      continue;
    }
    // From here value moves on to the last marked byte of the run, so a table that marks 9, 10 and
    // 13 gives 9-10,13.
    const unsigned first = value;
    while (value + 1 < table.size() && table[value + 1] != 0) ++value;
    AppendRange(out, first, value);
    ++value;
  }
  // A table with nothing marked gives none, since ParseByteList() refuses an empty list.
  return out.empty() ? std::string(kNoValues) : out;
}

}  // namespace quelbix
