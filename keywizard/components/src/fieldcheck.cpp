#include "components/fieldcheck.h"

#include <QStackedWidget>
#include <QTabWidget>

#include "framework/messageview.h"
#include "framework/translate.h"

void bringTabPagesForward(QWidget* widget) {
    QWidget* page = widget;
    for (QWidget* parent = widget->parentWidget(); parent != nullptr;
         page = parent, parent = parent->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
                tabs->setCurrentWidget(page);
            }
        }
    }
}

bool checkFieldFilled(QWidget* editor, bool hasText, bool report, const QString& fieldName) {
    if (editor->isHidden() || !editor->isEnabled() || hasText) {
        return true;
    }
    if (report && editor->window() != editor) {
        bringTabPagesForward(editor);
        const QString field =
            fieldName.isEmpty()
                ? vdnTranslateStringW("Данное поле")
                : vdnTranslateStringW("Поле \"%s\"").replace(QStringLiteral("%s"), fieldName);
        MessageView(field + vdnTranslateStringW(" необходимо заполнить!"), mkError,
                    msgButton(MsgButton::Ok));
        editor->setFocus();
    }
    return false;
}
