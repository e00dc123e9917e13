// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/earlier_strip.h"

#include <cerrno>
#include <vector>

#include "platform/error_text.h"

namespace quelbix {

namespace {

constexpr const char* kUnchanged = "; the file was not changed";
constexpr const char* kDiscardHint =
    ": if it holds what it should, quelbix --drop-record removes the record, and the next run strips the file "
    "as it stands";

std::string Range(std::uint64_t begin, std::uint64_t end) {
  return "offsets " + std::to_string(begin) + "-" + std::to_string(end);
}

// What the record says of the file, for a line that refuses it.
std::string Layout(const StripRecord& record) {
  if (record.holds_result) return "the record holds the whole result, " + std::to_string(record.write_at) + " bytes";
  const std::string rest = "the original goes on at offset " + std::to_string(record.read_at) + " of " +
                           std::to_string(record.original_length);
  if (record.write_at == 0) return "by the record, nothing is stripped yet and " + rest;
  return "by the record, " + Range(0, record.write_at) + " are stripped and " + rest;
}

EarlierStrip Refused(std::optional<StripRecord> record, std::string why) {
  EarlierStrip earlier;
  earlier.found = EarlierStrip::Found::kRefused;
  earlier.record = std::move(record);
  earlier.refusal = std::move(why);
  return earlier;
}

EarlierStrip Unreadable(const StripRecord& record, int error) {
  return Refused(record, "cannot read it: " + platform::ErrorText(error) + kUnchanged);
}

EarlierStrip Changed(const StripRecord& record, const std::string& what) {
  return Refused(record, "it was changed since an interrupted strip (" + what + "; " + Layout(record) + ")" +
                             kUnchanged + kDiscardHint);
}

// Whether file[begin, begin + length) hashes to expected; error on a failed read.
bool Holds(StripTarget& target, std::uint64_t begin, std::uint64_t length, std::uint64_t expected, int& error) {
  std::uint64_t hash = 0;
  error = HashOfRange(target, begin, length, hash);
  if (error == kFileEndsBefore) error = 0;  // not there: not what the record vouches for
  return error == 0 && hash == expected;
}

// A record of the first release, which has no hashes: believed, as then,
// for the same file at a length its strip can have left.
EarlierStrip TakeUpFormat1(StripTarget& target, const StripRecord& record, std::uint64_t size,
                           const StripOptions& options) {
  EarlierStrip earlier;
  earlier.record = record;
  const platform::FileIdentity identity = target.Identity();
  if (!identity.ok()) {
    earlier.error = identity.error;
    return earlier;
  }
  if (!RecordIsOfFile(record, identity) || FitOfLength(record, size) == LengthFit::kCut) {
    target.RemoveRecord();
    earlier.found = EarlierStrip::Found::kDropped;
    return earlier;
  }
  earlier.found = EarlierStrip::Found::kFinished;
  earlier.report = ResumePass(target, record, options, PrefixHash());
  return earlier;
}

// The file cut to its result already, a power cut having brought the
// record back or a kill having come before its removal: nothing is left to
// do but remove it, once the result is the one the record names.
EarlierStrip RemoveFinishedRecord(StripTarget& target, const StripRecord& record) {
  int error = 0;
  const bool whole =
      record.holds_result
          ? Holds(target, 0, record.write_at, HashOfBytes(std::span(record.inline_copy).first(record.write_at)), error)
          : Holds(target, 0, record.write_at, record.prefix_hash, error);
  if (error != 0) return Unreadable(record, error);
  if (!whole) return Changed(record, "its " + std::to_string(record.write_at) + " bytes are not the result");
  EarlierStrip earlier;
  earlier.record = record;
  earlier.found = EarlierStrip::Found::kFinishedAlready;
  if (const int removed = target.RemoveRecord()) {
    earlier.found = EarlierStrip::Found::kFinished;
    earlier.report.status = PassStatus::kFailed;
    earlier.report.failed_call = "record";
    earlier.report.error = removed;
    earlier.report.layout = {
        .stripped_end = record.write_at, .next_to_read = record.read_at, .length = record.write_at};
  }
  return earlier;
}

// Whether the file holds what the record relies on: the stripped part (whose
// hash the resume goes on from), the copy, and the bytes past what the
// record covers. Empty, or why not.
std::string WhatChanged(StripTarget& target, const StripRecord& record, PrefixHash& prefix, int& error) {
  if (record.holds_result) {
    if (!Holds(target, record.write_at, record.beyond_length, record.beyond_hash, error))
      return Range(record.write_at, record.original_length) + " are not the original's";
    return {};
  }
  std::uint64_t hash = 0;
  error = prefix.UpTo(target, record.write_at, hash);
  if (error != 0) return {};
  if (hash != record.prefix_hash)
    return "its first " + std::to_string(record.write_at) + " bytes are not the stripped part the record vouches for";
  if (record.copy_length > 0 && record.copy_at != kCopyInRecord && record.copy_vouched &&
      !Holds(target, record.copy_at, record.copy_length, record.copy_hash, error))
    return error != 0 ? std::string()
                      : "the copy at " + Range(record.copy_at, record.copy_at + record.copy_length) +
                            " is not the one the record vouches for";
  if (!Holds(target, record.BeyondBegin(), record.beyond_length, record.beyond_hash, error))
    return error != 0
               ? std::string()
               : Range(record.BeyondBegin(), record.BeyondBegin() + record.beyond_length) + " are not the original's";
  return {};
}

// Why the file is not as the record vouches for, by its length and then its
// bytes; empty when it is.
std::string Disagreement(StripTarget& target, const StripRecord& record, std::uint64_t size, PrefixHash& prefix,
                         int& error) {
  if (FitOfLength(record, size) != LengthFit::kFits)
    return "its length, " + std::to_string(size) + " bytes, is none that the strip can have left";
  return WhatChanged(target, record, prefix, error);
}

// appended: bytes another program appended since, which follow the result.
EarlierStrip Resumed(StripTarget& target, const StripRecord& record, const StripOptions& options, PrefixHash prefix,
                     std::optional<ByteRange> appended = std::nullopt) {
  EarlierStrip earlier;
  earlier.record = record;
  earlier.found = EarlierStrip::Found::kFinished;
  earlier.appended_bytes = appended ? appended->size() : 0;
  earlier.report = ResumePass(target, record, options, std::move(prefix), appended);
  return earlier;
}

// A file another program appended to since, past the copy areas: the strip
// is finished by the record, which vouches for everything up to the end it
// left, and the appended bytes then follow its result unchanged.
EarlierStrip TakeUpAppendedTo(StripTarget& target, const StripRecord& record, std::uint64_t size,
                              const StripOptions& options) {
  const std::uint64_t from = record.FileEndWithCopies();
  PrefixHash prefix;
  int error = 0;
  const std::string changed = Disagreement(target, record, from, prefix, error);
  if (error != 0) return Unreadable(record, error);
  if (!changed.empty()) return Changed(record, changed);
  return Resumed(target, record, options, std::move(prefix), ByteRange{from, size});
}

EarlierStrip TakeUp(StripTarget& target, const ImageContents& contents, std::uint64_t size,
                    const StripOptions& options) {
  const StripRecord& record = *contents.record;
  if (record.format == 1) return TakeUpFormat1(target, record, size, options);
  switch (FitOfLength(record, size)) {
    case LengthFit::kCutAlready: return RemoveFinishedRecord(target, record);
    case LengthFit::kAppendedTo: {
      // The appended bytes can be kept where the copy areas exist already:
      // the rest of the strip then never grows the file over them.
      if (record.stage == RecordStage::kStripping && !record.holds_result && record.areas_exist)
        return TakeUpAppendedTo(target, record, size, options);
      const std::string end = std::to_string(record.EndLeft());
      return Refused(record, "bytes were appended to it since an interrupted strip (" + Range(record.EndLeft(), size) +
                                 ")" + kUnchanged + ": keep them apart (tail -c +" +
                                 std::to_string(record.EndLeft() + 1) + " FILE > SAVED), cut the file back to the " +
                                 end + " bytes the strip left (truncate -s " + end + " FILE) and run again");
    }
    case LengthFit::kCut:
    case LengthFit::kFits: break;
  }
  PrefixHash prefix;
  int error = 0;
  const std::string changed = Disagreement(target, record, size, prefix, error);
  if (error != 0) return Unreadable(record, error);
  if (!changed.empty() && contents.older) {
    // The newer record may be one a power cut tore from the writes and the
    // copy it vouches for, which reach the disk by the same sync: then the
    // file is as the round before left it, which that record proves.
    PrefixHash older_prefix;
    if (Disagreement(target, *contents.older, size, older_prefix, error).empty() && error == 0)
      return Resumed(target, *contents.older, options, std::move(older_prefix));
    if (error != 0) return Unreadable(record, error);
  }
  if (!changed.empty()) {
    // A valid slot beside a damaged one: the damage may be a newer record
    // whose round has written since.
    if (contents.beside_damage)
      return Refused(record, "the record of an interrupted strip on it is damaged, and its older slot no longer " +
                                 std::string("fits the file (") + changed + "; " + Layout(record) + ")" + kUnchanged +
                                 kDiscardHint);
    return Changed(record, changed);
  }
  return Resumed(target, record, options, std::move(prefix));
}

}  // namespace

EarlierStrip FinishEarlierStrip(StripTarget& target, const StripOptions& options) {
  std::vector<std::uint8_t> image;
  if (const int error = target.LoadRecord(image)) {
    if (error == ENODATA) return {};
    const std::string problem = target.RecordPlaceProblem();
    return Refused(std::nullopt, "cannot read the record of an interrupted strip on it: " +
                                     (problem.empty() ? platform::ErrorText(error) : problem) + kUnchanged);
  }
  const ImageContents contents = ReadImage(image);
  if (contents.kind == ImageContents::Kind::kDamaged)
    return Refused(std::nullopt, "the record of an interrupted strip on it is damaged (" +
                                     std::to_string(image.size()) + " bytes, no slot readable)" + kUnchanged +
                                     kDiscardHint);
  const platform::Position size = target.Size();
  if (!size.ok()) {
    EarlierStrip earlier;
    earlier.record = contents.record;
    earlier.error = size.error;
    return earlier;
  }
  return TakeUp(target, contents, size.value, options);
}

}  // namespace quelbix
