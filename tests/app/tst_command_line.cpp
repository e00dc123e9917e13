// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <gtest/gtest.h>

#include <string_view>

#include "app/command_line.h"
#include "app/editor_arguments.h"
#include "app/version.h"

namespace quelbix {
namespace {

struct LineCase {
  const char* name;
  std::vector<const char*> args;
  CommandLine::Request request;
  const char* file;  // null: none
  const char* existing = nullptr;  // the one name that exists on disk, if any
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class ParseCommandLineTest : public ::testing::TestWithParam<LineCase> {
 protected:
  static inline const char* existing_ = nullptr;
  static bool Exists(const char* path) { return existing_ && std::string_view(path) == existing_; }
};

TEST_P(ParseCommandLineTest, FindsTheRequestAndTheFirstFile) {
  std::vector<const char*> argv{"quelbix"};
  argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
  existing_ = GetParam().existing;
  const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), Exists);
  EXPECT_EQ(line.request, GetParam().request);
  if (GetParam().file)
    EXPECT_EQ(line.file, std::optional<std::string>(GetParam().file));
  else
    EXPECT_FALSE(line.file.has_value());
  if (GetParam().request == CommandLine::Request::kUsageError)
    EXPECT_EQ(line.unknown_option, GetParam().args.back());
  else
    EXPECT_EQ(line.unknown_option, "");
}

using R = CommandLine::Request;
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLineTest,
    ::testing::Values(LineCase{"none", {}, R::kRun, nullptr}, LineCase{"empty", {""}, R::kRun, nullptr},
                      LineCase{"empty_then_file", {"", "a.txt"}, R::kRun, "a.txt"},
                      LineCase{"second_ignored", {"a.txt", "b.txt"}, R::kRun, "a.txt"},
                      LineCase{"blanks_kept", {"my file.txt"}, R::kRun, "my file.txt"},
                      LineCase{"help", {"--help"}, R::kHelp, nullptr},
                      LineCase{"version", {"--version"}, R::kVersion, nullptr},
                      LineCase{"help_not_first", {"a.txt", "--help"}, R::kRun, "a.txt"},
                      LineCase{"dot_slash_help", {"./--help"}, R::kRun, "./--help"},
                      LineCase{"help_prefix", {"--helpme"}, R::kRun, "--helpme", "--helpme"},
                      LineCase{"dash", {"-"}, R::kRun, "-"},
                      LineCase{"unknown_long", {"--frobnicate"}, R::kUsageError, nullptr},
                      LineCase{"unknown_short", {"", "-h"}, R::kUsageError, nullptr},
                      LineCase{"help_prefix_missing", {"--helpme"}, R::kUsageError, nullptr},
                      LineCase{"double_dash", {"--"}, R::kUsageError, nullptr},
                      LineCase{"existing_dash_file", {"-x.txt"}, R::kRun, "-x.txt", "-x.txt"},
                      LineCase{"help_beats_a_file", {"--help"}, R::kHelp, nullptr, "--help"},
                      LineCase{"unknown_not_first", {"a.txt", "-h"}, R::kRun, "a.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineTextTest, HelpEndsWithTheReportAndHomePageLines) {
  const std::string help = HelpText();
  EXPECT_EQ(help.rfind("Usage: quelbix [FILE]\n", 0), 0u);
  EXPECT_NE(help.find("\n 64     usage error"), std::string::npos) << help;
  const std::string tail = std::string("Report bugs to: <") + kBugReportAddress +
                           ">\nQuelbix home page: <" + kHomePage + ">\n";
  ASSERT_GE(help.size(), tail.size());
  EXPECT_EQ(help.substr(help.size() - tail.size()), tail);
}

TEST(CommandLineTextTest, VersionNamesTheCopyrightAndTheLicence) {
  EXPECT_EQ(VersionText(), std::string("quelbix ") + kVersion +
                               "\nCopyright (C) 2026 Vorantic, Inc.\n"
                               "License MIT: <https://opensource.org/licenses/MIT>.\n"
                               "This is free software: you are free to change and redistribute it.\n"
                               "There is NO WARRANTY, to the extent permitted by law.\n");
}

TEST(CommandLineTextTest, UsageErrorNamesTheOptionAndTheFileHint) {
  EXPECT_EQ(UsageErrorText("-h"),
            "quelbix: unrecognized option '-h'\n"
            "Try 'quelbix --help' for more information; a file of that name is reached as './-h'.\n");
}

TEST(EditorArgumentsTest, RoundTripsLockMessagesAndStatus) {
  EditorRequest request;
  request.lock_fd = 3;
  request.messages = {"Error: Can't Open Source File", "a=b --exit-status=9"};
  request.exit_status = 1;
  std::vector<std::string> encoded = EncodeEditorRequest(request);
  std::vector<const char*> argv{"quelbix-editor"};
  for (const std::string& argument : encoded) argv.push_back(argument.c_str());
  const EditorRequest decoded = DecodeEditorRequest(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(decoded.lock_fd, 3);
  EXPECT_EQ(decoded.messages, request.messages);
  EXPECT_EQ(decoded.exit_status, 1);
}

TEST(EditorArgumentsTest, IgnoresWhatItDoesNotKnow) {
  const char* argv[] = {"quelbix-editor", "--lock-fd=x", "file.txt", "--exit-status=", "-platform"};
  const EditorRequest decoded = DecodeEditorRequest(5, argv);
  EXPECT_EQ(decoded.lock_fd, -1);
  EXPECT_TRUE(decoded.messages.empty());
  EXPECT_EQ(decoded.exit_status, 0);
}

}  // namespace
}  // namespace quelbix
