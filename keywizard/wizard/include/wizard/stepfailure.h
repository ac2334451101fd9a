// A failure met by a step: written to the event list, then shown through the step's dialogs.
#pragma once

#include "baselib/result.h"
#include "baselib/types.h"
#include "wizard/stepdialogs.h"

void reportStepFailure(TCStepDialogs& dialogs, TResult code, const TCString& what);

// The error box of a certificate that could not be registered (or stored) in the container.
void reportRegistrationFailure(TCStepDialogs& dialogs, TResult code);
