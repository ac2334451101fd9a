// A Qt generic plugin for the installed-tree test (QT_QPA_GENERIC_PLUGINS=kwpageprobe): at the
// first paint of a QTextBrowser that holds a page it prints "page: <the page's title>" and ends
// the event loop, so the program as shipped shows its first page and then exits on its own.
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QTextBrowser>
#include <QTextDocument>

#include <cstdio>

namespace {

class PageProbe : public QObject {
  public:
    PageProbe() { QCoreApplication::instance()->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || done_) {
            return false;
        }
        auto* browser = qobject_cast<QTextBrowser*>(watched->parent());
        if (browser != nullptr && watched == browser->viewport() &&
            !browser->document()->isEmpty()) {
            done_ = true;
            const QString title =
                browser->document()->metaInformation(QTextDocument::DocumentTitle);
            std::printf("page: %s\n", title.toUtf8().constData());
            std::fflush(stdout);
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        }
        return false;
    }

  private:
    bool done_ = false;
};

}  // namespace

class PageProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "pageprobe.json")

  public:
    QObject* create(const QString&, const QString&) override { return new PageProbe; }
};

#include "pageprobe.moc"
