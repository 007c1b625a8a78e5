// The setup program's state.
#include "setup/setup_state.h"

SetupState setup;

void ResetSetupState() { setup = SetupState{}; }

bool SetupIsEnglish() { return setup.config.language == 'E'; }
