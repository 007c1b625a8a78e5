// The settings of a menu installation: the drive mappings, the printer, the menu's directory,
// the lock, the log and the idle logout. They come from the system's settings file, then the
// user's own, then the VELDORIN_* environment variables, then the command line, each overriding
// the one before. The system file may end in sections, [user NAME] and [group NAME], whose
// lines apply to some users only. The lock is the system file's alone; while it is set,
// nothing the user controls (the user's file, the environment) changes what runs; it never
// holds root but by root's own section. A line the reader cannot use is noted, with its file
// and line, and otherwise ignored: a typo never keeps anyone from the menu.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct SettingsFinding {
  std::string file;
  int line = 0;  // 0 for the file as a whole
  std::string message;
};

// The search path of the programs a locked menu runs, unless the system file names another.
inline constexpr const char* kLockedSearchPath = "/usr/local/bin:/usr/bin:/bin";
// The log target that is the system log rather than a file.
inline constexpr const char* kSyslogTarget = "syslog";
// The most of a settings file that is read; a system file larger than this locks the menu.
inline constexpr size_t kMostSettingsBytes = 1024 * 1024;

// Every key a settings file may hold, in the order the manual pages give them; "drive_" stands
// for drive_A to drive_Z. A key that is not here is an unknown setting, whatever the reader
// would make of it.
inline constexpr std::array<std::string_view, 12> kSettingKeys = {
    "drive_",      "printer", "menu_directory",   "log",         "lock",          "path",
    "idle_logout", "colours", "show_exit_status", "meta_digits", "text_encoding", "keep_versions"};
// The most earlier versions of each file keep_versions takes.
inline constexpr int kMostKeptVersions = 1000;
bool IsSettingKey(std::string_view key);

struct Settings {
  std::array<std::optional<std::string>, 26> drives;  // index 0 is A:
  std::optional<std::string> printer;                 // LPT1, as VELDORIN_LPT1 takes it
  std::string menuDirectory;                          // "" keeps the directory the menu starts in
  bool locked = false;
  std::string searchPath;               // the locked menu's PATH
  std::vector<std::string> logTargets;  // none: off; each "syslog" or a file the lines go to
  int idleLogoutMinutes = 0;            // 0: off
  // Whose settings these are, and the system file's sections that apply to them, as written
  // ("[group frontdesk]"), in the order they apply. `userName` is "" when the system file has
  // no section, which is the only time the account's name is not needed.
  std::string userName;
  std::vector<std::string> sections;
  bool systemFileHasSections = false;
  std::string systemFile;  // the file the system's settings were looked for in
  // How the screen looks and reads: `colours = terminal` keeps the terminal's own palette
  // (entries 0-15) where the PC's colours would be sent; `show_exit_status = no` leaves out the
  // line that says how a program ended; `meta_digits = yes` takes the characters U+00B0 to
  // U+00B9 (Alt+digit as xterm sends it by default) as Alt+digit.
  bool terminalPalette = false;
  bool showExitStatus = true;
  bool metaDigits = false;
  // `text_encoding = utf-8`: a file of ASCII alone, and a new one, is written in UTF-8, so that
  // text typed beyond ASCII reaches ARRAY.VLD and VELDORIN.VLD in UTF-8 (cp437, the default:
  // in code page 437). A file that holds UTF-8 or code page 437 text stays as it is either way.
  bool textEncodingUtf8 = false;
  // How many earlier versions of ARRAY.VLD and VELDORIN.VLD a save keeps (0: none). The versions
  // lie in the menu directory, which many users may share: the system file's general lines
  // decide it, and the user's file only where they do not (`keepVersionsFromSystem` false).
  int keepVersions = 0;
  bool keepVersionsFromSystem = false;
  std::vector<SettingsFinding> findings;
};

// The user whose settings are resolved. Only the number is needed unless the system file has
// sections: the name and groups are then looked up in the account databases, unless given.
struct SettingsUser {
  unsigned uid = 0;
  std::optional<std::string> name;
  std::optional<unsigned> gid;                     // the primary group, for the lookup of groups
  std::optional<std::vector<std::string>> groups;  // names, primary and supplementary
};

// Where the settings come from. `environment` holds the VELDORIN_* variables that are set.
struct SettingsSources {
  std::string systemFile;
  std::string userFile;  // "" when there is none to read
  std::map<std::string, std::string> environment;
  std::string menuDirectoryArgument;  // "" when the command line names none
  std::optional<SettingsUser> user;   // absent: the real user the program runs as
};

Settings ResolveSettings(const SettingsSources& sources);

// $XDG_CONFIG_HOME/veldorin/veldorin.conf, or ~/.config/veldorin/veldorin.conf.
std::string UserSettingsFile();
// The VELDORIN_DRIVE_A..Z and VELDORIN_LPT1 variables of this process that are set.
std::map<std::string, std::string> SettingsEnvironment();

// Puts the settings where the machine reads them: the drive and printer variables hold the
// settings' values (and only those), and a locked menu's PATH is its own search path, with
// COMSPEC and SHELL removed, so that the command processor and every program it starts see
// nothing the user set.
void ApplySettingsToEnvironment(const Settings& settings);

}  // namespace host
