#pragma once
// Everything the main window shares with its windows, for code written before
// it was split; new code includes the header of the one concern it uses.
#include "ui/childwindows.h"
#include "ui/defaults.h"
#include "ui/mainmessage.h"
#include "ui/placement.h"
#include "ui/shellregistry.h"
#include "ui/shellstate.h"
