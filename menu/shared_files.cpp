// The main screen following the files that other programs change (see shared_files.h).
#include "menu/shared_files.h"

#include "foundations/config.h"
#include "foundations/console.h"
#include "foundations/dos.h"
#include "menu/edition.h"
#include "menu/item_table.h"
#include "menu/main_screen.h"
#include "menu/menu_state.h"

namespace {

// A minute the clock never shows, so that the clock is written again after the redraw.
constexpr uint8_t kNoMinute = 255;

}  // namespace

bool ShowFilesChangedElsewhere() {
  const bool watched = WatchCurrentDirectory();
  const bool configChanged = FileStamp(kConfigFileName) != menu.configFileStamp;
  if (!configChanged && !ItemFileChanged()) return watched;
  if (configChanged) LoadMenuConfig();
  RedrawMainScreen();
  menu.clockMinute = kNoMinute;
  return watched;
}
