// Path macros and the loading of the main configuration and the identifier files.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "baselib/logging.h"
#include "baselib/messages.h"
#include "baselib/translation.h"
#include "framework/configuration.h"
#include "pkicore/cfgmacros.h"
#include "pkicore/extformats.h"
#include "pkicore/profiles.h"
#include "pkicore/xmlconfig.h"

namespace {

// Lines that reach the log output land here with their code. The list is emptied before each test
// function, so the counts checked below hold for one test alone.
std::vector<std::pair<TResult, TCString>> logged;
void recordLine(TResult code, const char* text) {
    logged.emplace_back(code, text);
}

// With PKI_BINARY_DIR unset the result starts at "/share", and the test that loads from here skips
// itself when the file is not found.
QString shippedConfigFolder() {
    return qEnvironmentVariable("PKI_BINARY_DIR") +
           QStringLiteral("/share/pkisuite/verdan/keywizard/xcfg");
}

// QVERIFY leaves the function it stands in with a plain return, so this helper has to return void.
// The file is closed when the helper ends, so the text is on disk before a caller loads it.
void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}  // namespace

// Each test writes a small file into the shared temporary folder or takes a shipped one, loads it
// and checks the return value, the values read and the lines caught in the log. The folder also
// stands in for the all-users data folder through an environment variable.
class ConfigurationTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The path macros are expected under this folder, so the variable is set before any test
        // registers them.
        qputenv("VERDAN_ALLUSERS", dir_.path().toUtf8());
        setCurrentLanguageID(kLangRussian);
        // Setting the log output returns the one in force before, which is kept so that
        // cleanupTestCase can put it back.
        previous_ = csSetZQ_HLogOutFunc(&recordLine);
    }
    void cleanupTestCase() { csSetZQ_HLogOutFunc(previous_); }
    void init() { logged.clear(); }

    void pathMacrosFollowTheApplicationName() {
        registerPathMacros("keywizard");
        // The value is the all-users folder plus "/verdan/" and the application name; the other
        // folders hang below it.
        const TCString data = getCFGMacroValue("APPLDATA");
        QCOMPARE(QString::fromStdString(data), dir_.path() + QStringLiteral("/verdan/keywizard"));
        QCOMPARE(getCFGMacroValue("XCFG"), data + "/xcfg");
        QCOMPARE(getCFGMacroValue("PFT"), data + "/nctx");
        QCOMPARE(getCFGMacroValue("UPDATES"), data + "/updates");
        QVERIFY(QString::fromStdString(mainConfigPath())
                    .startsWith(QString::fromStdString(data + "/xcfg/")));
        QVERIFY(QString::fromStdString(mainConfigPath()).endsWith(QStringLiteral(".xcfg")));

        // The same name in another case changes nothing, even with a new data name.
        registerCFGMacro("APPLDATA_NAME", "other");
        setApplicationName("KEYWIZARD");
        QCOMPARE(getCFGMacroValue("APPLDATA"), data);
        // A name that really differs makes the paths follow again, and APPLDATA_NAME then wins
        // over it: the folder is "other", not "wizard2".
        setApplicationName("wizard2");
        QCOMPARE(QString::fromStdString(getCFGMacroValue("XCFG")),
                 dir_.path() + QStringLiteral("/verdan/other/xcfg"));
        // Macros outlive the test, so the override is taken out again.
        unregisterCFGMacro("APPLDATA_NAME");
    }

    void shippedConfigurationLoads() {
        const QString path = shippedConfigFolder() + QStringLiteral("/keywizard.xcfg");
        if (!QFile::exists(path)) {
            QSKIP("the shipped configuration is not in this build tree");
        }
        // Without this, profile 102 could be left from an earlier load and prove nothing.
        clearXProfiles();
        QVERIFY(loadConfiguration(path.toStdString(), false));
        QVERIFY(getXProfileInt(102) != nullptr);
        QVERIFY(getDefaultProfileID() != 0);
        QVERIFY(configurationParser() != nullptr);
        // The second argument turns on the integrity check, which the shipped file passes and an
        // unstamped one does not.
        QVERIFY(loadConfiguration(path.toStdString(), true));
        // The ".oids" file lies beside the program; its source copy is the same file.
        QVERIFY(loadObjectIds(
            (qEnvironmentVariable("PKI_SOURCE_DIR") + QStringLiteral("/keywizard/data/config"))
                .toStdString()));
    }

    void missingOrDamagedConfigurationFails() {
        QVERIFY(
            !loadConfiguration(dir_.filePath(QStringLiteral("none.xcfg")).toStdString(), false));
        // The last message has to name the file that could not be loaded.
        QVERIFY(QString::fromStdString(BLIB_lastMesage()).contains(QStringLiteral("none.xcfg")));
        const QString broken = dir_.filePath(QStringLiteral("broken.xcfg"));
        // Both elements are left open, so the text is not well-formed XML.
        writeFile(broken, "<config><core>");
        QVERIFY(!loadConfiguration(broken.toStdString(), false));
    }

    void configurationWithoutProfilesFails() {
        const QString path = dir_.filePath(QStringLiteral("noprofiles.xcfg"));
        // This one is well-formed and has a core section, so the missing profiles alone make it
        // fail.
        writeFile(path, "<config><core><defs/></core></config>");
        QVERIFY(!loadConfiguration(path.toStdString(), false));
        // The size is compared first because a failed QCOMPARE leaves the test before logged[0] is
        // read.
        QCOMPARE(logged.size(), std::size_t(1));
        QCOMPARE(logged[0].first, 0xC0900002u);
        QCOMPARE(QString::fromStdString(logged[0].second),
                 QString::fromUtf8(
                     "В конфигурации отсутствует секция описателей профилей \"core\\profiles\"!"));
    }

    void missingFlagSectionIsLoggedButLoads() {
        const QString path = dir_.filePath(QStringLiteral("small.xcfg"));
        // One profile is enough to load. The missing section logs the same code as missing
        // profiles, 0xC0900002, so only the return value tells a warning from a failure.
        writeFile(path,
                  "<config><core><profiles><profile id=\"7\" name=\"Тест\"/></profiles>"
                  "<defs><defCertLifeDays val=\"30\"/></defs></core></config>");
        QVERIFY(loadConfiguration(path.toStdString(), false));
        QCOMPARE(pfGetDefCertLifeDays(), 30);
        QCOMPARE(logged.size(), std::size_t(1));
        QCOMPARE(logged[0].first, 0xC0900002u);
        // An unstamped file fails the integrity check.
        logged.clear();
        QVERIFY(!loadConfiguration(path.toStdString(), true));
        QCOMPARE(logged.at(0).first, 0xC0900003u);
    }

    void identifierFileIsOptionalAndItsIdentifiersRegister() {
        // The folder holds no ".oids" file yet, so this check must come before the file is
        // written.
        QVERIFY(!loadObjectIds(dir_.path().toStdString()));
        // The two entries differ in the oid attribute: the one without it gets no extension
        // format, yet the file as a whole still loads.
        writeFile(dir_.filePath(QStringLiteral("LyX509_objects.oids")),
                  "<objects>"
                  "<kwTestCritical ln=\"Test critical\" oid=\"2.25.99.1\" valtype=\"boolean\" "
                  "critical=\"true\"/>"
                  "<kwTestNoOid ln=\"No OID\"/>"
                  "</objects>");
        QVERIFY(loadObjectIds(dir_.path().toStdString()));
        const auto format = getExtensionFormat("kwTestCritical");
        QVERIFY(format.has_value());
        QVERIFY(format->critical);
        QVERIFY(!getExtensionFormat("kwTestNoOid").has_value());
    }

  private:
    // Shared by all tests and deleted with the test object. Files stay between tests, so each test
    // uses a file name of its own.
    QTemporaryDir dir_;
    TLogOutFunc previous_ = nullptr;
};

QTEST_GUILESS_MAIN(ConfigurationTest)
#include "configuration_test.moc"
