// A panel in a splitter whose height can be set: the height moves the splitter's handle, so
// form storage can keep it (a widget's own height is read-only).
#pragma once

#include <QWidget>

class TCSplitPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Height READ panelHeight WRITE setPanelHeight)
  public:
    using QWidget::QWidget;

    int panelHeight() const { return height(); }
    // Gives the panel that height, the other panes of the splitter share the rest; outside a
    // splitter the panel is resized.
    void setPanelHeight(int panelHeight);
};
