// The views of certificates, requests and other PKI objects, and of plain HTML pages.
#pragma once

#include <QString>
#include <vector>

#include "baselib/types.h"
#include "dialogs/modalresults.h"

class TLyX509Base;

// A page view (modes: modalresults.h); the modal result.
int showHtmlPage(const TCString& html, const QString& caption, int mode);
// The object for checking: caption from its type and owner; confirm: "Выполнить"/"Прекратить",
// else "Закрыть". The modal result.
int checkObject(const TLyX509Base& object, bool confirm, const QString& what);
int viewObject(const TLyX509Base& object, int mode, const QString& caption, const QString& prefix);
// The objects in one print job, each from a new sheet: 1 when printed, 0 when the print dialog
// was cancelled.
int printObjects(const std::vector<const TLyX509Base*>& objects, bool showDialog, int copies);
// The requests of a container for review, one tab each; the modal result, or kModalCancel
// (2) without showing anything when there is no request.
int reviewRequests(const std::vector<const TLyX509Base*>& requests, const QString& caption);
