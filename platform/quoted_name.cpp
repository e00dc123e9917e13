// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "platform/quoted_name.h"

#include <algorithm>
#include <cstdint>

namespace quelbix::platform {

namespace {

// The length of the valid UTF-8 sequence that starts text, or 0 when none
// does (a stray continuation byte, an overlong form, a surrogate, a value past
// U+10FFFF, a truncated sequence). C1 controls (U+0080..U+009F) count as
// invalid here too: terminals act on them.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF) return 0;
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  if (code >= 0x80 && code <= 0x9F) return 0;
  return length;
}

// $'...' text for one byte that must not be shown as it is: a named escape
// where the shell has one, else three octal digits, as ls writes them.
void AppendEscape(std::string& out, std::uint8_t byte) {
  switch (byte) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default:
      out += '\\';
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
  }
}

void AppendHexEscape(std::string& out, std::uint8_t byte) {
  constexpr const char* kDigits = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

// A character inside single quotes: a quote ends them, is escaped, and
// opens them again.
void AppendQuoted(std::string& out, char c) {
  if (c == '\'')
    out += "'\\''";
  else
    out += c;
}

bool IsPlainInShell(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_-./=:,+%@").find(c) != std::string_view::npos;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
      ++i;
    } else if (byte < 0x80) {
      AppendEscape(out, byte);
      ++i;
    } else if (const std::size_t length = Utf8SequenceLength(text.substr(i)); length > 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      AppendHexEscape(out, byte);
      ++i;
    }
  }
  return out;
}

std::string QuoteName(std::string_view name) {
  std::string out = "'";
  bool in_quotes = true;
  const auto open_quotes = [&] {
    if (!in_quotes) out += '\'';
    in_quotes = true;
  };
  std::size_t i = 0;
  while (i < name.size()) {
    const auto byte = static_cast<std::uint8_t>(name[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      open_quotes();
      AppendQuoted(out, static_cast<char>(byte));
      ++i;
      continue;
    }
    const std::size_t length = byte >= 0x80 ? Utf8SequenceLength(name.substr(i)) : 0;
    if (length > 0) {
      open_quotes();
      out.append(name.substr(i, length));
      i += length;
      continue;
    }
    // One $'...' run for a stretch of bytes that must be escaped.
    if (in_quotes)
      out += "'$'";
    else
      out += "$'";
    in_quotes = false;
    AppendEscape(out, byte);
    ++i;
    while (i < name.size()) {
      const auto next = static_cast<std::uint8_t>(name[i]);
      const bool plain = next >= 0x20 && next < 0x7F;
      if (plain || (next >= 0x80 && Utf8SequenceLength(name.substr(i)) > 0)) break;
      AppendEscape(out, next);
      ++i;
    }
    out += '\'';
  }
  if (in_quotes) out += '\'';
  return out;
}

std::string ShellWord(std::string_view word) {
  if (!word.empty() && std::all_of(word.begin(), word.end(), IsPlainInShell)) return std::string(word);
  std::string out = "'";
  for (char c : word) AppendQuoted(out, c);
  out += '\'';
  return out;
}

}  // namespace quelbix::platform
