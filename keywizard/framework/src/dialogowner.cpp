#include "framework/dialogowner.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>

QWidget* dialogOwner() {
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(top) != nullptr && top->isVisible()) {
            return top;
        }
    }
    return nullptr;
}

QString programTitle() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(top) != nullptr && !top->windowTitle().isEmpty()) {
            return top->windowTitle();
        }
    }
    return QApplication::applicationDisplayName();
}

void centreOnOwner(QWidget* dialog, QWidget* owner) {
    if (owner != nullptr && owner->isVisible() && qobject_cast<QDialog*>(dialog) != nullptr) {
        // Qt centres a dialog on its parent when it opens, and a window manager gives a dialog
        // of a window no minimise or maximise buttons.
        if (dialog->parentWidget() == nullptr) {
            dialog->setParent(owner, dialog->windowFlags());
        }
        return;
    }
    QRect area;
    if (owner != nullptr && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (QScreen* screen = QApplication::primaryScreen()) {
        area = screen->availableGeometry();
    } else {
        return;
    }
    // A window not yet shown has its size only once it was resized or its layout has run.
    const QSize size = dialog->testAttribute(Qt::WA_Resized) ? dialog->size() : dialog->sizeHint();
    QRect frame(QPoint(), size.isValid() ? size : dialog->size());
    frame.moveCenter(area.center());
    dialog->move(frame.topLeft());
}
