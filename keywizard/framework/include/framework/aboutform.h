// The version window: the program's title and version, and the versions of its module files.
#pragma once

#include <QDate>
#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTreeWidget;
class TCAnimatedPicture;

struct TAboutModule {
    QString caption;   // Russian, translated when shown
    QString fileName;  // in the program's folder
};

// "MAJOR.MINOR.PATCH.BUILD" of the file, or the translated "Нет данных!".
QString moduleVersionText(const QString& path);

class TNAboutForm : public QDialog {
    Q_OBJECT
  public:
    explicit TNAboutForm(QWidget* owner = nullptr);

    // The rows: the program first, then each module found in the program's folder.
    void fill(const QList<TAboutModule>& modules, const QDate& today);
    // "Версии >>" / "<< Версии": shows or hides the version list.
    void toggleVersions();

    QTreeWidget* versionList() const { return ListView1_; }
    bool versionsShown() const;
    bool showsAnimation() const;
    QPushButton* versionsButton() const { return Button2_; }

  private:
    QLabel* img1_;
    TCAnimatedPicture* img2_;
    QLabel* StaticText1_;
    QLabel* txt2_;
    QPushButton* Button2_;
    QWidget* Panel2_;
    QTreeWidget* ListView1_;
};

void showAbout(const QList<TAboutModule>& modules);
