// File dialogs for certificate, request and chain files, and saving and loading certificates.
#pragma once

#include <QString>
#include <QStringList>

class TLyX509;

// path: the initial file name when not empty; on OK the chosen name. Texts are Russian and are
// translated here. Filters use the "name|pattern|name|pattern" form.
// "name|pattern|name|pattern" as the file dialog's name filters.
QStringList qtNameFilters(const QString& filter);

bool openFileDialog(QString& path, const char* title, const char* filter, const char* defaultExt);
bool saveFileDialog(QString& path, const char* title, const char* filter, const char* defaultExt);

bool askCertificateFileToLoad(QString& path, const char* title = nullptr);
bool askCertificateFileToSave(QString& path);
bool askRequestFileToSave(QString& path, const char* title = nullptr);

// Asks for a file and writes the certificate; asks again after a failed write. False when
// cancelled.
bool saveCertificateToFile(const TLyX509& certificate);
// Asks for a file and reads a certificate into `certificate` (check: shown for confirmation
// first); asks again after a failure or a refusal. False when cancelled.
bool loadCertificateFromFile(const char* title, TLyX509& certificate, bool check);
