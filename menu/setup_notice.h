// The notice shown once at start when VELDORIN.VLD was missing.
#pragma once

void SetupNotice();
