// Accounts of the tests' own (see test_accounts.h).
#include "tests/e2e/system_settings/test_accounts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace e2e {

// The ids are written out again in the group lines the TestAccounts constructor adds: 4242 and
// 4300 for desk, 4243 and 4301 for anne. A change here must be made there too.
const TestUser kDesk{"desk", 4242, 4242, {4300}};
const TestUser kAnne{"anne", 4243, 4243, {4301}};

namespace {

// A file that cannot be read gives an empty string. A last line without a newline gets one, or the
// first account appended would run on into it.
std::string Contents(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

std::string PasswdLine(const TestUser& user, const std::filesystem::path& home) {
  return user.name + ":x:" + std::to_string(user.uid) + ":" + std::to_string(user.gid) + "::" + home.string() +
         ":/bin/sh\n";
}

}  // namespace

TestAccounts::TestAccounts(const TempDir& scratch) : scratch_(scratch) {
  chmod(scratch.Path().c_str(), 0755);
  std::filesystem::create_directories(scratch.PathOf("accounts"));
  std::string passwd = Contents("/etc/passwd");
  for (const TestUser* user : {&kDesk, &kAnne}) {
    passwd += PasswdLine(*user, Home(*user));
    std::filesystem::create_directories(Home(*user));
    GiveTo(Home(*user), *user);
  }
  const std::string group = Contents("/etc/group") +
                            "desk:x:4242:\n"
                            "anne:x:4243:\n"
                            "frontdesk:x:4300:desk\n"
                            "staff:x:4301:anne\n";
  scratch.Write("accounts/passwd", passwd);
  scratch.Write("accounts/group", group);
  // Programs run as desk or anne look accounts up in these copies, so both must be readable by all
  // whatever the umask.
  chmod(scratch.PathOf("accounts/passwd").c_str(), 0644);
  chmod(scratch.PathOf("accounts/group").c_str(), 0644);
}

PrivateSystem TestAccounts::AsRoot() const {
  PrivateSystem system;
  system.binds = {{scratch_.PathOf("accounts/passwd"), "/etc/passwd"},
                  {scratch_.PathOf("accounts/group"), "/etc/group"}};
  return system;
}

// Starts from AsRoot, so the account files are bound first and the extra binds follow in the order
// given.
PrivateSystem TestAccounts::As(const TestUser& user,
                               const std::vector<std::pair<std::string, std::string>>& more) const {
  PrivateSystem system = AsRoot();
  system.binds.insert(system.binds.end(), more.begin(), more.end());
  system.uid = user.uid;
  system.gid = user.gid;
  system.groups = user.groups;
  return system;
}

void GiveTo(const std::filesystem::path& path, const TestUser& user) {
  // Changing the owner to another user takes root. Without it the path keeps its owner and nothing
  // is reported.
  [[maybe_unused]] const int given = chown(path.c_str(), user.uid, user.gid);
}

}  // namespace e2e
