// The program's path macros, its main XML configuration and its object-identifier files.
//
// Macros set here: PROGRAMDIR, APPLFILENAME, APPL, APPLDATA ("$ALLUSERS$/verdan/<name>", the
// name being APPLDATA_NAME when set, else the application name), XCFG, PFT and UPDATES (the
// folders "xcfg", "nctx" and "updates" in APPLDATA).
#pragma once

#include "baselib/types.h"

class TCXMLNodeParser;

// Null: the program's file name without its last extension.
void registerPathMacros(const char* applicationName);
// A second call with the same name (any case) changes nothing.
void setApplicationName(const TCString& name);
// XCFG joined with the program's file name given the extension ".xcfg".
TCString mainConfigPath();

// Loads the identifiers beside it, the configuration itself, its profiles, defaults, flag
// descriptors and print forms. False when the file cannot be loaded (the reason is the base
// library's last message), fails its integrity check (with verify) or has no profiles.
bool loadConfiguration(const TCString& path, bool verify);
// "LyX509_objects.oids" of the folder into the process-wide identifier list; false when the file
// is missing or cannot be loaded.
bool loadObjectIds(const TCString& folder);

// The loaded configuration (null before a successful load); lives until the program ends.
const TCXMLNodeParser* configurationParser();
