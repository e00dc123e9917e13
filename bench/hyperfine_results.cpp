// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/hyperfine_results.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include "bench/bench_error.h"

namespace quelbix::bench {

namespace {

// Loads a hyperfine JSON export into run times and exit codes per command, and lets a caller
// reorder and check them. CheckExitCodes pairs results with statuses by position, so results from
// a rotated round have to go through InOrderOf first. Malformed input ends in Fail instead of a
// partial result: each command needs a text, a median and at least one time, each time must be a
// number, and there must be as many exit codes as times.
CommandTimes ReadCommand(const QJsonObject& entry, const std::string& path) {
  CommandTimes result;
  const QJsonValue command = entry["command"], median = entry["median"];
  const QJsonArray times = entry["times"].toArray(), codes = entry["exit_codes"].toArray();
  if (!command.isString() || !median.isDouble() || times.isEmpty() || codes.size() != times.size())
    Fail("not a hyperfine export: " + path);
  result.command = command.toString().toStdString();
  result.median = median.toDouble();
  for (const QJsonValue time : times) {
    if (!time.isDouble()) Fail("not a hyperfine export: " + path);
    result.times.push_back(time.toDouble());
  }
  // null: the run had no exit code, a signal ended it.
  for (const QJsonValue code : codes) result.exit_codes.push_back(code.isDouble() ? code.toInt() : kNoExitCode);
  return result;
}

}  // namespace

std::vector<CommandTimes> ReadHyperfineExport(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) Fail("cannot read " + path);
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError) Fail(path + ": " + error.errorString().toStdString());
  // A document whose root is not an object yields an empty one here, so it fails the array check
  // below.
  const QJsonValue results = document.object()["results"];
  if (!results.isArray()) Fail("not a hyperfine export: " + path);
  std::vector<CommandTimes> commands;
  for (const QJsonValue entry : results.toArray()) commands.push_back(ReadCommand(entry.toObject(), path));
  return commands;
}

std::vector<CommandTimes> InOrderOf(const std::vector<std::string>& lines, const std::vector<CommandTimes>& results) {
  std::vector<CommandTimes> ordered;
  for (const std::string& line : lines) {
    // The text must match exactly, so lines has to hold the same strings hyperfine was given. The
    // first match wins.
    const auto found =
        std::find_if(results.begin(), results.end(), [&](const CommandTimes& r) { return r.command == line; });
    if (found == results.end()) Fail("hyperfine gave no result for: " + line);
    ordered.push_back(*found);
  }
  return ordered;
}

void CheckExitCodes(const std::vector<CommandTimes>& results, const std::vector<int>& statuses,
                    const std::vector<std::string>& labels) {
  // statuses and labels need an entry for each result. kNoExitCode is -1, so a run ended by a
  // signal fails against an expected 0 or 1.
  for (std::size_t i = 0; i < results.size(); ++i)
    for (const int code : results[i].exit_codes)
      if (code != statuses[i])
        Fail(labels[i] + ": a run " +
             (code == kNoExitCode ? std::string("ended by a signal") : "exited with " + std::to_string(code)) +
             ", not " + std::to_string(statuses[i]));
}

}  // namespace quelbix::bench
