// The allowed-character table, its snapshot and the built-in default set.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace quelbix {

// Indexed by byte value; 0 = not allowed, any other value = allowed.
using CharTable = std::array<std::uint8_t, 256>;

// Asks whoever shows the table to draw it again; empty when nobody does.
using RedrawRequest = std::function<void()>;

// The one process-wide table and the copy of it as last loaded or written.
extern CharTable AllowedChars;
extern CharTable SavedChars;

// Tab, line feed, carriage return and 32..126.
CharTable DefaultSet();

void SetDefaults();
bool IsDefaultSet();
bool IsModified();
void TakeSnapshot();
void RevertChars(const RedrawRequest& redraw = {});

}  // namespace quelbix
