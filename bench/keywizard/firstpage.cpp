/*
 * Watches the paint events of the whole application until a filled QTextBrowser gets one, then
 * reports the peak memory and asks the application to quit.
 */
#include "firstpage.h"

#include <sys/resource.h>
#include <QApplication>
#include <QTextBrowser>

#include <cstdio>

namespace {

class FirstPageProbe : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            auto* browser = qobject_cast<QTextBrowser*>(watched->parent());
            if (browser != nullptr && watched == browser->viewport() &&
                !browser->document()->isEmpty()) {
                done_ = true;
                // The peak memory so far, in kB: what the first page has cost.
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                std::printf("shown %ld\n", usage.ru_maxrss);
                std::fflush(stdout);
                // Queued, so that the paint is delivered before the loop ends.
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            }
        }
        // Lets the event through, so the page is painted as usual.
        return false;
    }

  private:
    bool done_ = false;
};

}  // namespace

void installFirstPageProbe(QApplication& application) {
    // The application owns the probe.
    application.installEventFilter(new FirstPageProbe(&application));
}
