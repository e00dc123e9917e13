// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The program as a server's shell and scripts use it: the allowed set shown,
// changed and reset, files checked, and the conventions scripts rely on.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <fcntl.h>
#include <filesystem>

#include "settings/char_table.h"
#include "tests/support/child_process.h"
#include "tests/support/program_sandbox.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::Child;
using testing::ChildOptions;
using testing::Filtered;
using testing::ReadFile;
using testing::WriteFile;

const Bytes kMixed = {'H', 'i', 0, '\t', 0x7f, 'y', 0xe9, '\n', 1, '~', '\r', 0xff, ' '};

class ShellCommandTest : public testing::ProgramSandbox {
 protected:
  // Runs quelbix with stdout and stderr in separate files.
  int Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
    std::filesystem::remove(OutputPath());
    std::filesystem::remove(dir_ / "stdout.txt");
    ChildOptions options = Options({"-c", "exec \"$0\" \"$@\" >\"$STDOUT_FILE\""});
    options.args.push_back(Program());
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.env.push_back("STDOUT_FILE=" + dir_ / "stdout.txt");
    options.env.insert(options.env.end(), env.begin(), env.end());
    return Child("/bin/sh", options).Wait();
  }
  std::string Stdout() const { return Text(dir_ / "stdout.txt"); }
  // Run sends stdout apart: the output is what the run said on stderr.
  std::string Stderr() const { return Output(); }
  std::string ShownSettings() const { return "'" + SettingsFolder() + "/Quelbix.dat'"; }
  CharTable Saved() const {
    const Bytes bytes = ReadFile(Settings());
    CharTable table{};
    EXPECT_EQ(bytes.size(), table.size());
    std::copy_n(bytes.begin(), std::min(bytes.size(), table.size()), table.begin());
    return table;
  }
};

// Quiet on stderr, as a command that succeeds is; -v says where it is from.
TEST_F(ShellCommandTest, ShowPrintsTheBuiltInSetAndSaysSoWhenAsked) {
  EXPECT_EQ(Run({"--show"}), 0) << Stderr();
  EXPECT_EQ(Stdout(), "9-10,13,32-126\n");
  EXPECT_EQ(Stderr(), "");
  EXPECT_EQ(Run({"-v", "--show"}), 0) << Stderr();
  EXPECT_EQ(Stdout(), "9-10,13,32-126\n");
  EXPECT_EQ(Stderr(), "quelbix: the built-in set (there is no settings file " + ShownSettings() + ")\n");
}

// What --show prints feeds --set: a round trip through the settings file.
TEST_F(ShellCommandTest, SetTakesWhatShowPrints) {
  EXPECT_EQ(Run({"--set", "0x41-0x5a,0,200-255"}), 0) << Stderr();
  EXPECT_EQ(Stderr(), "");
  EXPECT_EQ(Run({"--show", "--verbose"}), 0) << Stderr();
  const std::string shown = Stdout();
  EXPECT_EQ(shown, "0,65-90,200-255\n");
  EXPECT_EQ(Stderr(), "quelbix: the allowed set of the settings file " + ShownSettings() + "\n");
  const CharTable first = Saved();

  std::filesystem::remove(Settings());
  EXPECT_EQ(Run({"--set", shown.substr(0, shown.size() - 1)}), 0) << Stderr();
  EXPECT_EQ(Saved(), first);
  for (unsigned value = 0; value < 256; ++value)
    EXPECT_EQ(first[value], value == 0 || (value >= 65 && value <= 90) || value >= 200 ? 1 : 0) << value;
}

// Entries the command does not touch keep their stored value, a 2 included,
// and an allowed entry stays as stored.
TEST_F(ShellCommandTest, AllowAndDenyKeepAStoredTwo) {
  CharTable table = DefaultSet();
  table['A'] = 2;
  table['B'] = 2;
  SaveSettings(table);
  EXPECT_EQ(Run({"--allow", "0x80-0x81,65"}), 0) << Stderr();
  CharTable expected = table;
  expected[0x80] = expected[0x81] = 1;
  EXPECT_EQ(Saved(), expected);
  EXPECT_EQ(Run({"--deny", "66,9"}), 0) << Stderr();
  expected['B'] = expected[9] = 0;
  EXPECT_EQ(Saved(), expected);
  EXPECT_EQ(Saved()['A'], 2);
  EXPECT_EQ(Run({"--set", "65,0x80"}), 0) << Stderr();
  CharTable exact{};
  exact['A'] = 2;
  exact[0x80] = 1;
  EXPECT_EQ(Saved(), exact);
}

TEST_F(ShellCommandTest, DefaultsDeletesTheFileAndASetEqualToThemToo) {
  CharTable table = DefaultSet();
  table[0] = 1;
  SaveSettings(table);
  EXPECT_EQ(Run({"--defaults"}), 0) << Stderr();
  EXPECT_FALSE(testing::Exists(Settings()));
  EXPECT_EQ(Run({"--defaults"}), 0) << "nothing to delete: " << Stderr();
  SaveSettings(table);
  EXPECT_EQ(Run({"--deny", "0"}), 0) << Stderr();
  EXPECT_FALSE(testing::Exists(Settings())) << "the built-in set is kept as no file";
}

TEST_F(ShellCommandTest, ABadListIsAUsageErrorAndSavesNothing) {
  SaveSettings(DefaultSet());
  const Bytes before = ReadFile(Settings());
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"--allow", "tab"}, "'tab' is not a byte value"},       {{"--deny", "256"}, "'256': 256 is past 255"},
      {{"--set", "20-10"}, "'20-10' is a reversed range"},     {{"--set", ""}, "the list is empty"},
      {{"--allow"}, "option '--allow' needs a LIST argument"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), 64) << c.args[0];
    EXPECT_NE(Stderr().find(c.said), std::string::npos) << Stderr();
    EXPECT_EQ(Stderr().rfind("quelbix: ", 0), 0u) << Stderr();
    EXPECT_EQ(ReadFile(Settings()), before);
  }
}

// Root's umask 077 must not leave folders that other users cannot enter.
TEST_F(ShellCommandTest, AUmaskOf077StillGivesFoldersEveryoneCanRead) {
  EXPECT_EQ(Run({"--allow", "0"}, {}), 0);
  std::filesystem::remove_all(config_.path() + "/Vorantic");
  ChildOptions options = Options({"-c", "umask 077; exec \"$0\" --allow 0", Program()});
  ASSERT_EQ(Child("/bin/sh", options).Wait(), 0) << Stderr();
  for (const std::string& path : {config_.path() + "/Vorantic", SettingsFolder(), Settings()}) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_mode & 07777, S_ISDIR(info.st_mode) ? 0755u : 0644u) << path;
  }
}

// A read-only file system: the folder that cannot be made says why itself.
TEST_F(ShellCommandTest, AReadOnlyFolderFailsWithItsOwnReason) {
  const std::string script =
      "set -e; mount -t tmpfs -o ro,mode=0755 quelbix-test \"$1\"; trap 'umount \"$1\"' EXIT; "
      "\"$0\" --allow 0 2>\"$2\" && exit 9 || echo $? >\"$3\"";
  ChildOptions options;
  options.args = {"--mount", "--propagation", "private",      "sh",         "-c",
                  script,    Program(),       config_.path(), OutputPath(), dir_ / "status"};
  options.env = {"QUELBIX_SETTINGS_DIR=" + config_.path(), "XDG_RUNTIME_DIR=" + runtime_.path()};
  ASSERT_EQ(Child("/usr/bin/unshare", options).Wait(), 0) << Stderr();
  EXPECT_EQ(Text(dir_ / "status"), "1\n");
  EXPECT_EQ(Stderr(), "quelbix: cannot create folder '" + config_.path() + "/Vorantic': Read-only file system\n");
}

// A user who may not write the folder is told which and how.
TEST_F(ShellCommandTest, ANormalUserIsToldThatSavingNeedsRoot) {
  const uid_t user = 65534;
  SaveSettings(DefaultSet());
  for (const std::string& folder : {dir_.path(), config_.path(), config_.path() + "/Vorantic"})
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(::chown(runtime_.path().c_str(), user, user), 0);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  const Bytes before = ReadFile(Settings());
  for (const char* command : {"--allow", "--defaults"}) {
    ChildOptions options = Options({"--reuid=65534", "--regid=65534", "--clear-groups", Program(), command});
    if (std::string(command) == "--allow") options.args.push_back("128-255");
    std::filesystem::remove(OutputPath());
    EXPECT_EQ(Child("/usr/bin/setpriv", options).Wait(), 1) << Stderr();
    const std::string expected_sudo =
        std::string(command) == "--allow" ? "sudo quelbix --allow '128-255'" : "sudo quelbix --defaults";
    EXPECT_EQ(Stderr(), "quelbix: the settings folder '" + SettingsFolder() +
                            "' is not writable; saving the set needs root: " + expected_sudo + "\n");
    EXPECT_EQ(ReadFile(Settings()), before);
  }
  // Reading needs no more than reading.
  ChildOptions show = Options({"--reuid=65534", "--regid=65534", "--clear-groups", Program(), "--show"});
  std::filesystem::remove(OutputPath());
  EXPECT_EQ(Child("/usr/bin/setpriv", show).Wait(), 0) << Stderr();
}

// A Kubuntu Plasma session's folders do not move the file: the CLI reads
// /etc/xdg, which a tmpfs in a private mount namespace stands in for.
TEST_F(ShellCommandTest, ADesktopsConfigFoldersDoNotMoveTheSettings) {
  const std::string script =
      "set -e; mount -t tmpfs -o mode=0755 quelbix-test /etc/xdg; trap 'umount /etc/xdg' EXIT; "
      "mkdir -p /etc/xdg/xdg-plasma/Vorantic/Quelbix /etc/xdg/Vorantic/Quelbix; "
      "printf '\\001\\001' > /etc/xdg/xdg-plasma/Vorantic/Quelbix/Quelbix.dat; "
      "\"$0\" --allow 1 >/dev/null; \"$0\" \"$1\"; "
      "XDG_CONFIG_DIRS=/etc/xdg/xdg-plasma \"$0\" --show > \"$2\"";
  const std::string path = dir_ / "a.txt";
  WriteFile(path, {'A', 1, 'B', 0, 'C'});
  ChildOptions options;
  options.args = {"--mount", "--propagation", "private", "sh", "-c", script, Program(), path, dir_ / "shown"};
  options.env = {"XDG_CONFIG_DIRS=/etc/xdg/xdg-plasma:/etc/xdg:/usr/share/kubuntu-default-settings/kf5-settings",
                 "XDG_RUNTIME_DIR=" + runtime_.path()};
  options.output_path = OutputPath();
  const bool real_file_before = testing::Exists("/etc/xdg/Vorantic/Quelbix/Quelbix.dat");
  ASSERT_EQ(Child("/usr/bin/unshare", options).Wait(), 0) << Stderr();
  EXPECT_EQ(ReadFile(path), (Bytes{'A', 1, 'B', 'C'})) << "the set saved in /etc/xdg is the one in force";
  EXPECT_EQ(Text(dir_ / "shown"), "1,9-10,13,32-126\n");
  EXPECT_EQ(testing::Exists("/etc/xdg/Vorantic/Quelbix/Quelbix.dat"), real_file_before);
}

TEST_F(ShellCommandTest, ARelativeSettingsDirIsIgnoredWithAWarning) {
  ChildOptions options = Options({"--show"});
  options.env[0] = "QUELBIX_SETTINGS_DIR=relative/dir";
  // The built-in folder is read then, so only the warning is checked.
  Child(Program(), options).Wait();
  EXPECT_EQ(Stderr().rfind("quelbix: warning: $QUELBIX_SETTINGS_DIR (relative/dir) is not an absolute folder, "
                           "so it is ignored and /etc/xdg is used\n",
                           0),
            0u)
      << Stderr();
}

TEST_F(ShellCommandTest, CheckReportsLikeCmpAndChangesNothing) {
  const std::string clean = dir_ / "clean.txt";
  const std::string dirty = dir_ / "dirty.txt";
  const std::string missing = dir_ / "missing.txt";
  WriteFile(clean, {'o', 'k', '\n'});
  Bytes big = testing::TextWithDrops(300 << 10, 9);
  std::size_t first = 0;
  const CharTable table = DefaultSet();
  while (table[big[first]] != 0) ++first;
  WriteFile(dirty, big);
  const std::size_t dropped = big.size() - Filtered(big, table).size();
  ASSERT_EQ(::chmod(dirty.c_str(), 0444), 0);

  EXPECT_EQ(Run({"--check", clean}), 0) << Stderr();
  EXPECT_EQ(Stdout(), "");
  const std::string dirty_line = "'" + dirty + "': " + std::to_string(dropped) + " of " + std::to_string(big.size()) +
                                 " bytes not allowed, the first at offset " + std::to_string(first) + "\n";
  EXPECT_EQ(Run({"--check", clean, dirty}), 1) << Stderr();
  EXPECT_EQ(Stdout(), dirty_line);
  EXPECT_EQ(Run({"--check", dirty, missing, clean}), 2);
  EXPECT_EQ(Stdout(), dirty_line);
  EXPECT_EQ(Stderr(), "quelbix: cannot read '" + missing + "': No such file or directory\n");
  EXPECT_EQ(ReadFile(dirty), big) << "never written";
  EXPECT_EQ(ReadFile(clean), (Bytes{'o', 'k', '\n'}));

  // The offset counts across blocks; a set from the file is used.
  CharTable no_z = DefaultSet();
  no_z['z'] = 0;
  SaveSettings(no_z);
  Bytes late(200 << 10, 'a');
  late.push_back('z');
  WriteFile(clean, late);
  EXPECT_EQ(Run({"--check", "--", clean}), 1);
  EXPECT_EQ(Stdout(), "'" + clean + "': 1 of " + std::to_string(late.size()) +
                          " bytes not allowed, the first at offset " + std::to_string(late.size() - 1) + "\n");
}

TEST_F(ShellCommandTest, DoubleDashEndsTheOptions) {
  WriteFile(dir_ / "--show", kMixed);
  ChildOptions options = Options({"--", "--show"});
  options.cwd = dir_.path();
  EXPECT_EQ(Child(Program(), options).Wait(), 0) << Stderr();
  EXPECT_EQ(ReadFile(dir_ / "--show"), Filtered(kMixed, DefaultSet()));
}

// Counts of -v, as the strip must have found them.
std::string DroppedLine(const std::string& path, const Bytes& original, const CharTable& table) {
  return "'" + path + "': dropped " + std::to_string(original.size() - Filtered(original, table).size()) + " of " +
         std::to_string(original.size()) + " bytes\n";
}

// Every operand is stripped, in turn; a missing one in the middle is said
// and fails the run, but does not stop it.
TEST_F(ShellCommandTest, EveryOperandIsStrippedAndAMissingOneFailsTheRun) {
  const Bytes clean = {'o', 'k', '\n'};
  WriteFile(dir_ / "a.log", kMixed);
  WriteFile(dir_ / "c.log", clean);
  EXPECT_EQ(Run({"-v", dir_ / "a.log", dir_ / "missing.log", dir_ / "c.log"}), 1);
  EXPECT_EQ(ReadFile(dir_ / "a.log"), Filtered(kMixed, DefaultSet()));
  EXPECT_EQ(ReadFile(dir_ / "c.log"), clean);
  EXPECT_EQ(Stderr(), "quelbix: cannot open '" + dir_ / "missing.log" + "': No such file or directory\n");
  EXPECT_EQ(Stdout(),
            DroppedLine(dir_ / "a.log", kMixed, DefaultSet()) + DroppedLine(dir_ / "c.log", clean, DefaultSet()))
      << "a line for each file stripped, also when nothing was dropped";
  EXPECT_FALSE(testing::Exists(dir_ / "missing.log")) << "never created";

  // find -exec ... {} + hands every file to one run.
  std::filesystem::create_directories(dir_ / "logs/deep");
  const std::vector<std::string> logs = {dir_ / "logs/1.log", dir_ / "logs/deep/2.log", dir_ / "logs/deep/3.log"};
  for (const std::string& log : logs) WriteFile(log, kMixed);
  WriteFile(dir_ / "logs/keep.txt", kMixed);
  std::filesystem::remove(OutputPath());
  ChildOptions options =
      Options({"-c", "find \"$1\" -type f -name '*.log' -exec \"$0\" {} +", Program(), dir_ / "logs"});
  EXPECT_EQ(Child("/bin/sh", options).Wait(), 0) << Output();
  for (const std::string& log : logs) EXPECT_EQ(ReadFile(log), Filtered(kMixed, DefaultSet())) << log;
  EXPECT_EQ(ReadFile(dir_ / "logs/keep.txt"), kMixed);
  EXPECT_EQ(Output(), "");
}

// quelbix - in a pipe gives what tr -cd gives for the same set, on text-like
// and random data, and across many reads of the pipe.
TEST_F(ShellCommandTest, TheFilterAgreesWithTrInAPipe) {
  const struct {
    const char* name;
    Bytes data;
    std::vector<std::string> keep;  // the options for quelbix; empty: the set in force
    const char* tr_set;
  } cases[] = {
      {"text", testing::TextWithDrops(48 << 20, 21), {}, "\\11\\12\\15\\40-\\176"},
      {"random", testing::RandomBytes(8 << 20, 22), {"--keep", "0,65-90,200-255"}, "\\0A-Z\\310-\\377"},
  };
  for (const auto& c : cases) {
    WriteFile(dir_ / "in", c.data);
    std::string quelbix = "\"$0\"";
    for (const std::string& option : c.keep) quelbix += " " + option;
    const std::string script =
        "cat \"$1\" | " + quelbix + " - | cat > \"$1.out\" && cat \"$1\" | tr -cd '" + c.tr_set + "' | cat > \"$1.tr\"";
    ChildOptions options = Options({"-c", script, Program(), dir_ / "in"});
    ASSERT_EQ(Child("/bin/sh", options).Wait(), 0) << c.name << ": " << Output();
    const Bytes out = ReadFile(dir_ / "in.out");
    EXPECT_EQ(out, ReadFile(dir_ / "in.tr")) << c.name;
    EXPECT_LT(out.size(), c.data.size()) << c.name << ": something was dropped";
    EXPECT_EQ(Output(), "") << c.name;
  }
}

// A reader that goes away ends the filter by SIGPIPE, silently, as tr.
TEST_F(ShellCommandTest, AClosedPipeEndsTheFilterBySigpipe) {
  const Bytes data = testing::TextWithDrops(16 << 20, 23);
  WriteFile(dir_ / "in", data);
  const std::string script = "{ \"$0\" - < \"$1\"; echo $? > \"$1.status\"; } | head -c 10 > \"$1.out\"";
  ChildOptions options = Options({"-c", script, Program(), dir_ / "in"});
  ASSERT_EQ(Child("/bin/sh", options).Wait(), 0);
  EXPECT_EQ(Text(dir_ / "in.status"), "141\n");
  const Bytes kept = Filtered(data, DefaultSet());
  EXPECT_EQ(ReadFile(dir_ / "in.out"), Bytes(kept.begin(), kept.begin() + 10));
  EXPECT_EQ(Output(), "") << "silent";
}

// --keep needs no settings file and no root: a normal user strips with a
// set of their own, where the settings could not even be read.
TEST_F(ShellCommandTest, KeepIsASetForOneRunThatAnyUserMayUse) {
  std::filesystem::create_directories(SettingsFolder());
  ASSERT_EQ(::mkfifo(Settings().c_str(), 0644), 0);
  const std::string path = dir_ / "mine.txt";
  WriteFile(path, kMixed);
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown(runtime_.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  ChildOptions options =
      Options({"--reuid=65534", "--regid=65534", "--clear-groups", Program(), "-v", "--keep", "0x48,0x69,0-9", path});
  EXPECT_EQ(Child("/usr/bin/setpriv", options).Wait(), 0) << Output();
  CharTable kept{};
  for (const int value : {int{'H'}, int{'i'}, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) kept[value] = 1;
  EXPECT_EQ(ReadFile(path), Filtered(kMixed, kept));
  EXPECT_EQ(Output(), DroppedLine(path, kMixed, kept));
  struct stat info {};
  ASSERT_EQ(::lstat(Settings().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the settings file is neither read nor written";

  WriteFile(path, kMixed);
  EXPECT_EQ(Run({"--keep", "65,300", path}), 64);
  EXPECT_NE(Stderr().find("'300': 300 is past 255"), std::string::npos) << Stderr();
  EXPECT_EQ(ReadFile(path), kMixed);
}

// --wait bounds each wait: a held instance lock ends the run unchanged with
// 75; a held file lock fails that file with 75 and the run goes on.
TEST_F(ShellCommandTest, WaitBoundsTheInstanceAndTheFileLocks) {
  const std::string a = dir_ / "a.txt";
  const std::string b = dir_ / "b.txt";
  for (const char* seconds : {"0", "1"}) {
    WriteFile(a, kMixed);
    WriteFile(b, kMixed);
    const std::string lock = runtime_ / "TovraniMutex";
    const int holder = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--wait", seconds, a, b},
                                                 {"--wait", seconds, "--show"},
                                                 {"--wait", seconds, "--allow", "0"}}) {
      EXPECT_EQ(Run(args), 75) << seconds << " " << args[2];
      EXPECT_EQ(Stderr(), "quelbix: another quelbix holds the lock (an open editor or a strip)\n") << args[2];
      EXPECT_EQ(Stdout(), "");
    }
    EXPECT_EQ(ReadFile(a), kMixed);
    EXPECT_FALSE(testing::Exists(Settings()));
    ::close(holder);

    const int file_holder = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(file_holder, LOCK_SH), 0) << "a reader's lock holds off the strip too";
    EXPECT_EQ(Run({"--wait", seconds, a, b}), 75) << seconds;
    EXPECT_EQ(Stderr(), "quelbix: '" + a + "' is locked by another program\n");
    EXPECT_EQ(ReadFile(a), kMixed);
    EXPECT_EQ(ReadFile(b), Filtered(kMixed, DefaultSet())) << "the run goes on";
    WriteFile(b, {'x', 0});
    EXPECT_EQ(Run({"--wait", seconds, a, dir_ / "missing", b}), 1) << "a failure outranks a time-out";
    ::close(file_holder);
  }
  EXPECT_EQ(Run({"--wait", "soon", a}), 64);
}

// A write error on stdout fails every command that prints there: one line.
TEST_F(ShellCommandTest, AStdoutThatCannotBeWrittenFailsTheCommand) {
  WriteFile(dir_ / "dirty.txt", kMixed);
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--help"}, 1},
      {{"-V"}, 1},
      {{"--show"}, 1},
      {{"--check", dir_ / "dirty.txt"}, 2},
      {{"-v", dir_ / "dirty.txt"}, 1},
  };
  for (const char* redirect : {">&-", ">/dev/full"}) {
    for (const auto& c : cases) {
      WriteFile(dir_ / "dirty.txt", kMixed);
      std::filesystem::remove(OutputPath());
      std::string script = "exec \"$0\"";
      for (std::size_t i = 0; i < c.args.size(); ++i) script += " \"$" + std::to_string(i + 1) + "\"";
      ChildOptions options = Options({"-c", script + " " + redirect, Program()});
      options.args.insert(options.args.end(), c.args.begin(), c.args.end());
      EXPECT_EQ(Child("/bin/sh", options).Wait(), c.status) << redirect << " " << c.args[0];
      const std::string expected = std::string("quelbix: write error: ") +
                                   (redirect == std::string(">&-") ? "Bad file descriptor" : "No space left on device");
      EXPECT_TRUE(Stderr().ends_with(expected + "\n")) << redirect << " " << c.args[0] << ": " << Stderr();
      EXPECT_EQ(Stderr().find('\n'), Stderr().size() - 1) << "one line: " << Stderr();
    }
  }
  EXPECT_EQ(ReadFile(dir_ / "dirty.txt"), Filtered(kMixed, DefaultSet())) << "-v still strips";
}

// Bad input never ends in success: a closed standard input is a read that
// fails, an empty operand a file that cannot be opened, and a settings
// command given a file changes no setting.
TEST_F(ShellCommandTest, BadInputIsNeverASuccess) {
  const std::string dirty = dir_ / "dirty.txt";
  const struct {
    std::string script;  // "$0" is quelbix, "$1" the dirty file
    int status;
    const char* said;
    bool stripped;
  } cases[] = {
      {"exec \"$0\" - <&-", 1, "quelbix: cannot read standard input: Bad file descriptor\n", false},
      {"exec \"$0\" \"$1\" ''", 1, "quelbix: cannot open '': No such file or directory\n", true},
      {"exec \"$0\" ''", 1, "quelbix: cannot open '': No such file or directory\n", false},
      {"exec \"$0\" --allow 5 \"$1\"", 64, "takes no FILE, but was given", false},
      {"exec \"$0\" --defaults \"$1\"", 64, "takes no FILE, but was given", false},
  };
  for (const auto& c : cases) {
    WriteFile(dirty, kMixed);
    std::filesystem::remove(OutputPath());
    EXPECT_EQ(Child("/bin/sh", Options({"-c", c.script, Program(), dirty})).Wait(), c.status) << c.script;
    EXPECT_NE(Stderr().find(c.said), std::string::npos) << c.script << ": " << Stderr();
    EXPECT_EQ(ReadFile(dirty), c.stripped ? Filtered(kMixed, DefaultSet()) : kMixed) << c.script;
  }
  EXPECT_FALSE(std::filesystem::exists(config_.path() + "/Vorantic")) << "a settings command saved the set";
}

// A check changes nothing, so it reads standard input and a FIFO as the
// streams they are; a device stays refused, unread.
TEST_F(ShellCommandTest, CheckReadsStreamsButNoDevice) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  const struct {
    std::string script;  // "$0" is quelbix, "$1" the FIFO
    int status;
    std::string said;
  } cases[] = {
      {"printf 'a\\001b' | \"$0\" --check -", 1, "'-': 1 of 3 bytes not allowed, the first at offset 1\n"},
      {"printf 'a\\001b' | \"$0\" --check -l -", 1, "-\n"},
      {"printf 'ab' | \"$0\" --check -", 0, ""},
      {"printf 'ab\\001' >\"$1\" & \"$0\" --check \"$1\"; s=$?; wait; exit $s", 1,
       "'" + (dir_ / "fifo") + "': 1 of 3 bytes not allowed, the first at offset 2\n"},
      {"exec \"$0\" --check /dev/zero", 2, "quelbix: cannot read '/dev/zero': not a regular file\n"},
      {"exec \"$0\" --check - \"$1\"", 64, "must be the only FILE of a check"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(OutputPath());
    EXPECT_EQ(Child("/bin/sh", Options({"-c", c.script, Program(), dir_ / "fifo"})).Wait(), c.status) << c.script;
    EXPECT_NE(Output().find(c.said), std::string::npos) << c.script << ": " << Output();
  }
}

// --check -l prints the names as given, for xargs; -0 ends each with a NUL,
// so a newline inside a name survives.
TEST_F(ShellCommandTest, CheckNamesOnlyFeedXargs) {
  const std::string odd = dir_ / "new\nline.txt";
  WriteFile(odd, kMixed);
  WriteFile(dir_ / "plain.txt", kMixed);
  WriteFile(dir_ / "clean.txt", {'o', 'k'});
  EXPECT_EQ(Run({"--check", "-l", dir_ / "plain.txt", dir_ / "clean.txt"}), 1);
  EXPECT_EQ(Stdout(), dir_ / "plain.txt" + "\n");
  EXPECT_EQ(Run({"--check", "-l0", odd, dir_ / "clean.txt", dir_ / "plain.txt"}), 1);
  EXPECT_EQ(Stdout(), odd + '\0' + dir_ / "plain.txt" + '\0');
  ChildOptions options =
      Options({"-c", "\"$0\" --check -0 \"$1\" \"$2\" | xargs -0 \"$0\"", Program(), odd, dir_ / "clean.txt"});
  EXPECT_EQ(Child("/bin/sh", options).Wait(), 0) << Output();
  EXPECT_EQ(ReadFile(odd), Filtered(kMixed, DefaultSet()));
  EXPECT_EQ(Run({"--check", "-l", odd}), 0);
}

// The empty set is shown as "none", which --set takes back.
TEST_F(ShellCommandTest, TheEmptySetRoundTrips) {
  EXPECT_EQ(Run({"--deny", "0-255"}), 0) << Stderr();
  EXPECT_EQ(Saved(), CharTable{});
  EXPECT_EQ(Run({"--show"}), 0);
  EXPECT_EQ(Stdout(), "none\n");
  ChildOptions options =
      Options({"-c", "shown=$(\"$0\" --show) && \"$0\" --allow 7 && \"$0\" --set \"$shown\"", Program()});
  EXPECT_EQ(Child("/bin/sh", options).Wait(), 0) << Output();
  EXPECT_EQ(Saved(), CharTable{});
  EXPECT_EQ(Run({"--set", "none,1"}), 64);
  EXPECT_NE(Stderr().find("'none' stands only alone"), std::string::npos) << Stderr();
}

// A name with a newline and an escape sequence never reaches the terminal raw.
TEST_F(ShellCommandTest, ControlCharactersInNamesAreEscaped) {
  const std::string name = "bad\n\x1b[2Jname";
  EXPECT_EQ(Run({dir_ / name}), 1);
  EXPECT_EQ(Stderr(),
            "quelbix: cannot open '" + dir_.path() + "/bad'$'\\n\\033''[2Jname': No such file or directory\n");
  EXPECT_EQ(Run({"--check", dir_ / name}), 2);
  EXPECT_EQ(Stderr(),
            "quelbix: cannot read '" + dir_.path() + "/bad'$'\\n\\033''[2Jname': No such file or directory\n");
}

// A DISPLAY that names no server: one line, not Qt's, and status 1.
TEST_F(ShellCommandTest, AStaleDisplayIsOneLineAndStatusOne) {
  if (!testing::Exists(testing::BinDir() + "/quelbix-editor")) GTEST_SKIP() << "no editor built";
  WriteFile(dir_ / "stale-x-authority", {});
  EXPECT_EQ(Run({dir_ / "missing"}, {"DISPLAY=:97", "XAUTHORITY=" + dir_ / "stale-x-authority"}), 1);
  EXPECT_EQ(Stderr(), "quelbix: cannot open '" + dir_ / "missing" +
                          "': No such file or directory\n"
                          "quelbix: cannot show the editor: the display cannot be opened\n");
  EXPECT_EQ(Run({}, {"DISPLAY=:97", "XAUTHORITY=" + dir_ / "stale-x-authority"}), 1);
  EXPECT_EQ(Stderr(), "quelbix: cannot show the editor: the display cannot be opened\n");
}

// Two sessions (two instance locks) saving at once: the settings lock
// serialises their read, change and save, so no update is lost.
TEST_F(ShellCommandTest, SavesFromTwoSessionsLoseNoUpdate) {
  testing::TempDir other_session;
  constexpr int kPairs = 50;
  for (int i = 0; i < kPairs; ++i) {
    ChildOptions first = Options({"--allow", std::to_string(128 + i)});
    ChildOptions second =
        Options({"--allow", std::to_string(128 + kPairs + i)}, {"XDG_RUNTIME_DIR=" + other_session.path()});
    second.output_path.clear();
    Child a(Program(), first);
    Child b(Program(), second);
    EXPECT_EQ(a.Wait(), 0) << Stderr();
    EXPECT_EQ(b.Wait(), 0);
  }
  const CharTable saved = Saved();
  for (int value = 128; value < 128 + 2 * kPairs; ++value) EXPECT_EQ(saved[value], 1) << "lost: " << value;

  // Held by another saver: --wait bounds that wait too, and nothing is saved.
  const int holder = ::open(config_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  EXPECT_EQ(Run({"--wait", "0", "--deny", "128"}), 75);
  EXPECT_EQ(Stderr(), "quelbix: another quelbix holds the lock (an open editor or a strip)\n");
  EXPECT_EQ(Saved(), saved);
  ::close(holder);
}

// The helper takes the same lock: beside an --allow its whole set either
// comes first and keeps the allowed value, or comes last; never a mix, and
// never a torn file.
TEST_F(ShellCommandTest, AHelperSaveBesideAnAllowIsSerialised) {
  const std::string helper = testing::BinDir() + "/quelbix-settings-helper";
  if (!testing::Exists(helper)) GTEST_SKIP() << "no helper built";
  CharTable helpers = DefaultSet();
  helpers['A'] = 0;
  helpers[0x80] = 2;
  WriteFile(dir_ / "request", Bytes(helpers.begin(), helpers.end()));
  CharTable after_both = helpers;
  after_both[0] = 1;
  testing::TempDir other_session;
  for (int round = 0; round < 20; ++round) {
    std::filesystem::remove(Settings());
    ChildOptions write = Options({}, {"XDG_RUNTIME_DIR=" + other_session.path()});
    write.input_path = dir_ / "request";
    write.output_path.clear();
    Child saving(helper, write);
    Child allowing(Program(), Options({"--allow", "0"}));
    ASSERT_EQ(saving.Wait(), 0);
    ASSERT_EQ(allowing.Wait(), 0) << Stderr();
    const CharTable saved = Saved();
    EXPECT_TRUE(saved == helpers || saved == after_both) << "round " << round;
  }
}

// A folder name with a newline and an escape: the line quotes it as the
// strip's lines do, never raw.
TEST_F(ShellCommandTest, ASettingsPathWithControlCharactersIsEscaped) {
  const std::string odd = config_.path() + "/new\nline\x1b[2J";
  std::filesystem::create_directories(odd + "/Vorantic/Quelbix/Quelbix.dat");
  EXPECT_EQ(Run({"--allow", "0"}, {"QUELBIX_SETTINGS_DIR=" + odd}), 1);
  EXPECT_EQ(Stderr(), "quelbix: cannot create '" + config_.path() +
                          "/new'$'\\n''line'$'\\033''[2J/Vorantic/Quelbix/Quelbix.dat': Is a directory\n");
}

// Only the folder's sync fails, after the rename: the set is saved and in
// force, and the run says so, with status 1.
TEST_F(ShellCommandTest, AFailedFolderSyncSaysTheSetIsSavedButMayNotBeOnDisk) {
  ChildOptions options = Options(
      {"-f", "-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:error=EIO:when=2", Program(), "--allow", "0"},
      {"ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(Child("/usr/bin/strace", options).Wait(), 1) << Output();
  EXPECT_EQ(Output(), "quelbix: the set was saved in '" + SettingsFolder() +
                          "/Quelbix.dat', but it may not be on the disk yet: Input/output error\n");
  CharTable expected = DefaultSet();
  expected[0] = 1;
  EXPECT_EQ(Saved(), expected);
}

// A save killed half way leaves its temporary; the next save removes what
// matches that pattern exactly, and nothing else.
TEST_F(ShellCommandTest, TheNextSaveRemovesLeftoverTemporaries) {
  std::filesystem::create_directories(SettingsFolder());
  const std::vector<std::string> leftovers = {".Quelbix.dat.a1B2c3", ".Quelbix.dat.XXXXXX"};
  const std::vector<std::string> others = {".Quelbix.dat.a1B2c", ".Quelbix.dat.a1B2c3d", "Quelbix.dat.a1B2c3",
                                           ".Quelbix.dat.a1-2c3", "notes"};
  for (const std::string& name : leftovers) WriteFile(SettingsFolder() + "/" + name, {1});
  for (const std::string& name : others) WriteFile(SettingsFolder() + "/" + name, {1});
  EXPECT_EQ(Run({"--allow", "0"}), 0) << Stderr();
  for (const std::string& name : leftovers) EXPECT_FALSE(testing::Exists(SettingsFolder() + "/" + name)) << name;
  for (const std::string& name : others) EXPECT_TRUE(testing::Exists(SettingsFolder() + "/" + name)) << name;
}

// A failed open typed in a terminal, or one of several files, is one line
// and no window, though a display is there: the shell does not hang.
TEST_F(ShellCommandTest, AFailedOpenGivesATerminalNoWindow) {
  if (!testing::Exists(testing::BinDir() + "/quelbix-editor")) GTEST_SKIP() << "no editor built";
  // An X server of the test's own, on a free display; script(1) gives the
  // first run a pseudo-terminal, the second has none (nor has the test).
  const std::string script =
      "Xvfb -displayfd 3 -nolisten tcp 3>\"$2/display\" 2>/dev/null & xvfb=$!; trap 'kill $xvfb' EXIT; "
      "for i in $(seq 200); do [ -s \"$2/display\" ] && break; sleep 0.05; done; "
      "export DISPLAY=:$(cat \"$2/display\"); "
      "timeout 20 script -qfec \"'$0' '$1'\" \"$2/typescript\" >/dev/null; echo $? > \"$2/on-tty\"; "
      "timeout 20 \"$0\" \"$1\" \"$1.too\" 2> \"$2/stderr\"; echo $? > \"$2/several\"";
  ChildOptions options = Options({"-c", script, Program(), dir_ / "missing", dir_.path()});
  options.env.push_back("ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(Child("/bin/sh", options).Wait(), 0) << Output();
  ASSERT_FALSE(Text(dir_ / "display").empty()) << "Xvfb did not start";
  EXPECT_EQ(Text(dir_ / "on-tty"), "1\n");
  const std::string shown = Text(dir_ / "typescript");
  const std::string line = "quelbix: cannot open '" + dir_ / "missing" + "': No such file or directory\r\n";
  EXPECT_NE(shown.find(line), std::string::npos) << shown;
  EXPECT_EQ(shown.find("quelbix:"), shown.rfind("quelbix:")) << "one line: " << shown;
  EXPECT_EQ(Text(dir_ / "several"), "1\n");
  EXPECT_EQ(Text(dir_ / "stderr"), "quelbix: cannot open '" + dir_ / "missing" +
                                       "': No such file or directory\n"
                                       "quelbix: cannot open '" +
                                       dir_ / "missing.too" + "': No such file or directory\n");
}

// The lock is the editor's for as long as it is open, also when it opens
// after unreadable settings or a failed open.
TEST_F(ShellCommandTest, TheEditorHoldsTheLockOnEveryPath) {
  if (!testing::Exists(testing::BinDir() + "/quelbix-editor")) GTEST_SKIP() << "no editor built";
  std::filesystem::create_directories(SettingsFolder());
  ASSERT_EQ(::mkfifo(Settings().c_str(), 0644), 0);
  const std::string lock = runtime_ / "TovraniMutex";
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {dir_ / "missing"}}) {
    // The second run: readable settings, and a file that cannot be opened.
    if (!args.empty()) std::filesystem::remove(Settings());
    ChildOptions options = Options(args);
    options.env.push_back("QT_QPA_PLATFORM=offscreen");
    options.env.push_back("ASAN_OPTIONS=detect_leaks=0");
    Child editor(Program(), options);
    const auto taken = [&] {
      const int probe = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
      const bool held = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) != 0;
      if (probe >= 0) ::close(probe);
      return held;
    };
    // The editor (shown, or showing its message box) keeps the lock.
    const std::string exe = "/proc/" + std::to_string(editor.pid()) + "/exe";
    ASSERT_TRUE(testing::PollUntil([&] {
      std::error_code error;
      return std::filesystem::read_symlink(exe, error).filename() == "quelbix-editor" || editor.Ended();
    }));
    ASSERT_FALSE(editor.Ended()) << Stderr();
    EXPECT_TRUE(taken()) << (args.empty() ? "after unreadable settings" : "after a failed open");
    EXPECT_FALSE(editor.Ended());
    Child second(Program(), Options({dir_ / "other"}));
    EXPECT_TRUE(testing::PollUntil([&] { return testing::BlockedOnFlock(second.pid()); }));
    editor.Signal(SIGTERM);
    editor.Wait();
    second.Wait();
    EXPECT_FALSE(taken());
  }
}

// A wait of over a second on a terminal is said once.
TEST_F(ShellCommandTest, AWaitOnATerminalIsSaidOnce) {
  const std::string lock = runtime_ / "TovraniMutex";
  const int holder = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  WriteFile(dir_ / "a.txt", kMixed);
  // script(1) gives the run a pseudo-terminal and keeps what it shows.
  ChildOptions options = Options({"-qfec", Program() + " " + dir_ / "a.txt", dir_ / "typescript"});
  Child run("/usr/bin/script", options);
  ASSERT_TRUE(testing::PollUntil(
      [&] { return Text(dir_ / "typescript").find("quelbix: waiting for another quelbix") != std::string::npos; }));
  EXPECT_EQ(ReadFile(dir_ / "a.txt"), kMixed);
  ::close(holder);
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(ReadFile(dir_ / "a.txt"), Filtered(kMixed, DefaultSet()));
  const std::string shown = Text(dir_ / "typescript");
  EXPECT_NE(shown.find("quelbix: waiting for another quelbix (an open editor or a strip) to finish\r\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("waiting"), shown.rfind("waiting")) << "once";

  // Not on a terminal: silent.
  WriteFile(dir_ / "a.txt", kMixed);
  EXPECT_EQ(Run({dir_ / "a.txt"}), 0);
  EXPECT_EQ(Stderr(), "");
}

// A wait of over a second for the file's own lock, held by another program
// (a reader too), is said once on a terminal; the strip follows its release.
TEST_F(ShellCommandTest, AWaitForTheFilesLockIsSaidOnce) {
  const std::string path = dir_ / "a.txt";
  WriteFile(path, kMixed);
  const int holder = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_SH), 0);
  ChildOptions options = Options({"-qfec", Program() + " " + path, dir_ / "typescript"});
  Child run("/usr/bin/script", options);
  const std::string notice = "quelbix: waiting for another program to let go of '" + path + "'\r\n";
  ASSERT_TRUE(testing::PollUntil([&] { return Text(dir_ / "typescript").find(notice) != std::string::npos; }));
  EXPECT_EQ(ReadFile(path), kMixed);
  ::close(holder);
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(ReadFile(path), Filtered(kMixed, DefaultSet()));
  const std::string shown = Text(dir_ / "typescript");
  EXPECT_EQ(shown.find("waiting"), shown.rfind("waiting")) << "once: " << shown;
}

// --progress: on a terminal one line redrawn, in a log plain lines; either
// way a closing line at 100% ends it, and the file ends stripped.
TEST_F(ShellCommandTest, ProgressIsShownOnATerminalAndInALog) {
  const std::string path = dir_ / "big.txt";
  const Bytes original = testing::TextWithDrops(24 << 20, 10);
  WriteFile(path, original);
  ChildOptions options = Options({"-qfec", Program() + " --progress " + path, dir_ / "typescript"});
  EXPECT_EQ(Child("/usr/bin/script", options).Wait(), 0);
  EXPECT_EQ(ReadFile(path), Filtered(original, DefaultSet()));
  const std::string shown = Text(dir_ / "typescript");
  EXPECT_NE(shown.find("\r\033[Kquelbix: '" + path + "': "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" of 24.0 MiB ("), std::string::npos) << shown;
  EXPECT_NE(shown.find("/s"), std::string::npos) << shown;
  const std::string closing = "quelbix: '" + path + "': 24.0 MiB of 24.0 MiB (100%), ";
  EXPECT_EQ(shown.rfind("\r\033[K" + closing), shown.rfind("\r\033[K")) << "the last redraw: " << shown;
  const std::size_t last_redraw = shown.rfind("\r\033[K");
  const std::size_t line_end = shown.find("\r\n", last_redraw);
  ASSERT_NE(line_end, std::string::npos) << "and it stays: " << shown;
  EXPECT_TRUE(shown.substr(last_redraw, line_end - last_redraw).ends_with("B/s")) << shown;

  WriteFile(path, original);
  EXPECT_EQ(Run({"--progress", path}), 0);
  EXPECT_EQ(ReadFile(path), Filtered(original, DefaultSet()));
  EXPECT_NE(Stderr().find("quelbix: '" + path + "': "), std::string::npos) << Stderr();
  EXPECT_EQ(Stderr().find('\r'), std::string::npos) << Stderr();
  const std::string last = Stderr().substr(Stderr().rfind('\n', Stderr().size() - 2) + 1);
  EXPECT_EQ(last.rfind("quelbix: '" + path + "': 24.0 MiB of 24.0 MiB (100%), ", 0), 0u) << Stderr();
  EXPECT_TRUE(last.ends_with("B/s\n")) << Stderr();

  // Two files on a terminal of 40 columns: each redrawn line fits in 39, and
  // says which file it is of how many.
  WriteFile(path, original);
  WriteFile(dir_ / "second.txt", original);
  options = Options(
      {"-qfec", "stty cols 40; " + Program() + " --progress " + path + " " + (dir_ / "second.txt"), dir_ / "narrow"});
  EXPECT_EQ(Child("/usr/bin/script", options).Wait(), 0);
  const std::string narrow = Text(dir_ / "narrow");
  EXPECT_NE(narrow.find("file 2 of 2"), std::string::npos) << narrow;
  for (std::size_t at = narrow.find("\r\033[K"); at != std::string::npos; at = narrow.find("\r\033[K", at + 1)) {
    const std::size_t from = at + 4;
    const std::string line = narrow.substr(from, narrow.find_first_of("\r\n", from) - from);
    // Display columns: a UTF-8 character (the ellipsis) is one.
    const auto columns = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
    EXPECT_LE(columns, 39) << line;
  }
  EXPECT_EQ(ReadFile(dir_ / "second.txt"), Filtered(original, DefaultSet()));

  // Without the option a strip stays silent; without a file it is a usage error.
  WriteFile(path, original);
  EXPECT_EQ(Run({path}), 0);
  EXPECT_EQ(Stderr(), "");
  EXPECT_EQ(Run({"--progress"}), 64);
  EXPECT_NE(Stderr().find("'--progress' needs a FILE"), std::string::npos) << Stderr();
}

}  // namespace
}  // namespace quelbix
