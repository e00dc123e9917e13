#include "filter/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "filter/file_error.h"
#include "platform/posix_file.h"
#include "platform/xdg_dirs.h"

namespace quelbix {

namespace {

constexpr const char* kCannotOpen = "Cannot open file";
constexpr const char* kCannotCreate = "Cannot create file";
constexpr const char* kCannotDelete = "Cannot delete file";

std::string ConfigFolderWithDelimiter() {
  std::string folder = platform::MachineConfigFolder();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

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
  platform::PosixFile file =
      platform::PosixFile::Open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!file.IsOpen()) throw MakeFileError(kCannotOpen, path, errno);
  struct stat info {};
  if (::fstat(file.Fd(), &info) != 0) throw MakeFileError(kCannotOpen, path, errno);
  if (!S_ISREG(info.st_mode)) throw MakeFileError(kCannotOpen, path, "Not a regular file");
  CharTable read = table;
  const platform::IoResult result = file.ReadAt(read.data(), read.size(), 0);
  if (!result.ok()) throw MakeFileError(kCannotOpen, path, result.error);
  table = read;
}

// Creates every missing level of folder, outermost first; failures surface
// when the file itself cannot be created.
void CreateFolderChain(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1))
    ::mkdir(folder.substr(0, slash).c_str(), 0755);
}

// Writes the table beside the file and renames it into place, so a failed
// save leaves the old file whole.
void WriteReplacing(const std::string& folder, const std::string& path) {
  std::string temp_name = folder + ".Quelbix.dat.XXXXXX";
  const int fd = ::mkostemp(temp_name.data(), O_CLOEXEC);
  if (fd < 0) throw MakeFileError(kCannotCreate, path, errno);
  platform::PosixFile temp(fd);
  const auto fail = [&](int errnum) {
    temp.Close();
    ::unlink(temp_name.c_str());
    return MakeFileError(kCannotCreate, path, errnum);
  };
  // Machine-wide: every user reads the choice.
  if (::fchmod(temp.Fd(), 0644) != 0) throw fail(errno);
  const platform::IoResult written = temp.Write(AllowedChars.data(), AllowedChars.size());
  if (!written.ok()) throw fail(written.error);
  if (const int error = temp.Sync()) throw fail(error);
  if (const int error = temp.Close()) throw fail(error);
  if (::rename(temp_name.c_str(), path.c_str()) != 0) throw fail(errno);
}

}  // namespace

std::string SettingsFolderName() { return ConfigFolderWithDelimiter() + "Vorantic/Quelbix/"; }

std::string SettingsFileName() { return SettingsFolderName() + "/Quelbix.dat"; }

void LoadSettings(const RedrawRequest& redraw) {
  SetDefaults();
  const std::string path = SettingsFileName();
  if (Probe(path, kCannotOpen) == Presence::kFile) ReadInto(AllowedChars, path);
  TakeSnapshot();
  if (redraw) redraw();
}

void SaveSettings() {
  if (IsDefaultSet()) {
    DeleteSettingsFile();
    return;
  }
  const std::string folder = SettingsFolderName();
  CreateFolderChain(folder);
  WriteReplacing(folder, SettingsFileName());
  TakeSnapshot();
}

void DeleteSettingsFile() {
  const std::string path = SettingsFileName();
  if (Probe(path, kCannotDelete) == Presence::kAbsent) return;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    throw MakeFileError(kCannotDelete, path, errno);
}

}  // namespace quelbix
