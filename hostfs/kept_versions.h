// Earlier versions of the files a save replaces, kept in a hidden folder of the menu's directory
// so that a wrong key (a delete, a sort) can be undone: each version is the whole file as it
// stood before a save replaced it, named by the time, the host and the process of that save,
// with the user beside it. The folder takes the menu directory's group and mode, so that every
// user who may save there may keep versions there too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr std::string_view kVersionsFolder = ".veldorin-versions";

struct KeptVersion {
  // "20270102T171230123Z-host-4242": the time of the save in UTC to the millisecond, the short
  // host name and the process. Ids of one directory sort as their times do.
  std::string id;
  std::string file;  // the name of the file it is a version of, as the directory holds it
  std::string user;  // who replaced it; "" when that was not kept
};

// The id of a version kept now by this process. Each id this process makes is later than the one
// before it, also within one millisecond, so that two saves in a row keep two versions.
std::string NewVersionId();

// Keeps `bytes` as a version of `fileName` of `hostDirectory` under the id `id`, then removes all
// but the `keep` newest versions of that file. 0, or the DOS error of what could not be written;
// a save that keeps versions goes on either way.
int KeepVersion(const std::string& hostDirectory, const std::string& fileName, std::string_view bytes,
                const std::string& id, const std::string& user, int keep);

// Every version kept in the directory, newest first; none when there is no folder.
std::vector<KeptVersion> ListKeptVersions(const std::string& hostDirectory);

// Why versions cannot be kept in the directory by the user running the program: the folder is
// something other than a directory, or cannot be written, or is not there and the directory
// cannot be written to make it; "" when they can.
std::string WhyVersionsCannotBeKept(const std::string& hostDirectory);

// The bytes of a version: 0, or a DOS error (2 when there is none of that id).
int ReadKeptVersion(const std::string& hostDirectory, const KeptVersion& version, std::string& bytes);

}  // namespace host
