// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/char_table.h"
#include "settings/file_error.h"
#include "settings/settings_file.h"
#include "tests/support/immutable_file.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Checks where the settings file lives and how it is loaded, saved and deleted. The
// SettingsFileTest fixture points QUELBIX_SETTINGS_DIR at a scratch folder, PlaceFile puts a file
// there, and the tests then call the load, save and delete functions and look at the result on
// disk. Loading lays the file over the default set, and saving the default set deletes the file
// instead of writing it. Failures arrive as FileError, whose whole text is compared.
Bytes AsBytes(const CharTable& table) { return Bytes(table.begin(), table.end()); }

struct FolderCase {
  const char* settings_dir;  // "@" stands for the scratch folder; null: unset
  const char* expected;      // likewise
};

class SettingsFileNameTest : public ::testing::TestWithParam<FolderCase> {};

// Replaces the first @ only; a text without one, such as the /etc/xdg paths, comes back unchanged.
std::string Expand(std::string text, const std::string& folder) {
  if (const auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, folder);
  return text;
}

TEST_P(SettingsFileNameTest, SpellsThePathWithSingleSlashes) {
  const TempDir dir;
  const FolderCase c = GetParam();
  const std::string value = c.settings_dir ? Expand(c.settings_dir, dir.path()) : std::string();
  // A null pointer leaves the variable unset, which is a different case from one set to an empty
  // string; both must lead to /etc/xdg.
  const testing::ScopedEnv env("QUELBIX_SETTINGS_DIR", c.settings_dir ? value.c_str() : nullptr);
  // The session's configuration folders never move the file.
  const testing::ScopedEnv session("XDG_CONFIG_DIRS", "/etc/xdg/xdg-plasma:/etc/xdg:/usr/share/kf5-settings");
  EXPECT_EQ(SettingsFileName(), Expand(c.expected, dir.path()));
}

INSTANTIATE_TEST_SUITE_P(SettingsDir, SettingsFileNameTest,
                         ::testing::Values(FolderCase{"@", "@/Vorantic/Quelbix/Quelbix.dat"},
                                           FolderCase{"@/", "@/Vorantic/Quelbix/Quelbix.dat"},
                                           FolderCase{nullptr, "/etc/xdg/Vorantic/Quelbix/Quelbix.dat"},
                                           // Not an absolute folder: the built-in one.
                                           FolderCase{"", "/etc/xdg/Vorantic/Quelbix/Quelbix.dat"},
                                           FolderCase{"relative", "/etc/xdg/Vorantic/Quelbix/Quelbix.dat"}));

// The forms that take a folder ignore the environment.
TEST(SettingsFileNameTest, AnExplicitFolderIsUsedAsGiven) {
  const testing::ScopedEnv env("QUELBIX_SETTINGS_DIR", "/somewhere/else");
  EXPECT_EQ(SettingsFileName("/etc/xdg"), "/etc/xdg/Vorantic/Quelbix/Quelbix.dat");
  EXPECT_EQ(SettingsFileName("/etc/xdg/"), "/etc/xdg/Vorantic/Quelbix/Quelbix.dat");
  EXPECT_EQ(SettingsFolderName("/etc/xdg"), "/etc/xdg/Vorantic/Quelbix/");
  // An empty folder given explicitly does not fall back to /etc/xdg, as an empty variable does;
  // the path simply starts at the root.
  EXPECT_EQ(SettingsFileName(""), "/Vorantic/Quelbix/Quelbix.dat");
  EXPECT_EQ(SettingsFolderName(), "/somewhere/else/Vorantic/Quelbix/");
}

class SettingsFileTest : public ::testing::Test {
 protected:
  std::string Folder() const { return dir_.path() + "/Vorantic/Quelbix"; }
  std::string File() const { return Folder() + "/Quelbix.dat"; }
  // The results of mkdir are ignored, so folders that already exist do no harm.
  void PlaceFile(const Bytes& content) const {
    ::mkdir((dir_.path() + "/Vorantic").c_str(), 0755);
    ::mkdir(Folder().c_str(), 0755);
    WriteFile(File(), content);
  }

  TempDir dir_;
  // Has to be declared after dir_, whose path it takes: members are built in order of declaration
  // and destroyed in reverse, so the folder outlives this setting.
  testing::ScopedEnv env_{"QUELBIX_SETTINGS_DIR", dir_.path().c_str()};
};

struct LoadCase {
  const char* name;
  Bytes file;  // empty with no_file: no file at all
  bool no_file;
  bool default_set;
  // GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
  // parameter.
  friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

// The value is the index of the entry to change and must be within 0 to 255.
Bytes DefaultBytesWith(int value, std::uint8_t entry) {
  Bytes bytes = AsBytes(DefaultSet());
  bytes[value] = entry;
  return bytes;
}

// Works out the load rule separately from the code under test. The file {1, 1, 1} sets entries 0
// to 2 and leaves 3 to 255 at their defaults; of a file of 300 bytes the last 44 do not count.
Bytes Expected(const LoadCase& c) {
  Bytes expected = AsBytes(DefaultSet());
  for (std::size_t i = 0; i < c.file.size() && i < 256; ++i) expected[i] = c.file[i];
  return expected;
}

class LoadSettingsTest : public SettingsFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSettingsTest, LaysTheFileOverTheDefaultSet) {
  const LoadCase& c = GetParam();
  // An empty file and a missing one both have no bytes in the case, so the flag decides whether a
  // file is created at all.
  if (!c.no_file) PlaceFile(c.file);
  const CharTable loaded = LoadSettings();
  EXPECT_EQ(AsBytes(loaded), Expected(c));
  EXPECT_EQ(IsDefaultSet(loaded), c.default_set);
}

Bytes Long300() {
  Bytes bytes = testing::RandomBytes(300, 3);
  // Reduces each random byte to 0 or 1, the two values the default set also uses.
  for (auto& b : bytes) b &= 1;
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(Files, LoadSettingsTest,
                         ::testing::Values(LoadCase{"none", {}, true, true}, LoadCase{"empty", {}, false, true},
                                           LoadCase{"three_ones", {1, 1, 1}, false, false},
                                           LoadCase{"default_256", AsBytes(DefaultSet()), false, true},
                                           LoadCase{"entry_65_is_2", DefaultBytesWith(65, 2), false, false},
                                           LoadCase{"long_300", Long300(), false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, FolderWhereTheFileShouldBeCountsAsNoFile) {
  ASSERT_EQ(::mkdir((dir_.path() + "/Vorantic").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Folder().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(File().c_str(), 0755), 0);
  CharTable table = LoadSettings();
  EXPECT_TRUE(IsDefaultSet(table));
  // Deleting passes over the folder without an error and without removing it; the listing at the
  // end still finds it.
  EXPECT_NO_THROW(DeleteSettingsFile());
  // Makes the table differ from the default set, since saving that one would take the delete path
  // and never try to write.
  table[0] = 1;
  try {
    SaveSettings(table);
    FAIL() << "save over a folder succeeded";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot create file \"" + dir_.path() + "/Vorantic/Quelbix/Quelbix.dat\". Is a directory");
  }
  EXPECT_EQ(testing::ListFolder(Folder()), std::vector<std::string>{"Quelbix.dat"})
      << "no temporary file is left behind";
}

TEST_F(SettingsFileTest, UnreadableFileRaisesTheOpenError) {
  ::mkdir((dir_.path() + "/Vorantic").c_str(), 0755);
  ::mkdir(Folder().c_str(), 0755);
  // A plain open of a FIFO for reading waits until a writer appears, so loading has to turn it
  // down instead of hanging. Unlike a file without read permission, it also fails for root.
  ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0);
  try {
    LoadSettings();
    FAIL() << "loading a FIFO succeeded";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot open file \"" + dir_.path() + "/Vorantic/Quelbix/Quelbix.dat\". Not a regular file");
  }
}

TEST_F(SettingsFileTest, SaveCreatesTheFolderChainAndA256ByteFile) {
  CharTable table = DefaultSet();
  table[0] = 1;
  // The 2 must come back from disk as 2; saving does not reduce allowed entries to 1.
  table[65] = 2;
  EXPECT_EQ(SaveSettings(table), SaveOutcome::kWritten);
  EXPECT_EQ(ReadFile(File()), AsBytes(table));
  EXPECT_EQ(LoadSettings(), table);
  struct stat info {};
  ASSERT_EQ(::stat(File().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // A temporary file left over from the save would be counted here as a second name.
  EXPECT_EQ(testing::ListFolder(Folder()).size(), 1u);
}

TEST_F(SettingsFileTest, SaveReplacesALongerFileWhole) {
  // Only the first 256 of the 300 bytes fit the table. After the save the file must hold exactly
  // those 256, with no tail of the old content.
  PlaceFile(Long300());
  CharTable table = LoadSettings();
  table[200] = 1;
  EXPECT_EQ(SaveSettings(table), SaveOutcome::kWritten);
  EXPECT_EQ(ReadFile(File()), AsBytes(table));
}

TEST_F(SettingsFileTest, SaveOfTheDefaultSetDeletesAndCreatesNoFolder) {
  // The outcome is kDeleted even though there was no file to delete.
  EXPECT_EQ(SaveSettings(DefaultSet()), SaveOutcome::kDeleted);
  EXPECT_FALSE(Exists(dir_.path() + "/Vorantic"));
  PlaceFile(AsBytes(DefaultSet()));
  // A file holding exactly the default bytes loads as the default set, so saving it back removes
  // the file.
  EXPECT_EQ(SaveSettings(LoadSettings()), SaveOutcome::kDeleted);
  EXPECT_FALSE(Exists(File()));
}

TEST_F(SettingsFileTest, SaveOfTheDefaultSetDeletesACustomFile) {
  PlaceFile({1, 1, 1});
  EXPECT_FALSE(IsDefaultSet(LoadSettings()));
  EXPECT_EQ(SaveSettings(DefaultSet()), SaveOutcome::kDeleted);
  EXPECT_FALSE(Exists(File()));
}

TEST_F(SettingsFileTest, SaveFailsCleanlyWhenTheFolderCannotBeMade) {
  // The first level of the chain exists but is a file, so the error appears one level down and
  // names the Quelbix folder.
  WriteFile(dir_.path() + "/Vorantic", {'x'});
  CharTable table = DefaultSet();
  table[0] = 1;
  try {
    SaveSettings(table);
    FAIL() << "a save below a file succeeded";
  } catch (const FileError& error) {
    // The folder that cannot be made is named, with its own error.
    EXPECT_EQ(std::string(error.what()),
              "Cannot create folder \"" + dir_.path() + "/Vorantic/Quelbix\". Not a directory");
  }
  EXPECT_EQ(ReadFile(dir_.path() + "/Vorantic"), Bytes{'x'});
}

// Machine-wide: whatever the saver's umask, every user can read the choice.
TEST_F(SettingsFileTest, FoldersAre0755AndTheFile0644WhateverTheUmask) {
  // With this mask a plain mkdir or open would give 0700 and 0600, so the modes have to be set
  // apart from creation.
  const mode_t previous = ::umask(077);
  CharTable table = DefaultSet();
  table[1] = 1;
  SaveSettings(table);
  ::umask(previous);
  for (const std::string& path : {dir_.path() + "/Vorantic", Folder(), File()}) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
    // The mask 07777 takes in the setuid, setgid and sticky bits as well, which must all be clear.
    EXPECT_EQ(info.st_mode & 07777, S_ISDIR(info.st_mode) ? 0755u : 0644u) << path;
  }
}

TEST_F(SettingsFileTest, DeleteWithNoFileReportsNothing) {
  // Not even the parent folders exist here, and that too counts as nothing to delete.
  EXPECT_NO_THROW(DeleteSettingsFile());
  EXPECT_NO_THROW(DeleteSettingsFile());
}

TEST_F(SettingsFileTest, AFileThatCannotBeDeletedIsReported) {
  PlaceFile({1, 1, 1});
  // The immutable flag stops even root from deleting the file, which permission bits would not. It
  // has to come after PlaceFile, as the file could not be written afterwards.
  const testing::ImmutableFile immutable(File());
  // Setting the flag needs support from the file system and a privilege, so the test is skipped
  // where either is lacking.
  if (!immutable.set()) GTEST_SKIP() << "no immutable files here";
  const std::string expected =
      "Cannot delete file \"" + dir_.path() + "/Vorantic/Quelbix/Quelbix.dat\". Operation not permitted";
  try {
    DeleteSettingsFile();
    FAIL() << "deleting an immutable file succeeded";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()), expected);
  }
  EXPECT_THROW(SaveSettings(DefaultSet()), FileError) << "the save of the default set deletes, and says so";
  EXPECT_TRUE(Exists(File()));
}

// A program that writes the file for a fixed folder: the environment points
// elsewhere and is neither read nor written.
TEST_F(SettingsFileTest, ExplicitFileNameWorksWhateverTheEnvironment) {
  const TempDir fixed;
  const std::string file = SettingsFileName(fixed.path());
  CharTable table = DefaultSet();
  table[0xE9] = 1;
  EXPECT_EQ(SaveSettingsFile(file, table), SaveOutcome::kWritten);
  EXPECT_EQ(ReadFile(fixed.path() + "/Vorantic/Quelbix/Quelbix.dat"), AsBytes(table));
  EXPECT_EQ(ReadSettingsFile(file), table);
  // The scratch folder named by the environment stays empty, so loading through it below still
  // gives the default set.
  EXPECT_FALSE(Exists(dir_.path() + "/Vorantic"));
  EXPECT_TRUE(IsDefaultSet(LoadSettings()));

  // WriteSettingsFile stores whatever table it is given; turning a default set into a deletion
  // belongs to SaveSettingsFile.
  WriteSettingsFile(file, DefaultSet());
  EXPECT_EQ(ReadFile(fixed.path() + "/Vorantic/Quelbix/Quelbix.dat"), AsBytes(DefaultSet()))
      << "a plain write keeps even the default set";
  DeleteSettingsFile(file);
  EXPECT_FALSE(Exists(fixed.path() + "/Vorantic/Quelbix/Quelbix.dat"));
  // Only the file goes: the folders made for it stay behind, empty.
  EXPECT_EQ(testing::ListFolder(fixed.path() + "/Vorantic/Quelbix"), std::vector<std::string>{});
}

// The trailing characters come off in any mixture: here a line feed, a carriage return, a space
// and then the period. The message itself ends without a period.
TEST(FileErrorTest, TrimsTrailingBlanksPeriodsAndLineBreaksOfTheReason) {
  EXPECT_STREQ(MakeFileError("Cannot open file", "/x", "Access denied. \r\n").what(),
               "Cannot open file \"/x\". Access denied");
}

}  // namespace
}  // namespace quelbix
