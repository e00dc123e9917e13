// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// quelbix-settings-helper as a program: the one request it takes on stdin,
// and the folder it writes below, also as pkexec starts it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "helper/settings_helper.h"
#include "settings/char_table.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::Child;
using testing::ChildOptions;
using testing::ReadFile;
using testing::WriteFile;

// Runs the settings helper as a child process and checks its exit status, its printed text and the
// file it leaves behind. Run stores a request in one scratch folder, feeds it to the helper and
// points the helper's settings at a second scratch folder; the tests then compare Output and the
// settings file. Output belongs to the latest Run, so it has to be read before the next one. Two
// tests go around Run: one calls ParseHelperRequest directly, the other starts the helper through
// unshare.
Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Two entries differ from the default set, so writing the defaults instead of the request would
// show. The 2 also shows whether entries are kept byte for byte rather than reduced to 0 and 1.
Bytes SomeTable() {
  CharTable table = DefaultSet();
  table['A'] = 0;
  table[0xe9] = 2;
  return Bytes(table.begin(), table.end());
}

class SettingsHelperTest : public ::testing::Test {
 protected:
  // Runs the helper with input on stdin; the exit status.
  int Run(const Bytes& input, std::vector<std::string> extra_env = {}, std::vector<std::string> args = {}) {
    WriteFile(dir_ / "input", input);
    ChildOptions options;
    options.args = std::move(args);
    options.env = {"QUELBIX_SETTINGS_DIR=" + config_.path()};
    options.env.insert(options.env.end(), extra_env.begin(), extra_env.end());
    options.input_path = dir_ / "input";
    options.output_path = dir_ / "output.txt";
    // Without this, a run that creates no output file would be judged by the text of the run
    // before it.
    std::filesystem::remove(dir_ / "output.txt");
    return Child(Helper(), options).Wait();
  }
  // A missing output file reads as empty text, the same as a run that printed nothing.
  std::string Output() const {
    const Bytes output = testing::Exists(dir_ / "output.txt") ? ReadFile(dir_ / "output.txt") : Bytes();
    return std::string(output.begin(), output.end());
  }
  static std::string Helper() { return testing::BinDir() + "/quelbix-settings-helper"; }
  std::string Settings() const { return config_.path() + "/Vorantic/Quelbix/Quelbix.dat"; }
  std::string SettingsFolder() const { return config_.path() + "/Vorantic/Quelbix"; }

  testing::TempDir dir_;
  testing::TempDir config_;
};

TEST(ParseHelperRequestTest, TakesATableOrTheWordDelete) {
  std::string error;
  const Bytes table = SomeTable();
  // The string is built from iterators because entry 0 of the table is a zero byte, at which a C
  // string would end.
  const auto write = ParseHelperRequest(std::string(table.begin(), table.end()), error);
  ASSERT_TRUE(write);
  EXPECT_EQ(write->kind, HelperRequest::Kind::kWrite);
  EXPECT_TRUE(std::equal(table.begin(), table.end(), write->table.begin()));
  const auto remove = ParseHelperRequest("delete", error);
  ASSERT_TRUE(remove);
  EXPECT_EQ(remove->kind, HelperRequest::Kind::kDelete);
}

TEST_F(SettingsHelperTest, WritesTheTableAsAReadableFile) {
  const Bytes table = SomeTable();
  // The child inherits this umask, which would cut 0644 to 0600 and 0755 to 0700 if the helper
  // relied on creation modes alone. It is put back before any check can leave the test.
  const mode_t umask = ::umask(077);
  const int status = Run(table);
  ::umask(umask);
  EXPECT_EQ(status, 0) << Output();
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(ReadFile(Settings()), table);
  struct stat info {};
  ASSERT_EQ(::stat(Settings().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  ASSERT_EQ(::stat(SettingsFolder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u) << "every user reads the folder, whatever the umask";
  // Replaced whole, through a temporary file that does not stay.
  Bytes second = table;
  // Entry 0 is 0 in the first table, so this one byte tells the second write from the first.
  second[0] = 1;
  EXPECT_EQ(Run(second), 0) << Output();
  EXPECT_EQ(ReadFile(Settings()), second);
  EXPECT_EQ(testing::ListFolder(SettingsFolder()), std::vector<std::string>{"Quelbix.dat"});
}

TEST_F(SettingsHelperTest, DeleteRemovesTheFileAndAMissingFileIsFine) {
  ASSERT_EQ(Run(SomeTable()), 0) << Output();
  EXPECT_EQ(Run(AsBytes("delete")), 0) << Output();
  EXPECT_FALSE(testing::Exists(Settings()));
  // The file is already gone here, and the helper must still exit with 0 and print nothing.
  EXPECT_EQ(Run(AsBytes("delete")), 0) << Output();
  EXPECT_EQ(Output(), "");
}

struct RefusedCase {
  const char* name;
  Bytes input;
  std::vector<std::string> args;
};

// Whatever is not exactly one request leaves the file as it was.
TEST_F(SettingsHelperTest, RefusesAnythingButOneRequest) {
  const Bytes table = SomeTable();
  Bytes longer = table;
  longer.push_back('\n');
  const std::vector<RefusedCase> cases = {
      {"empty", {}, {}},
      {"255 bytes", Bytes(table.begin(), table.end() - 1), {}},
      {"257 bytes", longer, {}},
      {"a megabyte", Bytes(1 << 20, 1), {}},
      {"delete with a line break", AsBytes("delete\n"), {}},
      {"DELETE", AsBytes("DELETE"), {}},
      {"unknown word", AsBytes("write"), {}},
      {"a path argument", table, {"/tmp/elsewhere.dat"}},
  };
  // A valid table is stored first, so that each refusal below can be checked against known
  // content.
  ASSERT_EQ(Run(table), 0) << Output();
  for (const RefusedCase& c : cases) {
    // Status 2 means a refused request; a failed write ends with 1 and success with 0.
    EXPECT_EQ(Run(c.input, {}, c.args), 2) << c.name;
    const std::string output = Output();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix check.
    EXPECT_EQ(output.rfind("quelbix-settings-helper: refused: ", 0), 0u) << c.name << ": " << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.name << ": one line";
    EXPECT_EQ(ReadFile(Settings()), table) << c.name;
  }
  EXPECT_FALSE(testing::Exists("/tmp/elsewhere.dat"));
}

TEST_F(SettingsHelperTest, AFailedWriteSaysWhyInOneLine) {
  // A file where the configuration folder should be: nothing can be made below it.
  ::rmdir(config_.path().c_str());
  // The error comes from the path not being a folder, not from permissions, so it also occurs when
  // the tests run as root.
  WriteFile(config_.path(), AsBytes("not a folder"));
  EXPECT_EQ(Run(SomeTable()), 1);
  EXPECT_EQ(Output(),
            "quelbix-settings-helper: Cannot create folder \"" + config_.path() + "/Vorantic\". Not a directory\n");
  ::unlink(config_.path().c_str());
  ::mkdir(config_.path().c_str(), 0700);
}

// Under pkexec ($PKEXEC_UID set) the folder is /etc/xdg, whatever
// $QUELBIX_SETTINGS_DIR says. Run in a private mount namespace with a tmpfs over
// /etc/xdg, so the machine's own folder is never touched.
TEST_F(SettingsHelperTest, UnderPkexecOnlyEtcXdgIsUsed) {
  const Bytes table = SomeTable();
  WriteFile(dir_ / "input", table);
  WriteFile(dir_ / "delete", AsBytes("delete"));
  // In the script $0 is the helper and $1 the scratch folder, the two arguments that follow it
  // below. Results are copied to $1 because the tmpfs is unmounted on exit. With set -e a failing
  // helper ends the script with a nonzero status.
  const std::string script =
      "set -e; mount -t tmpfs -o mode=0755 quelbix-test /etc/xdg; trap 'umount /etc/xdg' EXIT; "
      "PKEXEC_UID=65534 \"$0\" < \"$1/input\"; "
      "cp /etc/xdg/Vorantic/Quelbix/Quelbix.dat \"$1/seen.dat\"; "
      "stat -c %a /etc/xdg/Vorantic/Quelbix/Quelbix.dat > \"$1/mode\"; "
      "PKEXEC_UID=65534 \"$0\" < \"$1/delete\"; "
      "if [ -e /etc/xdg/Vorantic/Quelbix/Quelbix.dat ]; then echo left > \"$1/left\"; fi";
  ChildOptions options;
  options.args = {"--mount", "--propagation", "private", "sh", "-c", script, Helper(), dir_.path()};
  options.env = {"QUELBIX_SETTINGS_DIR=" + config_.path()};
  options.output_path = dir_ / "output.txt";
  // The machine may have a settings file of its own, so its presence is compared before and after
  // instead of being expected either way.
  const bool real_file_before = testing::Exists("/etc/xdg/Vorantic/Quelbix/Quelbix.dat");

  ASSERT_EQ(Child("/usr/bin/unshare", options).Wait(), 0) << Output();
  EXPECT_EQ(ReadFile(dir_ / "seen.dat"), table);
  EXPECT_EQ(ReadFile(dir_ / "mode"), AsBytes("644\n"));
  EXPECT_FALSE(testing::Exists(dir_ / "left")) << "delete under pkexec left the file";
  EXPECT_FALSE(testing::Exists(Settings())) << "QUELBIX_SETTINGS_DIR was honoured under pkexec";
  EXPECT_EQ(testing::Exists("/etc/xdg/Vorantic/Quelbix/Quelbix.dat"), real_file_before);
}

}  // namespace
}  // namespace quelbix
