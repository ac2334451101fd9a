// Translates the texts of a form (captions, hints, list items) into the user's language, offers
// a language menu, and translates forms that carry no translator of their own.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QActionGroup;
class QMenu;
class QWidget;

// The text a translated property takes: carriage returns removed, the text without trailing
// blanks translated, "\n" (backslash, n) turned into a line break; the original when the
// translation is empty.
QString translatedCaption(const QString& original,
                          const std::function<QString(const QString&)>& translate);

// Marks a form without a translator: its design language and the language it was last
// translated to (-1 at first).
class TCFormTranslMarker : public QObject {
    Q_OBJECT
  public:
    TCFormTranslMarker(QObject* form, int defLanguage);
    int defLanguage;
    int lastLanguage = -1;
};

class TCFormTranslator : public QObject {
    Q_OBJECT
  public:
    // The first translator created in the process is the main one.
    explicit TCFormTranslator(QWidget* owner);
    ~TCFormTranslator() override;

    int DefLanguageID = 1;
    // Sorted, without duplicates: "Caption,Hint,Items" at first.
    QStringList propsToChange() const { return props_; }
    void setPropsToChange(const QString& commaList);
    QMenu* SelectLanguageMenuItem = nullptr;
    bool Active = true;
    bool UseMarkers = false;
    // Replaces the message window for the language-change notice: (text, kind, buttons).
    std::function<void(const QString&, int, unsigned)> OnMessage;

    // What the form does once its children exist: the language menu, the form's texts and, for
    // the main translator with markers, the translation of forms that activate.
    void loaded();
    void TranslateFormCaptions();
    void translateComponentProps(QObject* component) const;
    void initLangMenuItem();
    void ChangeLanguageClick(int languageId);

    static TCFormTranslator* mainTranslator();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void translateActivatedForm(QWidget* form);

    QWidget* owner_;
    QStringList props_;
    QActionGroup* languageGroup_ = nullptr;
    bool watchingActivation_ = false;
    int checkedLanguage_ = -1;
};

// Translates any component with the main translator's property list, or "Caption,Hint,Items".
void translateComponentProperties(QObject* component);
// The same walk with an explicit property list.
void translateComponentWith(QObject* component, const QStringList& props);
