#include "dialogs/objectviews.h"

#include <QApplication>
#include <QPrinter>

#include "dialogs/htmlviewer.h"
#include "dialogs/keyviewform.h"
#include "dialogs/viewrules.h"
#include "framework/dialogowner.h"
#include "framework/translate.h"
#include "pkicore/asn1base.h"

int showHtmlPage(const TCString& html, const QString& caption, int mode) {
    TKeyViewFormEx form(nullptr);
    form.setWindowTitle(caption);
    form.showPage(html);
    form.setButtonMode(mode);
    centreOnOwner(&form, dialogOwner());
    return form.exec();
}

int checkObject(const TLyX509Base& object, bool confirm, const QString& what) {
    return viewObject(object, confirm ? kViewModeConfirm : kViewModeClose,
                      QString::fromUtf8(checkObjectCaption(object)), what);
}

int viewObject(const TLyX509Base& object, int mode, const QString& caption, const QString& prefix) {
    const QString title = prefix + QLatin1Char(' ') + caption;
    TCViewLyX509BaseForm form(nullptr);
    form.setObject(object);
    if (mode != kViewModeClose) {
        form.showNote(QStringLiteral(" \n") + title + QStringLiteral(" \n"));
    }
    form.setWindowTitle(title);
    form.setButtonMode(mode);
    centreOnOwner(&form, dialogOwner());
    return form.exec();
}

int printObjects(const std::vector<const TLyX509Base*>& objects, bool showDialog, int copies) {
    const TCString html = printableHtml(objects);
    QPrinter printer;
    if (copies != 0) {
        printer.setCopyCount(copies);
    }
    if (showDialog && !runPrintDialog(printer, QApplication::activeWindow(), copies)) {
        return 0;
    }
    printHtmlPage(html, printer);
    return 1;
}

int reviewRequests(const std::vector<const TLyX509Base*>& requests, const QString& caption) {
    if (requests.empty() || requests.front() == nullptr) {
        return kModalCancel;
    }
    TKeyRegFormEx form(nullptr);
    form.setButtonMode(kViewModeConfirm);
    form.setObject(*requests.front());
    for (std::size_t i = 1; i < requests.size(); ++i) {
        if (requests[i] != nullptr) {
            form.addObjectTab(*requests[i], QString::fromUtf8(requestTabTitle(*requests[i])),
                              static_cast<int>(i));
        }
    }
    form.setWindowTitle(caption);
    centreOnOwner(&form, dialogOwner());
    return form.exec();
}
