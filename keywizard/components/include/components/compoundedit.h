// The base of the editing components: an editor (a line edit unless a subclass brings its own)
// with an optional attached button, handled alike by the owners of editors.
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

#include "baselib/types.h"

class QFrame;
class QLineEdit;
class QKeyEvent;
class QToolButton;

class TCompoundEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor EditorColor READ getColor WRITE setColor)
  public:
    using KeyHandler = std::function<bool(QKeyEvent*)>;

    explicit TCompoundEdit(QWidget* parent = nullptr, QWidget* editor = nullptr);

    // The line edit; null when the subclass edits with another widget.
    QLineEdit* lineEdit() const { return lineEdit_; }
    QWidget* editor() const { return editor_; }

    // May narrow the text rectangle so that the attached button fits.
    virtual bool UpdateEditRect(QRect& rect);
    virtual bool isFocusHandle(const QWidget* widget) const;
    virtual void SetKeyEvent(KeyHandler handler);
    virtual bool setTextValue(const TCString& text);
    virtual TCString getTextValue() const;
    virtual bool setUCTextValue(const QString& text);
    virtual QString getUCTextValue() const;
    virtual QColor getColor() const;
    virtual void setColor(const QColor& colour);
    virtual void enable(bool on);

    bool isFilled(bool report, const QString& fieldName = {});

  protected:
    // Puts a button at the right edge of the editor.
    void attachButton(QToolButton* button, int width);
    QToolButton* button() const { return button_; }
    // Sizes a drop-down list to `lines` rows of its font and `width`, and puts it under the line
    // edit.
    void placeDropDown(QFrame& list, int lines, int width) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Key presses in the editor before it sees them; true swallows the key.
    virtual bool editorKeyPress(QKeyEvent* event);
    KeyHandler keyHandler_;

  private:
    void placeButton();

    QWidget* editor_;
    QLineEdit* lineEdit_ = nullptr;
    QToolButton* button_ = nullptr;
    int buttonWidth_ = 0;
};
