// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "settings/byte_list.h"

#include <charconv>

#include "platform/quoted_name.h"

namespace quelbix {

namespace {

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
  if (end != text.data() + text.size()) return std::nullopt;
  // Too many digits for any type is still a number, only past 255.
  if (error == std::errc::result_out_of_range) return kLargestValue + 1ull;
  if (error != std::errc()) return std::nullopt;
  return value;
}

std::string Quoted(std::string_view item) { return platform::QuoteName(item); }

// One value: its number, or why the item is refused.
std::optional<unsigned> ParseValue(std::string_view text, std::string_view item, std::string& error) {
  const std::optional<unsigned long long> number = ParseNumber(text);
  if (!number) {
    error = Quoted(item) + " is not a byte value (0 to 255, or 0x00 to 0xff) or a range A-B" +
            (item == kNoValues ? ("; " + Quoted(kNoValues) + " stands only alone") : std::string());
    return std::nullopt;
  }
  if (*number > kLargestValue) {
    error = Quoted(item) + ": " + std::string(text) + " is past 255, the largest byte value";
    return std::nullopt;
  }
  return static_cast<unsigned>(*number);
}

bool AddItem(std::string_view item, ByteSet& set, std::string& error) {
  if (item.empty()) {
    error = "an empty item (two commas in a row, or one at either end)";
    return false;
  }
  const std::size_t dash = item.find('-', 1);
  const std::string_view first_text = dash == std::string_view::npos ? item : item.substr(0, dash);
  const std::optional<unsigned> first = ParseValue(first_text, item, error);
  if (!first) return false;
  std::optional<unsigned> last = first;
  if (dash != std::string_view::npos) {
    last = ParseValue(item.substr(dash + 1), item, error);
    if (!last) return false;
    if (*last < *first) {
      error = Quoted(item) + " is a reversed range; write it low-high";
      return false;
    }
  }
  for (unsigned value = *first; value <= *last; ++value) set[value] = true;
  return true;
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
  if (list == kNoValues) return set;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item =
        list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (!AddItem(item, set, error)) return std::nullopt;
    if (comma == std::string_view::npos) return set;
    start = comma + 1;
  }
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
    const unsigned first = value;
    while (value + 1 < table.size() && table[value + 1] != 0) ++value;
    AppendRange(out, first, value);
    ++value;
  }
  return out.empty() ? std::string(kNoValues) : out;
}

}  // namespace quelbix
