#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/editor_arguments.h"

namespace quelbix {
namespace {

struct LineCase {
  const char* name;
  std::vector<const char*> args;
  CommandLine::Request request;
  const char* file;  // null: none
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class ParseCommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseCommandLineTest, FindsTheRequestAndTheFirstFile) {
  std::vector<const char*> argv{"quelbix"};
  argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
  const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(line.request, GetParam().request);
  if (GetParam().file)
    EXPECT_EQ(line.file, std::optional<std::string>(GetParam().file));
  else
    EXPECT_FALSE(line.file.has_value());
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
                      LineCase{"help_prefix", {"--helpme"}, R::kRun, "--helpme"},
                      LineCase{"dash", {"-"}, R::kRun, "-"}),
    [](const auto& info) { return std::string(info.param.name); });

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
