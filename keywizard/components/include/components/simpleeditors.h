// The smaller editors: a file name with a browse button, an object identifier edit and a link
// label.
#pragma once

#include <QLabel>

#include "components/compoundedit.h"

class TCFileNameEdit : public TCompoundEdit {
    Q_OBJECT
  public:
    explicit TCFileNameEdit(QWidget* parent = nullptr);
    QString DlgTitle;
    QString DlgFilter;
    QString DlgDefExt;
    bool UpdateEditRect(QRect& rect) override;

  private:
    void browse();
};

// Dotted decimal object identifiers only.
class TCOIDEdit : public TCompoundEdit {
    Q_OBJECT
  public:
    explicit TCOIDEdit(QWidget* parent = nullptr);
    bool setTextValue(const TCString& text) override;
};

bool isObjectIdentifierText(const QString& text);

// Opens ServicePrefix + caption as a link when clicked.
class TUrlLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TUrlLabel(const QString& caption = {}, QWidget* parent = nullptr);
    QString ServicePrefix;
    QString url() const { return ServicePrefix + text(); }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
