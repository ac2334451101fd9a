// Remembers a window's position and state and chosen properties of its components in the
// current user's registry, and restores them when the window is created again.
#pragma once

#include <QObject>
#include <QSize>
#include <QStringList>

#include "framework/regkey.h"

struct TFormBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TFormBounds&) const = default;
};
// The corrections of restored bounds on a screen of the given size: off-screen edges move to 1,
// empty sizes become 600 x 400, a window at the edge that overflows is narrowed.
TFormBounds correctRestoredBounds(TFormBounds bounds, QSize screen);

// Switches off every later restore in the process.
void cstNoRestoreComponens();

class TCCompStorage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString RegKey MEMBER RegKey)
    Q_PROPERTY(QString ValueName MEMBER ValueName)
    Q_PROPERTY(bool StorePosition MEMBER StorePosition)
    Q_PROPERTY(bool StoreState MEMBER StoreState)
  public:
    // Without Manual, the storage restores when the owner is first shown and stores when it
    // closes.
    explicit TCCompStorage(QObject* owner, bool manual = false);

    QString RegKey = QStringLiteral("Software\\Verdan");
    QString ValueName = QStringLiteral("%FORMNAME%");
    bool StorePosition = false;
    bool StoreState = false;
    bool manual() const { return manual_; }

    QStringList GetStoredProps() const { return storedProps_; }
    void SetStoredProps(const QStringList& props) { storedProps_ = props; }
    void assignPropsList(const QStringList& props) { storedProps_ = props; }

    // The registry key of the form: RegKey, a backslash, the sub-key name.
    QString formKeyPath() const;
    bool store();
    bool restore();

    bool saveString(const QString& name, const QString& value);
    bool saveInt(const QString& name, int value);
    QString loadString(const QString& name, const QString& def);
    int loadInt(const QString& name, int def);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool storeLine(TCRegKey& key, const QString& line);
    bool restoreLine(TCRegKey& key, const QString& line);

    QObject* root_;
    QStringList storedProps_;
    bool manual_;
    bool restored_ = false;
};
