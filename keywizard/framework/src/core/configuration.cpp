#include "framework/configuration.h"

#include <memory>
#include <mutex>

#include "baselib/files.h"
#include "baselib/logging.h"
#include "baselib/messages.h"
#include "baselib/translation.h"
#include "pkicore/cfgmacros.h"
#include "pkicore/extformats.h"
#include "pkicore/flagdescriptors.h"
#include "pkicore/objectids.h"
#include "pkicore/profileprints.h"
#include "pkicore/profiles.h"
#include "pkicore/xmlconfig.h"

namespace {

constexpr TResult kConfigSectionMissing = 0xC0900002u;
constexpr TResult kConfigIntegrity = 0xC0900003u;
constexpr int kDefaultCertLifeDays = 365;

// The configuration and the identifier list live for the process; loads replace them.
std::mutex stateMutex;
std::unique_ptr<TCXMLNodeParser> configuration;
std::unique_ptr<TLyXOIDsList> objectIds;

TCString fileNameOf(const TCString& path) {
    return tcs::afterLast(path, '/').empty() ? path : tcs::afterLast(path, '/');
}

// The file's name up to its last ".".
TCString withoutExtension(const TCString& name) {
    return name.find('.') == TCString::npos ? name : tcs::beforeLast(name, '.');
}

void loadIdentifiersBeside(const TCString& configPath) {
    const TCString path = makePathName(extractDirectory(configPath), "LyX509_objects.xcfg");
    if (!fileExists(path)) {
        return;
    }
    TLyXOIDsList list;
    if (list.load(path) == 0) {
        list.registerAll(false);
    }
}

void loadPrintForms(const TCString& configPath) {
    const TCString path =
        trAddFNLangSuffix(makePathName(extractDirectory(configPath), "printKeys.xcfg"));
    if (!fileExists(path)) {
        return;
    }
    TCXMLNodeParser parser;
    if (parser.load(path) == 0 && parser.nodes() != nullptr) {
        initXMLProfilePrints(*parser.nodes());
    }
}

void registerProfiles(const TCXMLNode& profiles) {
    for (std::size_t i = 0; i < profiles.nodesCount(); ++i) {
        auto descriptor = std::make_unique<TCXProfileDescriptor>();
        if (initProfile(*profiles.at(i), *descriptor) == 1) {
            registerXProfile(std::move(descriptor));
        }
    }
    initDefaultProfile();
}

}  // namespace

void registerPathMacros(const char* applicationName) {
    registerCFGMacro("PROGRAMDIR", getMainPathName());
    const TCString file = getModuleFileName();
    registerCFGMacro("APPLFILENAME", file);
    setApplicationName(applicationName != nullptr ? TCString(applicationName)
                                                  : withoutExtension(fileNameOf(file)));
}

void setApplicationName(const TCString& name) {
    if (isCFGMacroSet("APPL") && tcs::iequals(getCFGMacroValue("APPL"), name)) {
        return;
    }
    registerCFGMacro("APPL", name);
    const TCString dataName =
        getCFGMacroValue("APPLDATA_NAME").empty() ? name : getCFGMacroValue("APPLDATA_NAME");
    const TCString data = substCFGMacroValues("$ALLUSERS$/verdan/" + dataName, true);
    registerCFGMacro("APPLDATA", data);
    registerCFGMacro("XCFG", makePathName(data, "xcfg"));
    registerCFGMacro("PFT", makePathName(data, "nctx"));
    registerCFGMacro("UPDATES", makePathName(data, "updates"));
    if (data.empty() && isCFGMacroSet("DATA")) {
        registerCFGMacro("DATA", getCFGMacroValue("DATA"));
    }
}

TCString mainConfigPath() {
    return makePathName(getCFGMacroValue("XCFG"),
                        changeFileExt(fileNameOf(getCFGMacroValue("APPLFILENAME")), ".xcfg"));
}

bool loadConfiguration(const TCString& path, bool verify) {
    loadIdentifiersBeside(path);
    auto parser = std::make_unique<TCXMLNodeParser>();
    const TResult loaded = parser->load(path);
    if (isErrorCode(loaded) || parser->nodes() == nullptr) {
        BLIB_SetLastMessage(vdnTranslateString("Не удалось загрузить конфигурацию системы \"%s\"!"),
                            path.c_str());
        ZQ_HLogText(loaded, BLIB_lastMesage().c_str());
        return false;
    }
    if (verify && !parser->verifyHesh(LyX_ConfigIntegrityTag(), false)) {
        ZQ_HLogText(kConfigIntegrity,
                    vdnTranslateString("Нарушена целостность описателя системы!"));
        BLIB_SetLastMessage("%s", vdnTranslateString("Нарушена целостность описателя системы!"));
        return false;
    }
    const TCXMLNode& root = *parser->nodes();
    const TCXMLNode* profiles = root.findNode("core\\profiles");
    if (profiles == nullptr) {
        ZQ_HLogFmtText(
            kConfigSectionMissing,
            vdnTranslateString("В конфигурации отсутствует секция описателей профилей \"%s\"!"),
            "core\\profiles");
        BLIB_SetLastMessage(
            vdnTranslateString("В конфигурации отсутствует секция описателей профилей \"%s\"!"),
            "core\\profiles");
        return false;
    }
    registerProfiles(*profiles);
    registerExtensionFormat(root.getValue("core\\defs\\defExtFormat.val"));
    initNewKeysItemList(root.getValue("app\\newKeys"));
    pfSetDefCertLifeDays(
        static_cast<int>(root.getInt("core\\defs\\defCertLifeDays.val", kDefaultCertLifeDays)));
    const char* flagsPath = "core\\sysConsts\\flagDescriptors";
    if (const TCXMLNode* flags = root.findNode(flagsPath)) {
        addXMLFBDescriptors(*flags);
    } else {
        ZQ_HLogFmtText(kConfigSectionMissing,
                       vdnTranslateString("В конфигурации отсутствует системная секция \"%s\"!"),
                       flagsPath);
    }
    loadPrintForms(path);
    std::lock_guard lock(stateMutex);
    configuration = std::move(parser);
    return true;
}

bool loadObjectIds(const TCString& folder) {
    const TCString path = makePathName(folder, "LyX509_objects.oids");
    if (!fileExists(path)) {
        return false;
    }
    std::lock_guard lock(stateMutex);
    if (objectIds == nullptr) {
        objectIds = std::make_unique<TLyXOIDsList>();
    }
    if (isErrorCode(objectIds->load(path))) {
        return false;
    }
    objectIds->registerAll(true);
    return true;
}

const TCXMLNodeParser* configurationParser() {
    std::lock_guard lock(stateMutex);
    return configuration.get();
}
