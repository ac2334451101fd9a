// The files the securelink services are given: the key container with its password file and
// trusted certificates.
#pragma once

#include <string>

#include <baselib/result.h>

class TLyX509Csp;

// The container at path, opened with the password kept in passwordFile (its first line). The
// password is wiped from memory once used.
TResult loadContainer(TLyX509Csp& csp, const std::string& path, const std::string& passwordFile);
// A certificate file (DER or PEM) into the default certificate list.
TResult trustCertificate(const std::string& path);

// Prints "PROGRAM: " and the translated format filled in with what, then the code's text, to
// standard error; the exit status 1.
int reportFailure(const char* program, const char* russianFormat, const std::string& what,
                  TResult code);
