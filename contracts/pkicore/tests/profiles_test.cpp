// The shipped configuration as the wizard loads it: identifiers, profiles, defaults, flag texts,
// print forms; and configurations that lack parts.
#include "pkicore/profiles.h"
#include "pkicore/corecodes.h"
#include "pkicore/extformats.h"
#include "pkicore/flagdescriptors.h"
#include "pkicore/objectids.h"
#include "pkicore/oids.h"
#include "pkicore/profileprints.h"
#include "pkicore/translations.h"
#include "pkicore/valuetypes.h"
#include "pkicore/xmlconfig.h"
#include "shippedconfig.h"

#include <baselib/translation.h>

#include <gtest/gtest.h>

#include <openssl/objects.h>

namespace {

// Loads the shipped configuration anew for each test. root_ points into the nodes held by parser_,
// so it is usable only as long as parser_ keeps this document.
class ShippedConfiguration : public ::testing::Test {
  protected:
    void SetUp() override {
        setCurrentLanguageID(kLangRussian);
        // The profile and print form registries outlive a single test. Without clearing them,
        // entries from an earlier test would upset the counts compared below.
        clearXProfiles();
        clearXMLProfilePrints();
        ASSERT_EQ(parser_.load(pkitest::shippedConfig("keywizard.xcfg")), kResultOk);
        root_ = parser_.nodes();
        ASSERT_NE(root_, nullptr);
    }
    void TearDown() override { resetCurrentLanguageID(); }

    TCXMLNodeParser parser_;
    const TCXMLNode* root_ = nullptr;
};

TEST_F(ShippedConfiguration, ProfilesTheProgramsRelyOn) {
    int registered = 0;
    ASSERT_EQ(LyX_LoadProfiles(root_->findNode("core\\profiles"), &registered), kResultOk);
    // The loader counts entries while the registry keeps one per number, so equality also shows
    // that the shipped file has no repeated number.
    EXPECT_EQ(registered, static_cast<int>(getXProfileIDs().size()));

    struct Expected {
        int id;
        bool critical;
        bool admin;
    };
    // Critical for the system: 1, 20, 21, 22, 102, 110; administrators: 102, 103, 104.
    const Expected expected[] = {{1, true, false},   {20, true, false},  {21, true, false},
                                 {22, true, false},  {102, true, true},  {103, false, true},
                                 {104, false, true}, {110, true, false}, {333, false, false}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        const TCXProfileDescriptor* profile = getXProfileInt(e.id);
        ASSERT_NE(profile, nullptr);
        EXPECT_FALSE(profile->name.empty());
        EXPECT_EQ(getProfileCaptionInt(e.id), profile->name);
        EXPECT_EQ(profile->critical, e.critical);
        EXPECT_EQ(profile->admin, e.admin);
        // The policy OID is derived from the number: profile 104 gets the profile arc followed by
        // ".104".
        EXPECT_EQ(profile->policyOid,
                  std::string(LYX_OID_PROFILE_ARC) + "." + std::to_string(e.id));
        EXPECT_GT(profile->effectiveLifeDays(), 0);
    }
    // 0x2000000 is bit 25. The same number ends the role OID looked up in
    // ShippedFilesRegisterAndPrint, and the flag descriptors give this bit the same administrator
    // text.
    EXPECT_EQ(getXProfileInt(104)->roleFlags, 0x2000000u);
    EXPECT_EQ(getDefaultProfileID(), 10);
    EXPECT_EQ(getXProfileInt(4242), nullptr);
    // A number without a profile still gets a caption containing that number, while 0 has a
    // wording of its own for having no profile.
    EXPECT_EQ(getProfileCaptionInt(4242), "Профиль 4242");
    EXPECT_EQ(getProfileCaptionInt(0), "Без профиля");
}

TEST_F(ShippedConfiguration, DefaultsAndFlagTexts) {
    EXPECT_GT(registerExtensionFormat(root_->getValue("core\\defs\\defExtFormat.val")), 3);
    const auto keyUsage = getExtensionFormat("keyUsage");
    ASSERT_TRUE(keyUsage.has_value());
    EXPECT_TRUE(keyUsage->critical);
    EXPECT_EQ(keyUsage->valueType, xvtBits);
    // In the text form "!" marks a critical extension, "?" introduces the value type and "|" the
    // caption. Formatting the parsed entry again must reproduce it.
    EXPECT_EQ(extensionFormatText(*keyUsage), "!keyUsage?bits|X509v3 Key Usage:");

    EXPECT_EQ(initNewKeysItemList(root_->getValue("app\\newKeys")), 2);
    EXPECT_EQ(getNewKeysItemList().front().purpose, "sign");

    // 365 is the fallback for a configuration without this value. The setter accepts it but
    // refuses zero, since profiles without a lifetime of their own rely on this default.
    EXPECT_TRUE(pfSetDefCertLifeDays(
        static_cast<int>(root_->getInt("core\\defs\\defCertLifeDays.val", 365))));
    EXPECT_EQ(pfGetDefCertLifeDays(), 365);
    EXPECT_FALSE(pfSetDefCertLifeDays(0));

    const TCXMLNode* flags = root_->findNode("core\\sysConsts\\flagDescriptors");
    ASSERT_NE(flags, nullptr);
    EXPECT_GT(addXMLFBDescriptors(*flags), 0);
    EXPECT_EQ(getFlagBitDescription(0x2000000), "Администратор средств управления ключами");
    // Several bits are described in one string, separated by commas.
    EXPECT_EQ(describeFlagBits(0x400 | 0x20000), "Центр сертификации, Электронная подпись");
}

TEST_F(ShippedConfiguration, PrintFormsInEveryLanguage) {
    for (const auto& language : getSupportedLanguages()) {
        SCOPED_TRACE(language.code);
        // Each language has its own file, so the forms of the previous pass are dropped before the
        // next file is loaded.
        clearXMLProfilePrints();
        TCXMLNodeParser prints;
        ASSERT_EQ(
            prints.load(trAddFNLangSuffix(pkitest::shippedConfig("printKeys.xcfg"), language.id)),
            kResultOk);
        EXPECT_EQ(initXMLProfilePrints(*prints.nodes()), 3);
        // Profile 10 has no form of its own and receives the general one, stored under profile 0.
        // Profile 104 has its own, with a different title.
        const auto general = getXMLProfilePrint(10, 8);
        const auto admin = getXMLProfilePrint(104, 8);
        ASSERT_TRUE(general && admin);
        EXPECT_EQ(general->profileId, 0);
        EXPECT_NE(admin->title, general->title);
        // Only OWNER is supplied. Its value is escaped on insertion, and placeholders without a
        // value, such as PUBKEY, are removed. The percent sign in the width attribute must
        // survive, so a lone one is not taken for a placeholder.
        const TCString page = fillProfilePrint(general->html, {{"OWNER", "Іваненко <І.І.>"}});
        EXPECT_NE(page.find("Іваненко &lt;І.І.&gt;"), TCString::npos);
        EXPECT_NE(page.find("width=\"100%\""), TCString::npos);
        EXPECT_EQ(page.find("%PUBKEY%"), TCString::npos);
    }
}

TEST(ObjectIdentifiers, ShippedFilesRegisterAndPrint) {
    TLyXOIDsList objects;
    ASSERT_EQ(objects.load(pkitest::shippedConfig("LyX509_objects.xcfg")), kResultOk);
    ASSERT_GT(objects.count(), 0u);
    EXPECT_EQ(objects.registerAll(false), static_cast<int>(objects.count()));

    const std::string adminOid = std::string(LYX_OID_ROLE_ARC) + ".25";
    const int nid = OBJ_txt2nid(adminOid.c_str());
    ASSERT_NE(nid, NID_undef);
    EXPECT_STREQ(OBJ_nid2sn(nid), "lyxRoleKMAdmin");
    char text[256];
    // The 1 makes OBJ_txt2obj accept only the dotted form. The 0 passed to OBJ_obj2txt lets it
    // print the registered long name, which is how the caption reaches OpenSSL's own output.
    std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> object(
        OBJ_txt2obj(adminOid.c_str(), 1), ASN1_OBJECT_free);
    OBJ_obj2txt(text, sizeof text, object.get(), 0);
    EXPECT_STREQ(text, "Администратор средств управления ключами");
    // A second registration counts the nodes again without registering them twice.
    EXPECT_EQ(objects.registerAll(false), static_cast<int>(objects.count()));

    TLyXOIDsList extensions;
    ASSERT_EQ(extensions.load(pkitest::shippedConfig("LyX509_objects.oids")), kResultOk);
    EXPECT_EQ(extensions.registerAll(true), static_cast<int>(extensions.count()));
    // Once registered as an extension, the node's format can be found by its short name, with the
    // critical flag and value type taken from the file.
    const auto roles = getExtensionFormat("lyxKeyRoles");
    ASSERT_TRUE(roles.has_value());
    EXPECT_TRUE(roles->critical);
    EXPECT_EQ(roles->valueType, xvtEku);  // ekuValue="a"
}

TEST(ObjectIdentifiers, InvalidNodesAreSkipped) {
    TLyXOIDsList objects;
    ASSERT_EQ(objects.loadFromText(R"(<objects>
        <lyxTestNoOid ln="Без идентификатора"/>
        <lyxTestNoLn oid="1.3.6.1.4.1.99999.1"/>
        <lyxTestBadOid ln="Плохой" oid="not.an.oid"/>
        <lyxTestGood ln="Проверочный" oid="1.3.6.1.4.1.99999.2" valtype="utf8" critical="true"/>
    </objects>)"),
              kResultOk);
    EXPECT_EQ(objects.registerAll(true), 1);
    // Identifier 0 means not registered. Skipped nodes keep their place in the list, so the only
    // good node is still at index 3.
    EXPECT_EQ(objects.oidAt(0)->identifier(), 0u);
    EXPECT_EQ(objects.oidAt(3)->extensionFormat(), "!lyxTestGood?utf8|Проверочный:");
    const auto info = LyXObjectInfo(objects.oidAt(3)->identifier());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->valueType, xvtUtf8);
    EXPECT_EQ(LyXRegisterObject("lyxTestGood", "Другое имя", "1.3.6.1.4.1.99999.3", 0, false), 0u)
        << "a short name taken by another OID";
}

TEST_F(ShippedConfiguration, CaptionsFollowTheLibraryLanguage) {
    ASSERT_EQ(LyX_LoadProfiles(root_->findNode("core\\profiles")), kResultOk);
    // The program settles the language; the library's call (always with 2) keeps it.
    ASSERT_EQ(setCurrentLanguageID(kLangEnglish), kResultOk);
    ASSERT_EQ(LyX_IntTranslations(kLangUkrainian, 0), kResultOk);
    EXPECT_EQ(getCurrentLanguageID(), kLangEnglish);
    // The profiles were loaded while the language was Russian, yet the caption is now English: it
    // is chosen at the time of the call.
    EXPECT_EQ(getProfileCaptionInt(104), "Key-management administrator");
    EXPECT_EQ(getProfileCaptionInt(4242), "Profile 4242");
    ASSERT_EQ(setCurrentLanguageID(kLangUkrainian), kResultOk);
    EXPECT_EQ(getProfileCaptionInt(333), "Службовий");
    // An unsupported language is an error and leaves the current one in force.
    EXPECT_TRUE(isErrorCode(LyX_IntTranslations(9, 0)));
    EXPECT_EQ(getCurrentLanguageID(), kLangUkrainian);
}

TEST(Profiles, ConfigurationWithoutProfileSection) {
    TCXMLNodeParser parser;
    ASSERT_EQ(parser.loadFromText("<configuration><core><defs/></core></configuration>"),
              kResultOk);
    // Starts at -1 so that the 0 checked below can only come from the loader, which must set the
    // count even when it fails.
    int registered = -1;
    EXPECT_EQ(LyX_LoadProfiles(parser.nodes()->findNode("core\\profiles"), &registered),
              kLyXNoProfileSection);
    EXPECT_EQ(registered, 0);
}

TEST(Profiles, EntriesWithoutAValidNumberAreDropped) {
    // This test has no fixture to clear the registry, and the exact list of numbers below depends
    // on an empty start.
    clearXProfiles();
    TCXMLNodeParser parser;
    ASSERT_EQ(parser.loadFromText(R"(<profiles>
        <profile name="без номера"/><profile id="-3"/><profile id="abc"/>
        <profile id="7" name="Семь" lifeDays="0"/><profile id="7" name="Семь, заново"/>
        <profile id="5" name="Пять"/></profiles>)"),
              kResultOk);
    int registered = 0;
    ASSERT_EQ(LyX_LoadProfiles(parser.nodes(), &registered), kResultOk);
    // Six entries, of which a missing, a negative and a non-numeric number are dropped. The
    // remaining three are counted although 7 occurs twice; the registry keeps two, sorted by
    // number, and the later 7 replaces the earlier.
    EXPECT_EQ(registered, 3);
    EXPECT_EQ(getXProfileIDs(), (std::vector<int>{5, 7}));
    EXPECT_EQ(getXProfileInt(7)->name, "Семь, заново");
    EXPECT_EQ(getDefaultProfileID(), 5);  // none marked default: the lowest number
    // The entry that won has no lifeDays, so its effective lifetime is the general default.
    // Comparing with the getter keeps the test independent of what other tests set.
    EXPECT_EQ(getXProfileInt(7)->effectiveLifeDays(), pfGetDefCertLifeDays());
}

}  // namespace
