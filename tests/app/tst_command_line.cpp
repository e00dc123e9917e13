// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string_view>

#include "app/command_line.h"
#include "app/editor_arguments.h"
#include "app/version.h"

namespace quelbix {
namespace {

// Checks the command-line parser against a table of argument lists, then the help, man page,
// version and error texts, and last the arguments passed to the editor program. Each table row
// goes through Parse, which adds the program name and lets at most one name count as existing, so
// the outcome does not depend on the folder the tests run in. Fields that a row leaves out expect
// no files and no unknown option. The help and man page tests walk OptionTable, so an option added
// there without its text makes them fail.
struct LineCase {
  const char* name;
  std::vector<const char*> args;
  CommandLine::Request request;
  std::vector<std::string> files = {};
  const char* existing = nullptr;  // the one name that exists on disk, if any
  const char* unknown_option = "";
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class ParseCommandLineTest : public ::testing::TestWithParam<LineCase> {};

CommandLine Parse(std::vector<const char*> args, const char* existing = nullptr) {
  // Static, because the lambda below captures nothing and could not reach a local variable. It is
  // set anew on each call, so a name from one case does not leak into the next; null means that no
  // file exists.
  static const char* existing_name;
  existing_name = existing;
  std::vector<const char*> argv{"quelbix"};
  argv.insert(argv.end(), args.begin(), args.end());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(),
                          [](const char* path) { return existing_name && std::string_view(path) == existing_name; });
}

TEST_P(ParseCommandLineTest, FindsTheRequestAndTheFiles) {
  const LineCase& c = GetParam();
  const CommandLine line = Parse(c.args, c.existing);
  EXPECT_EQ(line.request, c.request);
  EXPECT_EQ(line.files, c.files);
  EXPECT_EQ(line.unknown_option, c.unknown_option);
  // Holds in both directions: a usage error must come with a text, and any other request must
  // leave the text empty.
  EXPECT_EQ(line.usage_error.empty(), c.request != CommandLine::Request::kUsageError) << line.usage_error;
}

using R = CommandLine::Request;
using Files = std::vector<std::string>;
// The rows pin down precedence. Leading empty arguments do not end the options, and two alone
// count as one empty file; a real operand does end them, so a later --help is an error. An unknown
// option that names an existing file is that file, but -vx, which starts with a known letter,
// stays an error even then. Help and version win over modes and unknown options, though not as the
// value of another option or after a double dash. After --keep, a double dash is the value, so the
// -x behind it is still read as an option.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLineTest,
    ::testing::Values(
        LineCase{"none", {}, R::kRun}, LineCase{"empty", {""}, R::kRun, Files{""}},
        LineCase{"only_empties", {"", ""}, R::kRun, Files{""}},
        LineCase{"empty_then_file", {"", "a.txt"}, R::kRun, Files{"", "a.txt"}},
        LineCase{"every_operand", {"a.txt", "b.txt"}, R::kRun, Files{"a.txt", "b.txt"}},
        LineCase{"empty_operands_kept", {"a.txt", "", "c"}, R::kRun, Files{"a.txt", "", "c"}},
        LineCase{"blanks_kept", {"my file.txt"}, R::kRun, Files{"my file.txt"}}, LineCase{"help", {"--help"}, R::kHelp},
        LineCase{"short_help", {"", "-h"}, R::kHelp}, LineCase{"version", {"--version"}, R::kVersion},
        LineCase{"short_version", {"-V"}, R::kVersion},
        LineCase{"options_clustered", {"-vv", "a"}, R::kRun, Files{"a"}},
        LineCase{"option_after_an_operand", {"a.txt", "--help"}, R::kUsageError, {}, nullptr, "--help"},
        LineCase{"existing_file_after_an_operand", {"a.txt", "-b"}, R::kRun, Files{"a.txt", "-b"}, "-b"},
        LineCase{"dot_slash_help", {"./--help"}, R::kRun, Files{"./--help"}},
        LineCase{"help_prefix", {"--helpme"}, R::kRun, Files{"--helpme"}, "--helpme"},
        LineCase{"filter", {"-"}, R::kRun, Files{"-"}},
        LineCase{"filter_with_options", {"-v", "--keep", "1", "-"}, R::kRun, Files{"-"}},
        LineCase{"filter_beside_a_file", {"a", "-"}, R::kUsageError},
        LineCase{"dash_file_after_double_dash", {"--", "-", "a"}, R::kUsageError},
        LineCase{"unknown_long", {"--frobnicate"}, R::kUsageError, {}, nullptr, "--frobnicate"},
        LineCase{"unknown_short", {"-x"}, R::kUsageError, {}, nullptr, "-x"},
        LineCase{"unknown_inside_a_cluster", {"-vx"}, R::kUsageError, {}, "-vx", "-vx"},
        LineCase{"help_prefix_missing", {"--helpme"}, R::kUsageError, {}, nullptr, "--helpme"},
        LineCase{"abbreviation_is_no_option", {"--he"}, R::kUsageError, {}, nullptr, "--he"},
        LineCase{"value_for_a_plain_option", {"--show=1"}, R::kUsageError, {}, nullptr, "--show=1"},
        LineCase{"double_dash_alone", {"--"}, R::kRun},
        LineCase{"double_dash_file", {"--", "a.txt"}, R::kRun, Files{"a.txt"}},
        LineCase{"double_dash_option_names", {"--", "--help", "-x"}, R::kRun, Files{"--help", "-x"}},
        LineCase{"value_that_looks_like_double_dash", {"--keep", "--", "-x"}, R::kUsageError, {}, nullptr, "-x"},
        LineCase{"existing_dash_file", {"-x.txt"}, R::kRun, Files{"-x.txt"}, "-x.txt"},
        LineCase{"help_beats_a_file", {"--help"}, R::kHelp, {}, "--help"},
        LineCase{"two_modes", {"--show", "--defaults"}, R::kUsageError}, LineCase{"show", {"--show"}, R::kShow},
        LineCase{"show_with_a_file", {"--show", "x"}, R::kUsageError},
        LineCase{"allow_with_a_file", {"--allow", "5", "notes.txt"}, R::kUsageError},
        LineCase{"help_wins_over_a_mode", {"--show", "--help"}, R::kHelp},
        LineCase{"help_wins_over_verbose", {"-v", "--help"}, R::kHelp},
        LineCase{"version_wins_over_an_unknown_option", {"--frobnicate", "-V"}, R::kVersion},
        LineCase{"help_in_a_cluster", {"-vh", "a"}, R::kHelp},
        LineCase{"help_as_a_value_is_no_help", {"--keep", "--help", "a"}, R::kRun, Files{"a"}},
        LineCase{"help_after_double_dash_is_a_file", {"--", "--help"}, R::kRun, Files{"--help"}},
        LineCase{"defaults", {"", "--defaults"}, R::kDefaults},
        LineCase{"allow_needs_a_list", {"--allow"}, R::kUsageError},
        LineCase{"check_needs_a_file", {"--check"}, R::kUsageError},
        LineCase{"check_of_an_empty_name", {"--check", ""}, R::kCheck, Files{""}},
        LineCase{"check_names", {"-l0", "--check", "a"}, R::kCheck, Files{"a"}},
        LineCase{"names_without_check", {"-l", "a"}, R::kUsageError},
        LineCase{"verbose_without_a_file", {"-v"}, R::kUsageError},
        LineCase{"keep_with_show", {"--keep", "1", "--show"}, R::kUsageError},
        LineCase{"progress_of_the_filter", {"--progress", "-"}, R::kUsageError},
        LineCase{"utf8_strip", {"--utf8", "a"}, R::kRun, Files{"a"}},
        LineCase{"utf8_filter", {"--utf8", "-"}, R::kRun, Files{"-"}},
        LineCase{"utf8_check", {"--check", "--utf8", "a"}, R::kCheck, Files{"a"}},
        LineCase{"utf8_without_a_file", {"--utf8"}, R::kUsageError},
        LineCase{"utf8_with_show", {"--utf8", "--show"}, R::kUsageError},
        LineCase{"wait_with_a_file", {"--wait", "1.5", "a"}, R::kRun, Files{"a"}},
        LineCase{"wait_not_a_number", {"--wait", "-1", "a"}, R::kUsageError},
        LineCase{"wait_two_points", {"--wait=1.2.3", "a"}, R::kUsageError}),
    [](const auto& info) { return std::string(info.param.name); });

// The options that carry a value, and --check with its files.
TEST(ParseCommandLineValuesTest, ListsAndFiles) {
  // Both ways to give a value, as the next argument or after an equals sign, must fill the same
  // field with the text unchanged.
  const struct {
    std::vector<const char*> args;
    R request;
    const char* list;
  } lists[] = {
      {{"--allow", "128-255"}, R::kAllow, "128-255"},
      {{"--allow=0x80"}, R::kAllow, "0x80"},
      {{"--set", "--help"}, R::kSet, "--help"},  // the value, not an option
      {{"--set", ""}, R::kSet, ""},              // the set command says why
  };
  for (const auto& c : lists) {
    const CommandLine line = Parse(c.args);
    EXPECT_EQ(line.request, c.request) << c.args[0];
    EXPECT_EQ(line.list, c.list) << c.args[0];
  }
  // An empty name among the files keeps its place, and ./--show is a file because it does not
  // start with a dash.
  const CommandLine check = Parse({"--check", "a", "", "./--show", "b"});
  EXPECT_EQ(check.request, R::kCheck);
  EXPECT_EQ(check.files, (std::vector<std::string>{"a", "", "./--show", "b"}));
  // No file counts as existing here, so -x is taken as a file because of the double dash alone.
  EXPECT_EQ(Parse({"--check", "--", "-x"}).files, std::vector<std::string>{"-x"});
  EXPECT_EQ(Parse({"--allow"}).usage_error,
            "quelbix: option '--allow' needs a LIST argument\nTry 'quelbix --help' for more information.\n");
  // The value of --keep stays text, while that of --wait is already a number; 0.25 has an exact
  // binary form, so comparing for equality is sound.
  const CommandLine strip = Parse({"-v", "--progress", "--keep=9,10", "--wait", "0.25", "a"});
  EXPECT_TRUE(strip.verbose);
  EXPECT_TRUE(strip.progress);
  EXPECT_EQ(strip.keep, std::optional<std::string>("9,10"));
  EXPECT_EQ(strip.wait_seconds, std::optional<double>(0.25));
  // No -l is given: -0 must turn on names_only by itself.
  const CommandLine names = Parse({"--check", "-0", "a"});
  EXPECT_TRUE(names.names_only) << "-0 prints names";
  EXPECT_TRUE(names.null_names);
}

// A settings command with a file is refused before anything is read or
// saved: someone who meant to strip the file would change the machine's set.
TEST(CommandLineTextTest, ASettingsCommandWithAFileNamesItQuoted) {
  // The 0 is the list, so only the two arguments after it are named as files. The line break is
  // written as an escape between two quoted parts, which keeps the message on one line and still
  // reads as the same name in a shell such as bash.
  EXPECT_EQ(Parse({"--deny", "0", "b c", "d\ne"}).usage_error,
            "quelbix: option '--deny' takes no FILE, but was given 'b c' 'd'$'\\n''e' (to strip with a set for this "
            "run alone: --keep LIST FILE)\nTry 'quelbix --help' for more information.\n");
}

// Every option of the table is in the help, with its short name and value,
// and getopt_long takes it by that name.
TEST(CommandLineTextTest, HelpListsEveryOption) {
  const std::string help = HelpText();
  for (const OptionSpec& spec : OptionTable()) {
    // Builds the entry as the help shows it: a value follows the long name after a space, as in
    // --keep LIST, and a short name goes in front, as in -h, --help.
    std::string shown = std::string("--") + spec.name + (spec.argument ? std::string(" ") + spec.argument : "");
    if (spec.short_name != 0) shown = std::string("-") + spec.short_name + ", " + shown;
    // The blank after the name matters: without it, an option would also be found as the beginning
    // of a longer one.
    EXPECT_NE(help.find("  " + shown + " "), std::string::npos) << shown;
    const std::string whole = std::string("--") + spec.name;
    // args keeps only a pointer into whole, which therefore has to live until Parse returns.
    std::vector<const char*> args{whole.c_str()};
    if (spec.argument) args.push_back("1");
    // Some options refuse a file or the value 1, and the parse may then end in a usage error. That
    // is fine here, as only an unrecognized name fails the check.
    args.push_back("a");
    EXPECT_TRUE(Parse(args).unknown_option.empty()) << whole;
  }
  // The bare double dash has no long name that the loop could look for, so its line is checked
  // apart.
  EXPECT_NE(help.find("\n  --  "), std::string::npos);
}

// The man page has an entry (".TP" and the option's tag) for every option of
// the table, long and short.
std::string Roff(const std::string& text) {
  // In roff a plain dash may be printed as a hyphen, while an escaped one is a true minus sign
  // that can be searched for and copied. So --utf8 is looked for as \-\-utf8.
  std::string out;
  for (const char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

TEST(CommandLineTextTest, TheManPageListsEveryOption) {
  std::ifstream in(QUELBIX_MAN_PAGE);
  // Stops here when the page cannot be opened, instead of reporting every option as missing.
  ASSERT_TRUE(in) << QUELBIX_MAN_PAGE;
  // The extra parentheses around the first iterator keep this from being read as the declaration
  // of a function.
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const OptionSpec& spec : OptionTable()) {
    const std::string name = Roff(std::string("--") + spec.name);
    std::string tag;
    // The short name decides first, and the tag then holds both names but no value, even for an
    // option that takes one: .BR \-h ", " \-\-help. Without a short name, a value is joined on, as
    // in .BI \-\-allow " LIST".
    if (spec.short_name != 0)
      tag = ".BR " + Roff(std::string("-") + spec.short_name) + " \", \" " + name;
    else if (spec.argument != nullptr)
      tag = ".BI " + name + " \" " + spec.argument + "\"";
    else
      tag = ".B " + name;
    // The line breaks on both sides pin the tag to a whole line directly below .TP, so a mention
    // in running text does not count.
    EXPECT_NE(page.find(".TP\n" + tag + "\n"), std::string::npos) << tag;
  }
}

TEST(CommandLineTextTest, HelpEndsWithTheReportAndHomePageLines) {
  const std::string help = HelpText();
  // Searching backwards from position 0 can match only at the very start, so this tests what the
  // text begins with.
  EXPECT_EQ(help.rfind("Usage: quelbix [OPTION]... FILE...\n", 0), 0u);
  EXPECT_NE(help.find("\n 64     usage error"), std::string::npos) << help;
  const std::string tail =
      std::string("Report bugs to: <") + kBugReportAddress + ">\nQuelbix home page: <" + kHomePage + ">\n";
  // Has to stop the test: with a shorter help, the subtraction below would wrap around and substr
  // would throw.
  ASSERT_GE(help.size(), tail.size());
  EXPECT_EQ(help.substr(help.size() - tail.size()), tail);
}

TEST(CommandLineTextTest, VersionNamesTheCopyrightAndTheLicence) {
  // The text is compared whole, with only the version number taken from the program, so a change
  // to any of its wording has to be made here too.
  EXPECT_EQ(VersionText(), std::string("quelbix ") + kVersion +
                               "\nCopyright (C) 2026 Vorantic, Inc.\n"
                               "License MIT: <https://opensource.org/licenses/MIT>.\n"
                               "This is free software: you are free to change and redistribute it.\n"
                               "There is NO WARRANTY, to the extent permitted by law.\n");
}

TEST(CommandLineTextTest, UsageErrorNamesTheOptionAndTheFileHint) {
  // The text is built for whatever name it is given. The parser knows -h as help, yet here it is
  // called unrecognized, so deciding that is up to the caller.
  EXPECT_EQ(UsageErrorText("-h"),
            "quelbix: unrecognized option '-h'\n"
            "Try 'quelbix --help' for more information; a file of that name is reached as './-h'.\n");
}

TEST(EditorArgumentsTest, RoundTripsLockMessagesAndStatus) {
  EditorRequest request;
  request.lock_fd = 3;
  // Messages with blanks, an apostrophe and an equals sign must come back unchanged. The second
  // also contains what looks like a status argument, which must not replace the real status of 1.
  request.messages = {"Error: Can't Open Source File", "a=b --exit-status=9"};
  request.exit_status = 1;
  std::vector<std::string> encoded = EncodeEditorRequest(request);
  std::vector<const char*> argv{"quelbix-editor"};
  // These pointers lead into the strings of encoded, which must stay unchanged until the decoding
  // is done.
  for (const std::string& argument : encoded) argv.push_back(argument.c_str());
  const EditorRequest decoded = DecodeEditorRequest(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(decoded.lock_fd, 3);
  EXPECT_EQ(decoded.messages, request.messages);
  EXPECT_EQ(decoded.exit_status, 1);
}

TEST(EditorArgumentsTest, IgnoresWhatItDoesNotKnow) {
  // A descriptor that is no number, a plain file name, an empty status and a foreign option: none
  // may stop the decoding or change a field.
  const char* argv[] = {"quelbix-editor", "--lock-fd=x", "file.txt", "--exit-status=", "-platform"};
  const EditorRequest decoded = DecodeEditorRequest(5, argv);
  // The value for no lock is -1, since 0 is a valid descriptor.
  EXPECT_EQ(decoded.lock_fd, -1);
  EXPECT_TRUE(decoded.messages.empty());
  EXPECT_EQ(decoded.exit_status, 0);
}

}  // namespace
}  // namespace quelbix
