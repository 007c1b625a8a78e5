// Earlier versions of replaced files (see kept_versions.h). A version is two files in the
// folder: "<id>.<file>", the bytes, and "<id>.<file>.user", the user's name; both are written
// through a temporary file and a rename, so a version is whole or not there at all.
#include "hostfs/kept_versions.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "basics/dos_errors.h"
#include "hostfs/files.h"

namespace host {
namespace {

constexpr std::string_view kUserSuffix = ".user";
// "YYYYMMDDTHHMMSSmmmZ": the time part of an id.
constexpr size_t kTimeLength = 19;

std::string FolderOf(const std::string& hostDirectory) {
  return hostDirectory + (hostDirectory.ends_with('/') ? "" : "/") + std::string(kVersionsFolder);
}

// The host's name up to its first dot, as an id can hold it.
std::string ShortHostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "host";
  std::string host(name);
  host = host.substr(0, host.find('.'));
  for (char& c : host) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!plain) c = '_';
  }
  return host.empty() ? "host" : host;
}

bool IsVersionId(std::string_view id) {
  if (id.size() <= kTimeLength + 1 || id[8] != 'T' || id[kTimeLength - 1] != 'Z' || id[kTimeLength] != '-') {
    return false;
  }
  for (size_t i = 0; i + 1 < kTimeLength; ++i) {
    if (i != 8 && (id[i] < '0' || id[i] > '9')) return false;
  }
  return true;
}

// The folder, made with the directory's group and mode when it is not there yet. 0 or a DOS
// error.
int EnsureFolder(const std::string& hostDirectory) {
  const std::string folder = FolderOf(hostDirectory);
  struct stat st {};
  if (lstat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : kAccessDenied;
  struct stat directory {};
  if (stat(hostDirectory.c_str(), &directory) != 0) return DosErrorOfErrno(errno, true);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return DosErrorOfErrno(errno, true);
  // The group first: a change of group may clear the set-group-ID bit that the mode then sets.
  [[maybe_unused]] const int grouped = chown(folder.c_str(), static_cast<uid_t>(-1), directory.st_gid);
  if (chmod(folder.c_str(), directory.st_mode & 07777) != 0) return DosErrorOfErrno(errno, true);
  return 0;
}

void RemoveVersion(const std::string& folder, const KeptVersion& version) {
  const std::string path = folder + "/" + version.id + "." + version.file;
  unlink(path.c_str());
  unlink((path + std::string(kUserSuffix)).c_str());
}

}  // namespace

std::string NewVersionId() {
  static long long lastMilliseconds = 0;
  const long long now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  lastMilliseconds = std::max(now, lastMilliseconds + 1);
  const std::time_t seconds = static_cast<std::time_t>(lastMilliseconds / 1000);
  const auto milliseconds = static_cast<int>(lastMilliseconds % 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char time[64];
  std::snprintf(time, sizeof time, "%04d%02d%02dT%02d%02d%02d%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, milliseconds);
  return std::string(time) + "-" + ShortHostName() + "-" + std::to_string(getpid());
}

int KeepVersion(const std::string& hostDirectory, const std::string& fileName, std::string_view bytes,
                const std::string& id, const std::string& user, int keep) {
  if (keep <= 0) return 0;
  if (const int error = EnsureFolder(hostDirectory); error != 0) return error;
  const std::string folder = FolderOf(hostDirectory);
  const std::string path = folder + "/" + id + "." + fileName;
  // A version may be read by whoever may read the file itself, and by nobody else.
  struct stat file {};
  const unsigned mode = stat((hostDirectory + "/" + fileName).c_str(), &file) == 0 ? file.st_mode & 0666 : 0600;
  if (const int error = ReplaceWholeFile(path, bytes, nullptr, &mode); error != 0) return error;
  if (const int error = ReplaceWholeFile(path + std::string(kUserSuffix), user + "\n", nullptr, &mode); error != 0) {
    return error;
  }
  int kept = 0;
  for (const KeptVersion& version : ListKeptVersions(hostDirectory)) {
    if (version.file == fileName && ++kept > keep) RemoveVersion(folder, version);
  }
  return 0;
}

std::vector<KeptVersion> ListKeptVersions(const std::string& hostDirectory) {
  std::vector<KeptVersion> versions;
  const std::string folder = FolderOf(hostDirectory);
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return versions;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.ends_with(kUserSuffix) || IsTemporaryFileName(name)) continue;
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos || !IsVersionId(name.substr(0, dot)) || dot + 1 == name.size()) continue;
    KeptVersion version{std::string(name.substr(0, dot)), std::string(name.substr(dot + 1)), ""};
    std::string user;
    if (ReadWholeFile(folder + "/" + std::string(name) + std::string(kUserSuffix), user) == 0) {
      version.user = user.substr(0, user.find('\n'));
    }
    versions.push_back(std::move(version));
  }
  closedir(listing);
  std::sort(versions.begin(), versions.end(),
            [](const KeptVersion& a, const KeptVersion& b) { return a.id != b.id ? a.id > b.id : a.file < b.file; });
  return versions;
}

std::string WhyVersionsCannotBeKept(const std::string& hostDirectory) {
  const std::string folder = FolderOf(hostDirectory);
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) {
    if (access(hostDirectory.c_str(), W_OK | X_OK) != 0) {
      return "the folder " + std::string(kVersionsFolder) +
             " is not there and the directory cannot be written to make it";
    }
    return std::string();
  }
  if (!S_ISDIR(st.st_mode)) return "the folder " + std::string(kVersionsFolder) + " is not a directory";
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return "the folder " + std::string(kVersionsFolder) + " cannot be written";
  return std::string();
}

int ReadKeptVersion(const std::string& hostDirectory, const KeptVersion& version, std::string& bytes) {
  return ReadWholeFile(FolderOf(hostDirectory) + "/" + version.id + "." + version.file, bytes);
}

}  // namespace host
