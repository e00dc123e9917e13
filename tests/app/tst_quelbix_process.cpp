// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The command-line program run as a process, as scripts run it.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <csignal>
#include <filesystem>
#include <regex>

#include "settings/char_table.h"
#include "strip/kernels/kernel_table.h"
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

// The built-in set keeps tab, newline, carriage return and 32 to 126, so 5 of these 13 bytes go:
// 0, 0x7f, 0xe9, 1 and 0xff. The other 8 stay, in order.
const Bytes kMixed = {'H', 'i', 0, '\t', 0x7f, 'y', 0xe9, '\n', 1, '~', '\r', 0xff, ' '};

class QuelbixProcessTest : public testing::ProgramSandbox {
 protected:
  int Run(std::vector<std::string> args, const std::string& cwd = {}) {
    ChildOptions options = Options(std::move(args));
    options.cwd = cwd;
    return Child(Program(), options).Wait();
  }
  std::string LockPath() const { return runtime_ / "TovraniMutex"; }
};

TEST_F(QuelbixProcessTest, StripsTheFileSilentlyAndExitsZero) {
  WriteFile(dir_ / "a.txt", kMixed);
  EXPECT_EQ(Run({dir_ / "a.txt"}), 0);
  EXPECT_EQ(ReadFile(dir_ / "a.txt"), Filtered(kMixed, DefaultSet()));
  EXPECT_EQ(Output(), "");
}

TEST_F(QuelbixProcessTest, UsesTheSavedSettings) {
  CharTable table = DefaultSet();
  // Entries are not just 0 or 1: a 2 allows the byte as well. Here 'i' goes and 0xe9 stays, so 8
  // bytes are left, but not the 8 of the built-in set.
  table['i'] = 0;
  table[0xe9] = 2;
  SaveSettings(table);
  WriteFile(dir_ / "a.txt", kMixed);
  EXPECT_EQ(Run({dir_ / "a.txt"}), 0);
  EXPECT_EQ(ReadFile(dir_ / "a.txt"), Filtered(kMixed, table));
}

struct ArgumentCase {
  const char* name;
  std::vector<std::string> args;  // "@x" names the file x in the scratch folder
  bool relative;                  // run in the scratch folder
  std::vector<std::string> stripped;
  std::vector<std::string> untouched;
  friend void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }
};

class QuelbixArgumentTest : public QuelbixProcessTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(QuelbixArgumentTest, StripsEveryNamedFile) {
  const ArgumentCase& c = GetParam();
  // All four files exist in every case, so the untouched list can be checked and the names --help
  // and -x are present as files.
  for (const char* name : {"a.txt", "b.txt", "--help", "-x"}) WriteFile(dir_ / name, kMixed);
  // With relative false, @a.txt becomes the full path in the scratch folder; with relative true it
  // becomes a.txt and the run starts in that folder. Arguments without @, such as -v or ./--help,
  // pass unchanged.
  std::vector<std::string> args;
  for (const std::string& arg : c.args)
    args.push_back(arg.starts_with("@") ? (c.relative ? arg.substr(1) : dir_ / arg.substr(1)) : arg);
  EXPECT_EQ(Run(args, c.relative ? dir_.path() : std::string()), 0) << Output();
  for (const std::string& name : c.stripped) EXPECT_EQ(ReadFile(dir_ / name), Filtered(kMixed, DefaultSet())) << name;
  for (const std::string& name : c.untouched) EXPECT_EQ(ReadFile(dir_ / name), kMixed) << name;
}

// A bare --help or -x counts as a file when the working folder has one of that name; the cases
// that rely on this are relative, as the files exist in the scratch folder. The lambda turns each
// case name into the test's suffix, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, QuelbixArgumentTest,
    ::testing::Values(
        ArgumentCase{"two_files", {"@a.txt", "@b.txt"}, false, {"a.txt", "b.txt"}, {"--help"}},
        ArgumentCase{"empty_before_an_option_skipped", {"", "-v", "@b.txt"}, false, {"b.txt"}, {"a.txt"}},
        ArgumentCase{"relative", {"@a.txt"}, true, {"a.txt"}, {"b.txt"}},
        ArgumentCase{"option_named_file", {"./--help"}, true, {"--help"}, {"a.txt"}},
        ArgumentCase{"existing_file_like_an_option", {"-x", "@b.txt"}, true, {"-x", "b.txt"}, {"a.txt", "--help"}},
        ArgumentCase{"existing_file_after_a_file", {"@a.txt", "--help"}, true, {"a.txt", "--help"}, {"b.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the target path
  const char* target_kind;        // "missing", "folder", "fifo", "none"
  int exit_status;
  std::vector<std::string> output_lines;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class QuelbixRefusalTest : public QuelbixProcessTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(QuelbixRefusalTest, SaysWhyAndExitsNonZero) {
  const RefusalCase& c = GetParam();
  const std::string target = dir_ / "target";
  const std::string kind = c.target_kind;
  // Only folder and fifo create something here; with missing and none the path stays absent, and
  // the last check confirms that the run did not create it.
  if (kind == "folder") ::mkdir(target.c_str(), 0755);
  if (kind == "fifo") ::mkfifo(target.c_str(), 0644);
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(arg == "@" ? target : arg);
  EXPECT_EQ(Run(args), c.exit_status);
  const std::string output = Output();
  std::string expected;
  for (std::string line : c.output_lines) {
    // Only the first @ of a line is replaced, which is enough because each expected line names the
    // target at most once.
    if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, target);
    expected += line + "\n";
  }
  EXPECT_EQ(output, expected);
  EXPECT_EQ(testing::Exists(target), kind == "folder" || kind == "fifo") << "nothing is created";
}

// Expected where the run has no display variable set, so the refusal cases depend on the sandbox's
// environment leaving all three unset.
const char* const kNoEditor =
    "quelbix: cannot show the editor: no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset)";

// Without a display a failed open is one line, and the run ends there.
INSTANTIATE_TEST_SUITE_P(
    Refusals, QuelbixRefusalTest,
    ::testing::Values(
        RefusalCase{"missing", {"@"}, "missing", 1, {"quelbix: cannot open '@': No such file or directory"}},
        RefusalCase{"folder", {"@"}, "folder", 1, {"quelbix: cannot open '@': Is a directory"}},
        RefusalCase{"fifo", {"@"}, "fifo", 1, {"quelbix: cannot open '@': not a regular file"}},
        RefusalCase{"no_argument", {}, "none", 2, {kNoEditor}},
        // Without a display, an empty argument is a file that cannot be opened.
        RefusalCase{"only_empty_argument", {""}, "none", 1, {"quelbix: cannot open '': No such file or directory"}},
        RefusalCase{"unknown_option",
                    {"--frobnicate", "@"},
                    "missing",
                    64,
                    {"quelbix: unrecognized option '--frobnicate'",
                     "Try 'quelbix --help' for more information; a file of that name is reached as "
                     "'./--frobnicate'."}},
        RefusalCase{"unknown_short_option",
                    {"-x"},
                    "none",
                    64,
                    {"quelbix: unrecognized option '-x'",
                     "Try 'quelbix --help' for more information; a file of that name is reached as './-x'."}},
        RefusalCase{"dash_beside_a_file",
                    {"@", "-"},
                    "missing",
                    64,
                    {"quelbix: '-' (standard input) must be the only FILE of a strip; a file named - is "
                     "reached as './-'",
                     "Try 'quelbix --help' for more information."}}),
    [](const auto& info) { return std::string(info.param.name); });

// A server may have the program without its editor package: a display or not,
// one line names the package to install, never an exec error.
TEST_F(QuelbixProcessTest, WithoutTheEditorNamesItsPackageAndExitsTwo) {
  const std::string alone = dir_ / "alone";
  std::filesystem::create_directory(alone);
  std::filesystem::copy_file(Program(), alone + "/quelbix");
  for (const char* display : {"DISPLAY=", "DISPLAY=:9"}) {
    ChildOptions options = Options({});
    // DISPLAY= is set but empty and :9 names a display; both must end in the same message, so the
    // missing editor is reported ahead of a display problem.
    options.env.push_back(display);
    EXPECT_EQ(Child(alone + "/quelbix", options).Wait(), 2) << display;
    EXPECT_EQ(Output(),
              "quelbix: cannot show the editor: it is not installed; install the package "
              "quelbix-editor\n")
        << display;
    std::filesystem::remove(dir_ / "output.txt");
  }
}

TEST_F(QuelbixProcessTest, HelpAndVersionPrintAndExitZero) {
  for (const char* help : {"--help", "-h"}) {
    EXPECT_EQ(Run({help}), 0);
    // rfind with start position 0 can match only at the beginning, so this is a prefix check and
    // the rest of the help text is left open.
    EXPECT_EQ(Output().rfind("Usage: quelbix [OPTION]... FILE...\n", 0), 0u) << Output();
    std::filesystem::remove(dir_ / "output.txt");
  }
  for (const char* version : {"--version", "-V"}) {
    EXPECT_EQ(Run({version}), 0);
    EXPECT_TRUE(std::regex_search(Output(), std::regex("^quelbix [0-9]+\\.[0-9]+\\.[0-9]+\nCopyright \\(C\\) "
                                                       "[0-9]{4} Vorantic, Inc\\.\nLicense MIT: ")))
        << Output();
    std::filesystem::remove(dir_ / "output.txt");
  }
}

// QUELBIX_KERNEL forces a kernel; each one this CPU runs strips the same.
TEST_F(QuelbixProcessTest, EveryKernelForcedByNameStripsTheSame) {
  // 300 << 10 is 307200 random bytes; the 13 of kMixed make 307213, an odd length, so a kernel
  // that works in even-sized blocks has a remainder to handle.
  Bytes content = testing::RandomBytes(300 << 10, 5);
  content.insert(content.end(), kMixed.begin(), kMixed.end());
  for (const KernelInfo& info : SupportedKernels()) {
    const std::string name(info.name);
    WriteFile(dir_ / "a.txt", content);
    ChildOptions options = Options({dir_ / "a.txt"});
    options.env.push_back("QUELBIX_KERNEL=" + name);
    EXPECT_EQ(Child(Program(), options).Wait(), 0) << name << ": " << Output();
    EXPECT_EQ(ReadFile(dir_ / "a.txt"), Filtered(content, DefaultSet())) << name;
  }
}

// A name no kernel has stops the strip and --check before the lock, the
// settings or the file, with the same one line; each keeps its own status.
TEST_F(QuelbixProcessTest, AnUnknownForcedKernelStopsTheStripAndTheCheckAlike) {
  std::string names;
  // The message lists the built kernels, including those this CPU may not run, joined by single
  // spaces in the order BuiltKernels gives.
  for (const KernelInfo& info : BuiltKernels()) names += (names.empty() ? "" : " ") + std::string(info.name);
  const std::string line = "quelbix: QUELBIX_KERNEL=bogus: no such strip kernel (there are: " + names + ")\n";
  const struct {
    std::vector<std::string> args;
    // A plain strip fails with 1; --check uses 1 for disallowed bytes found, so its failures are
    // 2.
    int status;
  } cases[] = {{{dir_ / "a.txt"}, 1}, {{"--check", dir_ / "a.txt"}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::filesystem::remove(OutputPath());
    WriteFile(dir_ / "a.txt", kMixed);
    ChildOptions options = Options(c.args);
    options.env.push_back("QUELBIX_KERNEL=bogus");
    EXPECT_EQ(Child(Program(), options).Wait(), c.status);
    EXPECT_EQ(ReadFile(dir_ / "a.txt"), kMixed);
    EXPECT_FALSE(testing::Exists(LockPath())) << "the lock file is not even created";
    EXPECT_EQ(Output(), line);
  }
}

TEST_F(QuelbixProcessTest, UnreadableSettingsStripNothing) {
  std::filesystem::create_directories(config_.path() + "/Vorantic/Quelbix");
  // A plain blocking open of a FIFO for reading waits for a writer, and none comes here, so the
  // program has to refuse it rather than wait.
  ASSERT_EQ(::mkfifo((config_.path() + "/Vorantic/Quelbix/Quelbix.dat").c_str(), 0644), 0);
  WriteFile(dir_ / "a.txt", kMixed);
  EXPECT_EQ(Run({dir_ / "a.txt"}), 1);
  EXPECT_EQ(ReadFile(dir_ / "a.txt"), kMixed);
  EXPECT_NE(
      Output().find("quelbix: cannot open '" + config_.path() + "/Vorantic/Quelbix/Quelbix.dat': Not a regular file\n"),
      std::string::npos)
      << Output();
}

// An instance that finds the lock taken waits, hidden, and loads the table
// only once it holds the lock.
TEST_F(QuelbixProcessTest, WaitsForTheHolderAndUsesWhatItSaved) {
  WriteFile(dir_ / "a.txt", kMixed);
  // O_CLOEXEC keeps the descriptor out of the program started below; with an inherited copy,
  // closing it here would not release the lock.
  const int holder = ::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);

  Child waiter(Program(), Options({dir_ / "a.txt"}));
  // The new table is saved only after the waiter is seen blocked. Had the waiter loaded its
  // settings before locking, it would keep 'H' and the last comparison would fail.
  ASSERT_TRUE(testing::PollUntil([&] { return testing::BlockedOnFlock(waiter.pid()); }));
  CharTable table = DefaultSet();
  table['H'] = 0;
  SaveSettings(table);
  EXPECT_EQ(ReadFile(dir_ / "a.txt"), kMixed);
  EXPECT_FALSE(waiter.Ended());

  ::close(holder);
  EXPECT_EQ(waiter.Wait(), 0);
  EXPECT_EQ(ReadFile(dir_ / "a.txt"), Filtered(kMixed, table));
}

// -v says each file's line as that file ends, though stdout is a file or a
// pipe: the next file's wait (here for its lock) does not hold it back.
TEST_F(QuelbixProcessTest, VerboseLinesComeAsEachFileEnds) {
  WriteFile(dir_ / "a.txt", kMixed);
  WriteFile(dir_ / "b.txt", kMixed);
  // A read-only descriptor is enough for an exclusive flock. This locks b.txt itself, not the
  // instance lock, so the run gets through a.txt and stops at the second file.
  const int holder = ::open((dir_ / "b.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  Child strip(Program(), Options({"-v", dir_ / "a.txt", dir_ / "b.txt"}));
  ASSERT_TRUE(testing::PollUntil([&] { return testing::BlockedOnFlock(strip.pid()); }));
  // The process is still blocked here, so the line can be in the output only if it was flushed
  // when a.txt ended.
  EXPECT_NE(Output().find("a.txt': dropped 5 of 13 bytes\n"), std::string::npos) << Output();
  EXPECT_EQ(Output().find("b.txt"), std::string::npos) << Output();
  ::close(holder);
  EXPECT_EQ(strip.Wait(), 0) << Output();
  EXPECT_NE(Output().find("b.txt': dropped 5 of 13 bytes\n"), std::string::npos) << Output();
}

TEST_F(QuelbixProcessTest, AKilledHolderDoesNotBlockTheOthers) {
  for (const char* name : {"a.txt", "b.txt"}) WriteFile(dir_ / name, kMixed);
  // The holder takes the lock and becomes the sleep itself, so killing it
  // leaves nothing behind that still holds the lock.
  ChildOptions holder_options = Options({"-c", "exec 9>\"$0\" && flock 9 && exec sleep 600", LockPath()});
  Child holder("/bin/bash", holder_options);
  // The holder starts in its own time, so the test polls. The open has no O_CREAT: until bash
  // makes the file it fails and counts as not taken. A probe that wins the lock gives it up at
  // once, and the holder's blocking flock waits for that.
  ASSERT_TRUE(testing::PollUntil([&] {
    const int probe = ::open(LockPath().c_str(), O_RDWR | O_CLOEXEC);
    const bool taken = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) != 0;
    if (probe >= 0) ::close(probe);
    return taken;
  }));

  Child first(Program(), Options({dir_ / "a.txt"}));
  Child second(Program(), Options({dir_ / "b.txt"}));
  // Both must be waiting before the kill, or a late starter would find the lock free and prove
  // nothing.
  ASSERT_TRUE(testing::PollUntil(
      [&] { return testing::BlockedOnFlock(first.pid()) && testing::BlockedOnFlock(second.pid()); }));
  EXPECT_EQ(ReadFile(dir_ / "a.txt"), kMixed);

  // SIGKILL leaves no chance to clean up; the kernel drops the flock as the process's descriptors
  // close. The two strips then go in turn, in either order.
  holder.Signal(SIGKILL);
  holder.Wait();
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_EQ(ReadFile(dir_ / "a.txt"), Filtered(kMixed, DefaultSet()));
  EXPECT_EQ(ReadFile(dir_ / "b.txt"), Filtered(kMixed, DefaultSet()));
}

// Another user's lock in a runtime folder open to all must not hold us up.
TEST_F(QuelbixProcessTest, ARuntimeFolderOthersCanUseIsPassedOverWithAWarning) {
  const std::string shared = dir_ / "shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  // chmod sets the mode exactly, where mkdir's is cut by the umask: 01777 is open to all with the
  // sticky bit, as /tmp usually is. The parent's 0755 below lets the other user reach it.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  const std::string lock = shared + "/TovraniMutex";
  // setpriv needs root to switch to user 65534. umask 0 gives the lock file mode 0666, so its mode
  // bits do not keep other users from opening it and waiting on it.
  Child holder("/usr/bin/setpriv", Options({"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/bash", "-c",
                                            "umask 0; exec 9>\"$0\" && flock 9 && exec sleep 600", lock}));
  ASSERT_TRUE(testing::PollUntil([&] {
    const int probe = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    const bool taken = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) != 0;
    if (probe >= 0) ::close(probe);
    return taken;
  }));

  const std::string path = dir_ / "file";
  const Bytes original = testing::TextWithDrops(3000, 37);
  WriteFile(path, original);
  ChildOptions options = Options({path});
  // Overwrites the entry at index 1 instead of appending, so this counts on Options placing
  // XDG_RUNTIME_DIR there.
  options.env[1] = "XDG_RUNTIME_DIR=" + shared;
  Child strip(Program(), options);
  // The holder sleeps for 600 seconds, so a strip that waited for its lock would not end within
  // these 20.
  EXPECT_TRUE(testing::PollUntil([&] { return strip.Ended(); }, std::chrono::seconds(20)))
      << "blocked on another user's lock";
  EXPECT_EQ(strip.Wait(), 0) << Output();
  EXPECT_NE(Output().find("quelbix: warning: $XDG_RUNTIME_DIR (" + shared + ") is not a folder of this user"),
            std::string::npos)
      << Output();
  EXPECT_EQ(ReadFile(path), Filtered(original, DefaultSet()));
}

// Without a runtime folder, the fallback under /tmp must be private.
TEST_F(QuelbixProcessTest, APlantedFallbackFolderIsNamedInTheWarning) {
  // The user id comes from the process id, so runs side by side rarely share a folder: process
  // 12345 gives 64345 and /tmp/quelbix-64345.
  const uid_t user = 64000 + static_cast<uid_t>(::getpid() % 1000);
  const std::string planted = "/tmp/quelbix-" + std::to_string(user);
  std::filesystem::remove_all(planted);
  // Made by the test's own user, so the folder exists but does not belong to the user the program
  // will run as.
  ASSERT_EQ(::mkdir(planted.c_str(), 0755), 0);
  const std::string path = dir_ / "file";
  const Bytes original = testing::TextWithDrops(3000, 38);
  WriteFile(path, original);
  // The program runs as another user, who needs to enter these folders and write the file.
  for (const std::string& folder : {dir_.path(), config_.path()}) ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  ChildOptions options = Options(
      {"--reuid=" + std::to_string(user), "--regid=" + std::to_string(user), "--clear-groups", Program(), path});
  // An empty value counts as no runtime folder, which leads to the fallback.
  options.env[1] = "XDG_RUNTIME_DIR=";
  const int status = Child("/usr/bin/setpriv", options).Wait();
  std::filesystem::remove_all(planted);
  EXPECT_EQ(status, 0) << Output();
  EXPECT_NE(Output().find("cannot take the instance lock (" + planted + " is not a private folder"), std::string::npos)
      << Output();
}

TEST_F(QuelbixProcessTest, HelpThatCannotBeWrittenIsAnError) {
  for (const char* option : {"--help", "--version"}) {
    std::filesystem::remove(dir_ / "output.txt");
    // Writes to /dev/full fail with ENOSPC. Only stdout goes there, so the message on stderr still
    // reaches the output file. $0 is the program and $1 the option.
    EXPECT_EQ(Child("/bin/bash", Options({"-c", "exec \"$0\" \"$1\" >/dev/full", Program(), option})).Wait(), 1)
        << option;
    EXPECT_NE(Output().find("quelbix: write error: No space left on device"), std::string::npos) << Output();
  }
}

// With the fallback under /tmp planted too, the lock is taken in the home,
// where no one else can plant it, and the warning says so.
TEST_F(QuelbixProcessTest, APlantedFallbackFolderGivesWayToOneInTheHome) {
  // Ids 65000 to 65499 lie apart from the 64000 to 64999 of the other planted-folder test, so the
  // two cannot remove each other's folder when run in parallel.
  const uid_t user = 65000 + static_cast<uid_t>(::getpid() % 500);
  const std::string planted = "/tmp/quelbix-" + std::to_string(user);
  std::filesystem::remove_all(planted);
  ASSERT_EQ(::mkdir(planted.c_str(), 0755), 0);
  const std::string home = dir_ / "home";
  ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
  // The home belongs to the target user with mode 0700, so the program can create .cache/quelbix
  // in it and no other ordinary user can.
  ASSERT_EQ(::chown(home.c_str(), user, user), 0);
  const std::string path = dir_ / "file";
  WriteFile(path, kMixed);
  for (const std::string& folder : {dir_.path(), config_.path()}) ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  ChildOptions options = Options({"--reuid=" + std::to_string(user), "--regid=" + std::to_string(user),
                                  "--clear-groups", "/usr/bin/env", "HOME=" + home, Program(), path});
  options.env[1] = "XDG_RUNTIME_DIR=";
  const int status = Child("/usr/bin/setpriv", options).Wait();
  std::filesystem::remove_all(planted);
  EXPECT_EQ(status, 0) << Output();
  EXPECT_NE(Output().find("quelbix: warning: cannot take the instance lock in the session's folder (" + planted +
                          " is not a private folder"),
            std::string::npos)
      << Output();
  EXPECT_NE(Output().find("taking it in " + home + "/.cache/quelbix instead\n"), std::string::npos) << Output();
  EXPECT_TRUE(testing::Exists(home + "/.cache/quelbix/TovraniMutex"));
  EXPECT_EQ(ReadFile(path), Filtered(kMixed, DefaultSet()));
}

}  // namespace
}  // namespace quelbix
