// A check box with an editor of a chosen entry type; the editor is usable only while the box is
// checked.
#pragma once

#include <QFrame>

#include "components/entryeditors.h"

class QCheckBox;
class QHBoxLayout;

class TCCheckControl : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int Flag MEMBER Flag)
    Q_PROPERTY(int LabelWidth READ labelWidth WRITE setLabelWidth)
    Q_PROPERTY(bool Checked READ checked WRITE setChecked)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(bool MustBeFilled MEMBER MustBeFilled)
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
  public:
    explicit TCCheckControl(QWidget* parent = nullptr, TCXEditType type = TCXEditType::xetText);

    QString caption() const;
    void setCaption(const QString& caption);
    int labelWidth() const;
    // 0 lets the caption take its own width.
    void setLabelWidth(int width);
    bool checked() const;
    void setChecked(bool checked);
    TCXEditType type() const { return type_; }
    // Replaces the editor, keeping the text as far as the new one takes it.
    void setType(TCXEditType type);
    // The editor's text value.
    QString text() const;
    bool setText(const QString& text);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    TCompoundEdit* editor() const { return editor_; }

    // Passed to OnChkClick: the bit or item the control stands for.
    int Flag = 0;
    bool MustBeFilled = false;
    std::function<void(TCCheckControl*, int flag)> OnChkClick;

    // Unchecked, or not needing a value, counts as filled; else the editor reports under the
    // caption.
    bool isFilled(bool report) const;

  private:
    void updateEditorState();

    QHBoxLayout* layout_;
    QCheckBox* check_;
    TCompoundEdit* editor_ = nullptr;
    TCXEditType type_;
    bool readOnly_ = false;
};
