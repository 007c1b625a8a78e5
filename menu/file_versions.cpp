// The list of earlier versions and the restore of one (see file_versions.h).
#include "menu/file_versions.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "foundations/dos.h"
#include "hostfs/activity_log.h"
#include "hostfs/drives.h"
#include "hostfs/files.h"
#include "hostfs/kept_versions.h"
#include "menu/edition.h"
#include "menu/version_changes.h"

namespace {

// Walks the kept versions of the current directory from newest to oldest and describes each by
// comparing it with the next newer bytes of the same file. Listing prints those lines; restoring
// looks the id up in the same list, reuses the lines as the account of what is undone, and writes
// the version's bytes back through UpdateFile. The kept-version limit must be set before that
// save, and the id of the file it replaced is asked for after it.
struct Listed {
  host::KeptVersion version;
  std::string line;  // as VersionsText prints it, without its line end
};

// Gives nullopt when the file can't be read, which keeps a missing file distinct from an empty
// one.
std::optional<std::string> CurrentBytes(const std::string& directory, const std::string& fileName) {
  std::string bytes;
  if (host::ReadWholeFile(directory + "/" + fileName, bytes) != 0) return std::nullopt;
  return bytes;
}

// The language is fixed by the edition, not by the configuration, so the bilingual edition words
// these lines in English.
std::string ReplacedBy(const std::string& user) {
  if constexpr (kEdition == 'F') return user.empty() ? "par un utilisateur inconnu :" : "par " + user + " :";
  return user.empty() ? "by an unknown user:" : "by " + user + ":";
}

// Every version of the two files, newest first, each with its line: the change from it to the
// next newer version of the same file, or to the file as it is now.
std::vector<Listed> ListVersions(const std::string& directory) {
  std::vector<Listed> listed;
  // The newer bytes of each file as the walk goes back in time.
  std::vector<std::pair<std::string, std::optional<std::string>>> newer;
  for (const host::KeptVersion& version : host::ListKeptVersions(directory)) {
    // Versions of files other than the two handled here are left out, so their ids can't be
    // restored either.
    if (VersionedFileOf(version.file).empty()) continue;
    auto next = std::find_if(newer.begin(), newer.end(), [&](const auto& file) { return file.first == version.file; });
    if (next == newer.end()) {
      newer.emplace_back(version.file, CurrentBytes(directory, version.file));
      // emplace_back may move the vector's storage, so the iterator is taken afresh.
      next = newer.end() - 1;
    }
    std::string bytes;
    const int error = host::ReadKeptVersion(directory, version, bytes);
    // The newer bytes stay as they were, so the next older version is compared with the last one
    // that could be read.
    if (error != 0) continue;  // removed meanwhile by a save's pruning
    const std::string change = DescribeFileChange(version.file, bytes, next->second);
    listed.push_back({version, version.id + " " + version.file + " " + ReplacedBy(version.user) + " " + change});
    // Moved only after the description has used both sides; this version is now the newer side for
    // the one before it.
    next->second = std::move(bytes);
  }
  return listed;
}

std::string UnknownText(std::string_view program, std::string_view id) {
  if constexpr (kEdition == 'F') {
    return std::string(program) + " : aucune version « " + std::string(id) + " » dans " + host::CurrentHostDirectory() +
           "\n";
  }
  return std::string(program) + ": no version '" + std::string(id) + "' in " + host::CurrentHostDirectory() + "\n";
}

std::string SameText(const std::string& file, std::string_view id) {
  if constexpr (kEdition == 'F') return file + " est déjà la version " + std::string(id) + " : rien à défaire\n";
  return file + " already is version " + std::string(id) + ": nothing to undo\n";
}

std::string RestoredText(const std::string& file, std::string_view id, const std::string& kept) {
  std::string text;
  if constexpr (kEdition == 'F') {
    text = file + " est remis tel que la version " + std::string(id) + " le garde";
    if (!kept.empty()) text += " ; le fichier remplacé est gardé comme version " + kept;
    return text + ". Changements défaits, du plus récent au plus ancien :\n";
  }
  text = file + " is put back as version " + std::string(id) + " holds it";
  if (!kept.empty()) text += "; the file it replaced is kept as version " + kept;
  return text + ". The changes undone, newest first:\n";
}

}  // namespace

std::string VersionsText() {
  std::string text;
  for (const Listed& listed : ListVersions(host::CurrentHostDirectory())) text += listed.line + "\n";
  return text;
}

RestoreOutcome RestoreVersion(std::string_view program, std::string_view id, int keep) {
  const std::string directory = host::CurrentHostDirectory();
  const std::vector<Listed> listed = ListVersions(directory);
  const auto found = std::find_if(listed.begin(), listed.end(), [&](const Listed& l) { return l.version.id == id; });
  if (found == listed.end()) return RestoreOutcome{1, "", UnknownText(program, id)};
  const host::KeptVersion version = found->version;
  std::string bytes;
  if (const int error = host::ReadKeptVersion(directory, version, bytes); error != 0) {
    return RestoreOutcome{1, "", UnknownText(program, id)};
  }
  // A file that can't be read gives nullopt, which equals no bytes, so a missing file is still
  // restored.
  if (CurrentBytes(directory, version.file) == bytes) return RestoreOutcome{0, SameText(version.file, id), ""};
  // What the restore undoes: the change from this version on, and every later one of its file.
  std::string undone;
  int ofThisFile = 0;
  // Runs past the found version because the older ones count towards ofThisFile too.
  for (auto it = listed.begin(); it != listed.end(); ++it) {
    if (it->version.file != version.file) continue;
    ++ofThisFile;
    // Newest first, so positions up to `found` are the later changes: with versions 3, 2 and 1 of
    // a file, restoring 2 undoes the lines of 3 and 2.
    if (it <= found) undone += it->line + "\n";
  }
  // With keep at 0 and three versions listed, the limit becomes 4: room for those three and the
  // file about to be replaced.
  KeepReplacedVersions(keep > 0 ? keep : ofThisFile + 1);
  const std::string_view dosName = VersionedFileOf(version.file);
  // The file's present content is ignored; the bytes read earlier replace it whole.
  UpdateFile(dosName, "", [&](TextFile&, TextFile& output) {
    CreateWithBytes(output, dosName, bytes);
    return true;
  });
  const std::string kept = LastKeptVersion();
  LogActivity("restore", LogField("file", dosName) + LogField("version", id) + LogFieldIfAny("kept", kept));
  return RestoreOutcome{0, RestoredText(version.file, id, kept) + undone, ""};
}
