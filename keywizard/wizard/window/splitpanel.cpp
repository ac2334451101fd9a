#include "splitpanel.h"

#include <QSplitter>
#include <algorithm>
#include <numeric>

void TCSplitPanel::setPanelHeight(int panelHeight) {
    auto* splitter = qobject_cast<QSplitter*>(parentWidget());
    if (splitter == nullptr) {
        resize(width(), panelHeight);
        return;
    }
    const int index = splitter->indexOf(this);
    QList<int> sizes = splitter->sizes();
    int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    if (total <= 0) {  // not laid out yet
        total = splitter->height();
    }
    const int others = static_cast<int>(sizes.size()) - 1;
    const int rest = others > 0 ? std::max(total - panelHeight, 0) / others : 0;
    for (int i = 0; i < sizes.size(); ++i) {
        sizes[i] = i == index ? panelHeight : rest;
    }
    splitter->setSizes(sizes);
}
