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
  std::vector<std::string> ignored = {};
  const char* unknown_option = "";
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class ParseCommandLineTest : public ::testing::TestWithParam<LineCase> {};

CommandLine Parse(std::vector<const char*> args, const char* existing = nullptr) {
  static const char* existing_name;
  existing_name = existing;
  std::vector<const char*> argv{"quelbix"};
  argv.insert(argv.end(), args.begin(), args.end());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), [](const char* path) {
    return existing_name && std::string_view(path) == existing_name;
  });
}

TEST_P(ParseCommandLineTest, FindsTheRequestAndTheFirstFile) {
  const LineCase& c = GetParam();
  const CommandLine line = Parse(c.args, c.existing);
  EXPECT_EQ(line.request, c.request);
  if (c.file)
    EXPECT_EQ(line.file, std::optional<std::string>(c.file));
  else
    EXPECT_FALSE(line.file.has_value());
  EXPECT_EQ(line.ignored, c.ignored);
  EXPECT_EQ(line.unknown_option, c.unknown_option);
  EXPECT_EQ(line.usage_error.empty(), c.request != CommandLine::Request::kUsageError) << line.usage_error;
}

using R = CommandLine::Request;
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLineTest,
    ::testing::Values(LineCase{"none", {}, R::kRun, nullptr}, LineCase{"empty", {""}, R::kRun, nullptr},
                      LineCase{"empty_then_file", {"", "a.txt"}, R::kRun, "a.txt"},
                      LineCase{"second_ignored", {"a.txt", "b.txt"}, R::kRun, "a.txt", nullptr, {"b.txt"}},
                      LineCase{"empty_extras_unnamed", {"a.txt", "", "c"}, R::kRun, "a.txt", nullptr, {"c"}},
                      LineCase{"blanks_kept", {"my file.txt"}, R::kRun, "my file.txt"},
                      LineCase{"help", {"--help"}, R::kHelp, nullptr},
                      LineCase{"version", {"--version"}, R::kVersion, nullptr},
                      LineCase{"help_not_first", {"a.txt", "--help"}, R::kRun, "a.txt", nullptr, {"--help"}},
                      LineCase{"dot_slash_help", {"./--help"}, R::kRun, "./--help"},
                      LineCase{"help_prefix", {"--helpme"}, R::kRun, "--helpme", "--helpme"},
                      LineCase{"dash", {"-"}, R::kRun, "-"},
                      LineCase{"unknown_long", {"--frobnicate"}, R::kUsageError, nullptr, nullptr, {}, "--frobnicate"},
                      LineCase{"unknown_short", {"", "-h"}, R::kUsageError, nullptr, nullptr, {}, "-h"},
                      LineCase{"help_prefix_missing", {"--helpme"}, R::kUsageError, nullptr, nullptr, {}, "--helpme"},
                      LineCase{"abbreviation_is_no_option", {"--he"}, R::kUsageError, nullptr, nullptr, {}, "--he"},
                      LineCase{"value_for_a_plain_option", {"--show=1"}, R::kUsageError, nullptr, nullptr, {}, "--show=1"},
                      LineCase{"double_dash_alone", {"--"}, R::kRun, nullptr},
                      LineCase{"double_dash_file", {"--", "a.txt"}, R::kRun, "a.txt"},
                      LineCase{"double_dash_option_name", {"--", "--help"}, R::kRun, "--help"},
                      LineCase{"double_dash_extras", {"--", "-x", "y"}, R::kRun, "-x", nullptr, {"y"}},
                      LineCase{"existing_dash_file", {"-x.txt"}, R::kRun, "-x.txt", "-x.txt"},
                      LineCase{"help_beats_a_file", {"--help"}, R::kHelp, nullptr, "--help"},
                      LineCase{"unknown_not_first", {"a.txt", "-h"}, R::kRun, "a.txt", nullptr, {"-h"}},
                      LineCase{"show", {"--show"}, R::kShow, nullptr},
                      LineCase{"show_extras", {"--show", "x"}, R::kShow, nullptr, nullptr, {"x"}},
                      LineCase{"defaults", {"", "--defaults"}, R::kDefaults, nullptr},
                      LineCase{"allow_needs_a_list", {"--allow"}, R::kUsageError, nullptr},
                      LineCase{"check_needs_a_file", {"--check"}, R::kUsageError, nullptr},
                      LineCase{"check_of_empty_names", {"--check", ""}, R::kUsageError, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The options that carry a value, and --check with its files.
TEST(ParseCommandLineValuesTest, ListsAndFiles) {
  const struct {
    std::vector<const char*> args;
    R request;
    const char* list;
    std::vector<std::string> ignored;
  } lists[] = {
      {{"--allow", "128-255"}, R::kAllow, "128-255", {}},
      {{"--allow=0x80"}, R::kAllow, "0x80", {}},
      {{"--deny", "0", "more"}, R::kDeny, "0", {"more"}},
      {{"--set", "--help"}, R::kSet, "--help", {}},  // the value, not an option
      {{"--set", ""}, R::kSet, "", {}},             // the set command says why
  };
  for (const auto& c : lists) {
    const CommandLine line = Parse(c.args);
    EXPECT_EQ(line.request, c.request) << c.args[0];
    EXPECT_EQ(line.list, c.list) << c.args[0];
    EXPECT_EQ(line.ignored, c.ignored) << c.args[0];
  }
  const CommandLine check = Parse({"--check", "a", "", "--show", "-", "b"});
  EXPECT_EQ(check.request, R::kCheck);
  EXPECT_EQ(check.files, (std::vector<std::string>{"a", "--show", "-", "b"}));
  EXPECT_TRUE(check.ignored.empty());
  EXPECT_EQ(Parse({"--check", "--", "-x"}).files, std::vector<std::string>{"-x"});
  EXPECT_EQ(Parse({"--allow"}).usage_error,
            "quelbix: option '--allow' needs a LIST argument\nTry 'quelbix --help' for more information.\n");
}

TEST(CommandLineTextTest, TheIgnoredOperandsAreNamedQuoted) {
  EXPECT_EQ(IgnoredOperandsText(Parse({"a", "b c", "d\ne"})),
            "quelbix: warning: ignoring the extra operands 'b c' 'd'$'\\n''e' "
            "(one FILE at a time; with find, use -exec quelbix {} \\;)");
  EXPECT_EQ(IgnoredOperandsText(Parse({"--show", "x"})), "quelbix: warning: ignoring the extra operand 'x'");
}

// Every option is in the help.
TEST(CommandLineTextTest, HelpListsEveryOption) {
  const std::string help = HelpText();
  for (const char* option : {"--show", "--allow LIST", "--deny LIST", "--set LIST", "--defaults",
                             "--check FILE...", "--help", "--version", "  --  "})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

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
