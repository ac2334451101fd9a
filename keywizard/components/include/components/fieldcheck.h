// The check behind isFilled of the editors.
#pragma once

#include <QString>

class QWidget;

// A hidden or disabled editor, or a filled one, counts as filled. Otherwise, when asked to report
// and the editor lies on a window: brings forward the tab pages that hold it, shows the error box
// about the field and focuses the editor. The result.
bool checkFieldFilled(QWidget* editor, bool hasText, bool report, const QString& fieldName);
// Brings forward every tab page that holds the widget, the innermost first.
void bringTabPagesForward(QWidget* widget);
