/*
 * Exercises finding, loading, saving and deleting the settings file, which holds the character
 * table as 256 raw bytes, one entry per character value. The file tests point XDG_CONFIG_DIRS at a
 * scratch folder and reset both the table and its snapshot before they start. Loading lays the
 * file over the default set and takes a snapshot; saving writes the table, or deletes the file
 * when the table is the default set. Failures arrive as FileError and leave the snapshot as it
 * was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filter/char_table.h"
#include "filter/file_error.h"
#include "filter/settings_file.h"
#include "tests/support/immutable_file.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

Bytes AsBytes(const CharTable& table) { return Bytes(table.begin(), table.end()); }

struct FolderCase {
  const char* config_dirs;  // "@" stands for the scratch folder
  const char* expected;     // likewise
};

class SettingsFileNameTest : public ::testing::TestWithParam<FolderCase> {};

// Replaces the first "@" only; text without one, such as the /etc/xdg path, comes back unchanged.
std::string Expand(std::string text, const std::string& folder) {
  if (const auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, folder);
  return text;
}

// Compares the path as text, so the double slash before the file name is part of what callers may
// rely on. The system reads it as a single slash, which is why File() below can use one and still
// name the same file.
TEST_P(SettingsFileNameTest, KeepsTheDoubledDelimiterShape) {
  const TempDir dir;
  const FolderCase c = GetParam();
  const std::string dirs = c.config_dirs ? Expand(c.config_dirs, dir.path()) : std::string();
  const testing::ScopedEnv env("XDG_CONFIG_DIRS", c.config_dirs ? dirs.c_str() : nullptr);
  EXPECT_EQ(SettingsFileName(), Expand(c.expected, dir.path()));
}

// Relative entries are passed over, and "/usr/etc:@" must give the second folder although the
// first is absolute too. An unset variable and an empty one both lead to /etc/xdg.
INSTANTIATE_TEST_SUITE_P(
    ConfigDirs, SettingsFileNameTest,
    ::testing::Values(FolderCase{"@", "@/Vorantic/Quelbix//Quelbix.dat"},
                      FolderCase{"@/", "@/Vorantic/Quelbix//Quelbix.dat"},
                      FolderCase{"/usr/etc:@", "@/Vorantic/Quelbix//Quelbix.dat"},
                      FolderCase{"relative:@", "@/Vorantic/Quelbix//Quelbix.dat"},
                      FolderCase{nullptr, "/etc/xdg/Vorantic/Quelbix//Quelbix.dat"},
                      FolderCase{"", "/etc/xdg/Vorantic/Quelbix//Quelbix.dat"},
                      // No absolute folder: the base system folder.
                      FolderCase{"relative:also/relative", "/etc/xdg/Vorantic/Quelbix//Quelbix.dat"}));

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaults();
    TakeSnapshot();
  }
  std::string Folder() const { return dir_.path() + "/Vorantic/Quelbix"; }
  std::string File() const { return Folder() + "/Quelbix.dat"; }
  // The mkdir results go unchecked, so folders that already exist do not stop the file from being
  // written.
  void PlaceFile(const Bytes& content) const {
    ::mkdir((dir_.path() + "/Vorantic").c_str(), 0755);
    ::mkdir(Folder().c_str(), 0755);
    WriteFile(File(), content);
  }

  // Must stay declared before env_, whose initializer reads its path; members are initialized in
  // the order of declaration.
  TempDir dir_;
  testing::ScopedEnv env_{"XDG_CONFIG_DIRS", dir_.path().c_str()};
};

struct LoadCase {
  const char* name;
  Bytes file;  // empty with no_file: no file at all
  bool no_file;
  // What IsDefaultSet must answer once the file is loaded.
  bool default_set;
  // GoogleTest prints the parameter through this, so a failure shows the case's name instead of
  // its bytes.
  friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

Bytes DefaultBytesWith(int value, std::uint8_t entry) {
  Bytes bytes = AsBytes(DefaultSet());
  bytes[value] = entry;
  return bytes;
}

// Builds the expected table independently of the loader: a short file changes only the entries it
// covers, and bytes past the 256th are ignored. For {1, 1, 1}, entries 0 to 2 become 1 and entries
// 3 to 255 keep their defaults.
Bytes Expected(const LoadCase& c) {
  Bytes expected = AsBytes(DefaultSet());
  for (std::size_t i = 0; i < c.file.size() && i < 256; ++i) expected[i] = c.file[i];
  return expected;
}

class LoadSettingsTest : public SettingsFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSettingsTest, LaysTheFileOverTheDefaultSet) {
  const LoadCase& c = GetParam();
  if (!c.no_file) PlaceFile(c.file);
  // No expected entry is 7, so any entry the load fails to set shows up in the comparison.
  AllowedChars.fill(7);
  int redraws = 0;
  LoadSettings([&] { ++redraws; });
  EXPECT_EQ(AsBytes(AllowedChars), Expected(c));
  EXPECT_EQ(IsDefaultSet(), c.default_set);
  EXPECT_FALSE(IsModified());
  EXPECT_EQ(redraws, 1);
}

// The mask leaves only 0 and 1, as in an ordinary table. Of the 300 bytes, the last 44 lie past
// the table and must have no effect.
Bytes Long300() {
  Bytes bytes = testing::RandomBytes(300, 3);
  for (auto& b : bytes) b &= 1;
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadSettingsTest,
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
  LoadSettings();
  EXPECT_TRUE(IsDefaultSet());
  EXPECT_NO_THROW(DeleteSettingsFile());
  // Moves the table off the default set, so that the save has to write the file; with the default
  // set it would only delete.
  AllowedChars[0] = 1;
  try {
    SaveSettings();
    FAIL() << "save over a folder succeeded";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot create file \"" + dir_.path() + "/Vorantic/Quelbix//Quelbix.dat\". Is a directory");
  }
  EXPECT_TRUE(IsModified()) << "a failed save takes no snapshot";
  EXPECT_EQ(testing::ListFolder(Folder()), std::vector<std::string>{"Quelbix.dat"})
      << "no temporary file is left behind";
}

TEST_F(SettingsFileTest, UnreadableFileRaisesTheOpenErrorAndKeepsTheSnapshot) {
  ::mkdir((dir_.path() + "/Vorantic").c_str(), 0755);
  ::mkdir(Folder().c_str(), 0755);
  // A blocking open of a FIFO for reading waits for a writer, so a loader that simply opened the
  // path could hang here instead of reporting an error.
  ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0);
  // Only the snapshot is changed: had the failed load taken a new one, the default 0 would replace
  // this 5.
  SavedChars[0] = 5;
  int redraws = 0;
  try {
    LoadSettings([&] { ++redraws; });
    FAIL() << "loading a FIFO succeeded";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot open file \"" + dir_.path() + "/Vorantic/Quelbix//Quelbix.dat\". Not a regular file");
  }
  EXPECT_TRUE(IsDefaultSet());
  EXPECT_EQ(SavedChars[0], 5);
  EXPECT_EQ(redraws, 0);
}

TEST_F(SettingsFileTest, SaveCreatesTheFolderChainAndA256ByteFile) {
  AllowedChars[0] = 1;
  // The 2 has to reach the file as it is, not turned into a 1.
  AllowedChars[65] = 2;
  SaveSettings();
  EXPECT_EQ(ReadFile(File()), AsBytes(AllowedChars));
  EXPECT_FALSE(IsModified());
  struct stat info {};
  ASSERT_EQ(::stat(File().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(testing::ListFolder(Folder()).size(), 1u);
}

TEST_F(SettingsFileTest, SaveReplacesALongerFileWhole) {
  PlaceFile(Long300());
  LoadSettings();
  // Entry 200 is 0 in the default set, so with a 1 here the save surely writes. The file must then
  // be exactly 256 bytes, with nothing left of the 300 it had.
  AllowedChars[200] = 1;
  SaveSettings();
  EXPECT_EQ(ReadFile(File()), AsBytes(AllowedChars));
}

TEST_F(SettingsFileTest, SaveOfTheDefaultSetDeletesAndCreatesNoFolder) {
  SaveSettings();
  EXPECT_FALSE(Exists(dir_.path() + "/Vorantic"));
  // A file that merely repeats the default set is redundant, and the next save removes it.
  PlaceFile(AsBytes(DefaultSet()));
  LoadSettings();
  SaveSettings();
  EXPECT_FALSE(Exists(File()));
}

TEST_F(SettingsFileTest, DefaultsThenSaveKeepsTheLoadedSetForRevert) {
  PlaceFile({1, 1, 1});
  LoadSettings();
  const CharTable loaded = AllowedChars;
  SetDefaults();
  SaveSettings();
  EXPECT_FALSE(Exists(File()));
  // Saving the default set deletes the file but takes no snapshot, so SavedChars still holds the
  // loaded set. Reverting then restores the table in memory only; the file stays deleted until
  // another save.
  EXPECT_TRUE(IsModified());
  RevertChars();
  EXPECT_EQ(AllowedChars, loaded);
  EXPECT_FALSE(IsModified());
  EXPECT_FALSE(Exists(File()));
}

TEST_F(SettingsFileTest, SaveFailsCleanlyWhenTheFolderCannotBeMade) {
  // A regular file occupies the name of the first folder to be made, so the folder chain cannot be
  // created. The save must not replace that file.
  WriteFile(dir_.path() + "/Vorantic", {'x'});
  AllowedChars[0] = 1;
  EXPECT_THROW(SaveSettings(), FileError);
  EXPECT_TRUE(IsModified());
  EXPECT_EQ(ReadFile(dir_.path() + "/Vorantic"), Bytes{'x'});
}

TEST_F(SettingsFileTest, DeleteWithNoFileReportsNothing) {
  EXPECT_NO_THROW(DeleteSettingsFile());
  EXPECT_NO_THROW(DeleteSettingsFile());
}

TEST_F(SettingsFileTest, AFileThatCannotBeDeletedIsReported) {
  PlaceFile({1, 1, 1});
  LoadSettings();
  const testing::ImmutableFile immutable(File());
  // Setting the immutable attribute takes privileges and a file system that supports it, so the
  // test is skipped where that fails.
  if (!immutable.set()) GTEST_SKIP() << "no immutable files here";
  const std::string expected =
      "Cannot delete file \"" + dir_.path() + "/Vorantic/Quelbix//Quelbix.dat\". Operation not permitted";
  try {
    DeleteSettingsFile();
    FAIL() << "deleting an immutable file succeeded";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()), expected);
  }
  SetDefaults();
  EXPECT_THROW(SaveSettings(), FileError) << "the save of the default set deletes, and says so";
  EXPECT_TRUE(Exists(File()));
}

// The blanks, period and line break are mixed at the end, so trimming has to go on until another
// kind of character is met, here the "d" of "denied".
TEST(FileErrorTest, TrimsTrailingBlanksPeriodsAndLineBreaksOfTheReason) {
  EXPECT_STREQ(MakeFileError("Cannot open file", "/x", "Access denied. \r\n").what(),
               "Cannot open file \"/x\". Access denied");
}

}  // namespace
}  // namespace quelbix
