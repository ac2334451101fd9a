#include "framework/guistyle.h"

#include <QApplication>
#include <QFileInfo>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTextBrowser>
#include <array>
#include <atomic>

#include "baselib/files.h"
#include "framework/regkey.h"
#include "framework/tcolor.h"

namespace {

struct StyleEntry {
    const char* name;
    unsigned background;
    // Window, base, text and highlight colours of the Fusion palette (0xRRGGBB).
    unsigned window;
    unsigned base;
    unsigned text;
    unsigned highlight;
};

constexpr std::array<StyleEntry, 16> kStyles{{
    {"Light Money Green", 16580347, 0xE8F2EA, 0xFBFDFB, 0x1E2A20, 0x3C8C5A},
    {"Emerald Light Slate", 16580347, 0xE4EEEA, 0xFAFCFB, 0x1C2A26, 0x2E8B6E},
    {"Iceberg Classico", 16580347, 0xE9EEF2, 0xFBFDFC, 0x1E2530, 0x4A7FB0},
    {"Light Sky Blue", 16710907, 0xE8EFF7, 0xFBFDFE, 0x1C2433, 0x3A78C8},
    {"Amethyst Kamri", 16710907, 0xECE8F4, 0xFBFBFE, 0x241E33, 0x7A5AB8},
    {"Cyan Dusk", 16710907, 0xE4EEF2, 0xFBFDFE, 0x18262C, 0x2A8CA8},
    {"Sapphire Kamri", 16710907, 0xE6EAF4, 0xFBFCFE, 0x1A2033, 0x3050B0},
    {"Metropolis UI Blue", 12624512, 0xD8E4F0, 0xF4F8FC, 0x10202E, 0x1E6FC0},
    {"Obsidian", 12632256, 0x3A3D42, 0x2B2D31, 0xE8E8E8, 0x5A8AD0},
    {"Silver", 16448250, 0xECECEC, 0xFAFAFA, 0x202020, 0x6A8CB8},
    {"Slate Classico", 16448250, 0xE6E8EA, 0xFAFAFA, 0x22262A, 0x5A7894},
    {"Windows10", 16448250, 0xF0F0F0, 0xFFFFFF, 0x000000, 0x0078D7},
    {"Tablet Light", 16777215, 0xF4F4F4, 0xFFFFFF, 0x202020, 0x3C8CE0},
    {"Turquoise GrayEx", 16777215, 0xE8ECEC, 0xFFFFFF, 0x202828, 0x20A0A0},
    {"Light", 16777215, 0xF5F5F5, 0xFFFFFF, 0x202020, 0x3D7DD8},
    {"Windows10 SlateGray", 8816256, 0xDCE0E4, 0xF2F4F6, 0x1A1E22, 0x56708A},
}};

std::atomic<unsigned> backgroundColour{0};

const StyleEntry* findStyle(const QString& name) {
    for (const StyleEntry& entry : kStyles) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

QPalette paletteOf(const StyleEntry& entry) {
    const QColor window(QRgb(entry.window));
    const QColor base(QRgb(entry.base));
    const QColor text(QRgb(entry.text));
    QPalette palette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window.lighter(104));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, QColor(QRgb(0xFFFFE1)));
    palette.setColor(QPalette::ToolTipText, QColor(QRgb(0x000000)));
    palette.setColor(QPalette::Highlight, QColor(QRgb(entry.highlight)));
    palette.setColor(QPalette::HighlightedText, QColor(QRgb(0xFFFFFF)));
    palette.setColor(QPalette::Disabled, QPalette::Text, text.lighter(250));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, text.lighter(250));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, text.lighter(250));
    return palette;
}

void colourViewers(QWidget* widget) {
    applyStyleBackground(widget);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        applyStyleBackground(child);
    }
}

// The style name stored for the program, or `fallback` when there is none.
QString storedGuiStyle(const QString& fallback) {
    char buffer[256];
    readRegString(guiStyleValueName().toStdString(), buffer, sizeof buffer,
                  fallback.toUtf8().constData());
    return QString::fromUtf8(buffer);
}

}  // namespace

unsigned styleBackgroundFor(const QString& styleName) {
    const StyleEntry* entry = findStyle(styleName);
    return entry != nullptr ? entry->background : 0;
}

unsigned styleBackground() {
    return backgroundColour;
}

QStringList knownGuiStyles() {
    QStringList names;
    for (const StyleEntry& entry : kStyles) {
        names.append(QString::fromLatin1(entry.name));
    }
    return names;
}

QString guiStyleValueName() {
    const QString program =
        QFileInfo(QString::fromStdString(getModuleFileName())).completeBaseName();
    return QStringLiteral("Software\\Verdan\\%1.GUIStyle").arg(program);
}

void applyGuiStyle(const QString& defaultName) {
    const QString name = storedGuiStyle(defaultName);
    if (!name.isEmpty()) {
        setGuiStyle(name, true);
    }
}

void setGuiStyle(const QString& name, bool save) {
    const StyleEntry* entry = findStyle(name);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(entry != nullptr ? paletteOf(*entry)
                                              : QApplication::style()->standardPalette());
    // The name already stored is not written again: rewriting the settings file (and syncing it
    // to disk) would cost every start of the program.
    if (save && entry != nullptr && storedGuiStyle({}) != QLatin1String(entry->name)) {
        writeRegString(guiStyleValueName().toStdString(), entry->name);
    }
    backgroundColour = styleBackgroundFor(name);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        colourViewers(top);
    }
}

bool applyStyleBackground(QWidget* control) {
    auto* viewer = qobject_cast<QTextBrowser*>(control);
    if (viewer == nullptr) {
        return false;
    }
    const unsigned colour =
        backgroundColour != 0 ? backgroundColour.load() : kDefaultHtmlBackground;
    QPalette palette = viewer->palette();
    palette.setColor(QPalette::Base, fromTColor(colour));
    viewer->setPalette(palette);
    return true;
}
