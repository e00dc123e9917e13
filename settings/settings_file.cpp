// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "settings/settings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/error_text.h"
#include "platform/posix_file.h"
#include "platform/quoted_name.h"
#include "platform/xdg_dirs.h"
#include "settings/file_error.h"

namespace quelbix {

namespace {

constexpr const char* kCannotOpen = "Cannot open file";
constexpr const char* kCannotCreate = "Cannot create file";
constexpr const char* kCannotDelete = "Cannot delete file";
constexpr const char* kCannotCreateFolder = "Cannot create folder";
// Machine-wide: every user reads the choice, whatever the saver's umask.
constexpr mode_t kFolderMode = 0755;
constexpr mode_t kFileMode = 0644;

std::string WithDelimiter(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The folder part of a file name, with its trailing "/"; empty for a bare name.
std::string FolderOf(const std::string& file_name) {
  const std::size_t slash = file_name.rfind('/');
  return slash == std::string::npos ? std::string() : file_name.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& file_name) { return file_name.substr(FolderOf(file_name).size()); }

enum class Presence { kAbsent, kFile };

// A folder, or nothing, where the file should be counts as no file; a path
// that cannot even be looked at is an error, since the saved choice may be
// there.
Presence Probe(const std::string& path, const char* what) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Presence::kAbsent;
    throw MakeFileError(what, path, errno);
  }
  return S_ISDIR(info.st_mode) ? Presence::kAbsent : Presence::kFile;
}

void ReadInto(CharTable& table, const std::string& path) {
  // O_NONBLOCK keeps a FIFO planted here from hanging the open.
  platform::PosixFile file = platform::PosixFile::Open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!file.IsOpen()) throw MakeFileError(kCannotOpen, path, errno);
  struct stat info {};
  if (::fstat(file.Fd(), &info) != 0) throw MakeFileError(kCannotOpen, path, errno);
  if (!S_ISREG(info.st_mode)) throw MakeFileError(kCannotOpen, path, "Not a regular file");
  CharTable read = table;
  const platform::IoResult result = file.ReadAt(read.data(), read.size(), 0);
  if (!result.ok()) throw MakeFileError(kCannotOpen, path, result.error);
  table = read;
}

// Creates every missing level of folder, outermost first, each 0755 whatever
// the umask. A level that cannot be made is reported with its own error, not
// with the ENOENT of the file behind it.
void CreateFolderChain(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    const std::string level = folder.substr(0, slash);
    if (::mkdir(level.c_str(), kFolderMode) == 0) {
      if (::chmod(level.c_str(), kFolderMode) != 0) throw MakeFileError(kCannotCreateFolder, level, errno);
    } else if (errno != EEXIST) {
      throw MakeFileError(kCannotCreateFolder, level, errno);
    }
  }
}

// A rename or unlink survives a power cut only once its folder is synced.
int SyncFolder(const std::string& folder) {
  platform::PosixFile handle =
      platform::PosixFile::Open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY);
  if (!handle.IsOpen()) return errno;
  return handle.Sync();
}

// Writes the table beside the file and renames it into place, so a failed
// save leaves the old file whole.
void WriteReplacing(const std::string& path, const CharTable& table) {
  std::string temp_name = FolderOf(path) + "." + BaseNameOf(path) + ".XXXXXX";
  const int fd = ::mkostemp(temp_name.data(), O_CLOEXEC);
  if (fd < 0) throw MakeFileError(kCannotCreate, path, errno);
  platform::PosixFile temp(fd);
  const auto fail = [&](int errnum) {
    temp.Close();
    ::unlink(temp_name.c_str());
    return MakeFileError(kCannotCreate, path, errnum);
  };
  if (::fchmod(temp.Fd(), kFileMode) != 0) throw fail(errno);
  const platform::IoResult written = temp.Write(table.data(), table.size());
  if (!written.ok()) throw fail(written.error);
  if (const int error = temp.Sync()) throw fail(error);
  if (const int error = temp.Close()) throw fail(error);
  if (::rename(temp_name.c_str(), path.c_str()) != 0) throw fail(errno);
  // The new set is in force already; only its surviving a power cut is in doubt.
  if (const int error = SyncFolder(FolderOf(path)))
    throw FileError("The set was saved in \"" + platform::EscapeControls(path) +
                        "\", but it may not be on the disk yet: " + platform::ErrorText(error),
                    "the set was saved in " + platform::QuoteName(path) +
                        ", but it may not be on the disk yet: " + platform::ErrorText(error));
}

// The temporary of a save that was killed half way: ".Quelbix.dat." and the
// six characters mkostemp adds.
bool IsLeftoverTemporary(const std::string& name, const std::string& base_name) {
  const std::string prefix = "." + base_name + ".";
  if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Run under the settings lock, so that no other save's temporary is taken
// for a leftover.
void RemoveLeftoverTemporaries(const std::string& path) {
  const std::string folder = FolderOf(path);
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return;
  while (const struct dirent* entry = ::readdir(listing))
    if (IsLeftoverTemporary(entry->d_name, BaseNameOf(path))) ::unlinkat(::dirfd(listing), entry->d_name, 0);
  ::closedir(listing);
}

}  // namespace

std::string SettingsFolderName(const std::string& config_folder) {
  return WithDelimiter(config_folder) + "Vorantic/Quelbix/";
}

std::string SettingsFileName(const std::string& config_folder) {
  return SettingsFolderName(config_folder) + "Quelbix.dat";
}

std::string SettingsFolderName() { return SettingsFolderName(platform::MachineConfigFolder()); }

std::string SettingsFileName() { return SettingsFileName(platform::MachineConfigFolder()); }

CharTable ReadSettingsFile(const std::string& file_name) {
  CharTable table = DefaultSet();
  if (Probe(file_name, kCannotOpen) == Presence::kFile) ReadInto(table, file_name);
  return table;
}

CharTable LoadSettings() { return ReadSettingsFile(SettingsFileName()); }

void WriteSettingsFile(const std::string& file_name, const CharTable& table) {
  CreateFolderChain(FolderOf(file_name));
  RemoveLeftoverTemporaries(file_name);
  WriteReplacing(file_name, table);
}

void DeleteSettingsFile(const std::string& file_name) {
  RemoveLeftoverTemporaries(file_name);
  if (Probe(file_name, kCannotDelete) == Presence::kAbsent) return;
  if (::unlink(file_name.c_str()) != 0) {
    if (errno == ENOENT) return;
    throw MakeFileError(kCannotDelete, file_name, errno);
  }
  if (const int error = SyncFolder(FolderOf(file_name))) throw MakeFileError(kCannotDelete, file_name, error);
}

void DeleteSettingsFile() { DeleteSettingsFile(SettingsFileName()); }

SaveOutcome SaveSettingsFile(const std::string& file_name, const CharTable& table) {
  if (IsDefaultSet(table)) {
    DeleteSettingsFile(file_name);
    return SaveOutcome::kDeleted;
  }
  WriteSettingsFile(file_name, table);
  return SaveOutcome::kWritten;
}

SaveOutcome SaveSettings(const CharTable& table) { return SaveSettingsFile(SettingsFileName(), table); }

}  // namespace quelbix
