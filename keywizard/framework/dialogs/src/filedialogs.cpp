#include "dialogs/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "baselib/messages.h"
#include "dialogs/modalresults.h"
#include "dialogs/objectviews.h"
#include "dialogs/viewrules.h"
#include "framework/dialogowner.h"
#include "framework/translate.h"
#include "pkicore/x509.h"

QStringList qtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Qt takes the patterns from the name's last brackets: a name like "Файлы(p7b)" would
        // match only a file called "p7b", so the brackets are always made from the pattern.
        QString name = parts[i];
        if (name.endsWith(QLatin1Char(')')) && name.contains(QLatin1Char('('))) {
            name.truncate(name.lastIndexOf(QLatin1Char('(')));
        }
        QString pattern = parts[i + 1].trimmed();
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (pattern == QStringLiteral("*.*")) {
            pattern = QStringLiteral("*");  // also the files without an extension
        }
        filters << name.trimmed() + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filters;
}

namespace {

constexpr TResult kFileErrorCode = 0xC0800002u;

bool runFileDialog(QString& path, const char* title, const char* filter, const char* defaultExt,
                   QFileDialog::AcceptMode mode) {
    QFileDialog dialog(dialogOwner(), vdnTranslateStringW(title));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters(qtNameFilters(vdnTranslateStringW(filter)));
    dialog.setDefaultSuffix(QString::fromUtf8(defaultExt));
    if (!path.isEmpty()) {
        const QFileInfo current(path);
        if (current.dir().exists()) {
            dialog.setDirectory(current.absolutePath());
        }
        dialog.selectFile(current.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    path = dialog.selectedFiles().first();
    return true;
}

}  // namespace

bool openFileDialog(QString& path, const char* title, const char* filter, const char* defaultExt) {
    return runFileDialog(path, title, filter, defaultExt, QFileDialog::AcceptOpen);
}

bool saveFileDialog(QString& path, const char* title, const char* filter, const char* defaultExt) {
    return runFileDialog(path, title, filter, defaultExt, QFileDialog::AcceptSave);
}

bool askCertificateFileToLoad(QString& path, const char* title) {
    return openFileDialog(path, title != nullptr ? title : TR_NOOP("Загрузка сертификата"),
                          TR_NOOP("Файлы сертификатов (*.crt)|*.crt|Файлы сертификатов "
                                  "(*.cer)|*.cer|Все файлы|*.*"),
                          "crt");
}

bool askCertificateFileToSave(QString& path) {
    return saveFileDialog(path, TR_NOOP("Запись сертификата"),
                          TR_NOOP("Файлы сертификатов (*.crt)|*.crt|Все файлы|*.*"), "crt");
}

bool askRequestFileToSave(QString& path, const char* title) {
    return saveFileDialog(path, title != nullptr ? title : TR_NOOP("Запись запроса"),
                          TR_NOOP("Файлы зарегистрированных заявок (*.rq7)|*.rq7|Все файлы|*.*"),
                          "rq7");
}

bool saveCertificateToFile(const TLyX509& certificate) {
    QString path = QString::fromUtf8(proposedCertificateFileName(certificate));
    while (askCertificateFileToSave(path)) {
        if (isSuccessCode(certificate.saveToFile(path.toStdString(), 0))) {
            return true;
        }
        const TCString text = vdnTranslateStringAS("Ошибка записи сертификата в файл ") + "\"" +
                              path.toStdString() + "\"!";
        qmrShowErrorMessage(kFileErrorCode, "%s", text.c_str());
    }
    return false;
}

bool loadCertificateFromFile(const char* title, TLyX509& certificate, bool check) {
    QString path;
    while (askCertificateFileToLoad(path, title)) {
        TLyX509 loaded;
        if (isErrorCode(loaded.loadFromFile(path.toStdString()))) {
            const TCString text =
                tcs::format(vdnTranslateString("%s. Ошибка чтения сертификата!"),
                            vdnTranslateString(title != nullptr ? title : "Загрузка сертификата"));
            qmrShowErrorMessage(kFileErrorCode, "%s", text.c_str());
            continue;
        }
        if (!check || checkObject(loaded, true, vdnTranslateStringW("Загрузка")) == kModalOk) {
            certificate = loaded;
            return true;
        }
    }
    return false;
}
