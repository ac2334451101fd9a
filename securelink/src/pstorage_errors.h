// The texts of the protected storage facility (PST, 0xE00000), registered with baselib at library
// load so that its codes read in every message.
#pragma once

void installPStorageErrorTexts();
