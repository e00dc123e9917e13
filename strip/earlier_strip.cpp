// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/earlier_strip.h"

#include <vector>

namespace quelbix {

EarlierStrip FinishEarlierStrip(StripTarget& target, const StripOptions& options) {
  EarlierStrip earlier;
  std::vector<std::uint8_t> image;
  if (target.LoadRecord(image) != 0) return earlier;
  earlier.record = NewestRecord(image);
  if (!earlier.record) return earlier;
  const platform::Position size = target.Size();
  const platform::FileIdentity identity = target.Identity();
  if (!size.ok() || !identity.ok()) {
    earlier.error = size.ok() ? identity.error : size.error;
    return earlier;
  }
  if (!RecordFitsFile(*earlier.record, identity, size.value)) {
    target.RemoveRecord();
    earlier.found = EarlierStrip::Found::kDropped;
    return earlier;
  }
  earlier.found = EarlierStrip::Found::kFinished;
  earlier.report = ResumePass(target, *earlier.record, options);
  return earlier;
}

}  // namespace quelbix
