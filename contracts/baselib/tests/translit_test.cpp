/*
 * Checks the turning of Ukrainian text into Latin letters, first on the examples of the official
 * table and then on capitals, mixed text and broken input. Much depends on where a letter stands
 * in its word, because several letters are written differently at the start of one. The last test
 * covers the variant for file names, which also replaces characters and limits the length.
 */
#include "baselib/translit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Example {
    const char* ukrainian;
    const char* latin;
};

// Examples of the official table of 2010, one or more for every letter and special rule.
constexpr Example kOfficialExamples[] = {
    {"Алушта", "Alushta"},
    {"Андрій", "Andrii"},
    {"Борщагівка", "Borshchahivka"},
    {"Борисенко", "Borysenko"},
    {"Вінниця", "Vinnytsia"},
    {"Володимир", "Volodymyr"},
    {"Гадяч", "Hadiach"},
    {"Богдан", "Bohdan"},
    {"Згурський", "Zghurskyi"},
    {"Згорани", "Zghorany"},
    {"Розгон", "Rozghon"},
    {"Ґалаґан", "Galagan"},
    {"Ґорґани", "Gorgany"},
    {"Донецьк", "Donetsk"},
    {"Дмитро", "Dmytro"},
    {"Рівне", "Rivne"},
    {"Олег", "Oleh"},
    {"Есмань", "Esman"},
    {"Єнакієве", "Yenakiieve"},
    {"Гаєвич", "Haievych"},
    {"Короп'є", "Koropie"},
    {"Житомир", "Zhytomyr"},
    {"Жанна", "Zhanna"},
    {"Жежелів", "Zhezheliv"},
    {"Закарпаття", "Zakarpattia"},
    {"Казимирчук", "Kazymyrchuk"},
    {"Медвин", "Medvyn"},
    {"Михайленко", "Mykhailenko"},
    {"Іванків", "Ivankiv"},
    {"Іващенко", "Ivashchenko"},
    {"Їжакевич", "Yizhakevych"},
    {"Кадиївка", "Kadyivka"},
    {"Мар'їне", "Marine"},
    {"Йосипівка", "Yosypivka"},
    {"Стрий", "Stryi"},
    {"Олексій", "Oleksii"},
    {"Київ", "Kyiv"},
    {"Коваленко", "Kovalenko"},
    {"Лебедин", "Lebedyn"},
    {"Леонід", "Leonid"},
    {"Миколаїв", "Mykolaiv"},
    {"Маринич", "Marynych"},
    {"Ніжин", "Nizhyn"},
    {"Наталія", "Nataliia"},
    {"Одеса", "Odesa"},
    {"Онищенко", "Onyshchenko"},
    {"Полтава", "Poltava"},
    {"Петро", "Petro"},
    {"Решетилівка", "Reshetylivka"},
    {"Рибчинський", "Rybchynskyi"},
    {"Суми", "Sumy"},
    {"Соломія", "Solomiia"},
    {"Тернопіль", "Ternopil"},
    {"Троць", "Trots"},
    {"Ужгород", "Uzhhorod"},
    {"Уляна", "Uliana"},
    {"Фастів", "Fastiv"},
    {"Філіпчук", "Filipchuk"},
    {"Харків", "Kharkiv"},
    {"Христина", "Khrystyna"},
    {"Біла Церква", "Bila Tserkva"},
    {"Стеценко", "Stetsenko"},
    {"Чернівці", "Chernivtsi"},
    {"Шевченко", "Shevchenko"},
    {"Шостка", "Shostka"},
    {"Кишеньки", "Kyshenky"},
    {"Щербухи", "Shcherbukhy"},
    {"Гоща", "Hoshcha"},
    {"Гаращенко", "Harashchenko"},
    {"Юрій", "Yurii"},
    {"Корюківка", "Koriukivka"},
    {"Яготин", "Yahotyn"},
    {"Ярошенко", "Yaroshenko"},
    {"Костянтин", "Kostiantyn"},
    {"Знам'янка", "Znamianka"},
    {"Феодосія", "Feodosiia"},
};

// The pairs pin down the rules that depend on context. Є, Ї, Й, Ю and Я begin with Y at the start
// of a word and with i inside it, as in Yurii and Koriukivka. The pair зг becomes zgh, which keeps
// it apart from the zh of ж. The soft sign and the apostrophe vanish.
TEST(Translit, OfficialTable) {
    for (const auto& example : kOfficialExamples) {
        SCOPED_TRACE(example.ukrainian);
        EXPECT_EQ(uaTranslit(example.ukrainian), example.latin);
    }
}

TEST(Translit, WordsCapitalsAndOtherText) {
    // Each word of a phrase starts anew; a hyphen or a digit also ends a word.
    EXPECT_EQ(uaTranslit("Юрій Яковенко, Їжаків-Ярмолинці"),
              "Yurii Yakovenko, Yizhakiv-Yarmolyntsi");
    // In a word of capitals the whole Latin group is in capitals, SHCH, while a word with one
    // leading capital gets Shch.
    EXPECT_EQ(uaTranslit("ЩЕРБУХИ ЮРІЙ"), "SHCHERBUKHY YURII");
    EXPECT_EQ(uaTranslit("ТОВ «Зоря» 2024"), "TOV «Zoria» 2024");
    // Other apostrophe characters are dropped inside a word; a quote outside a word stays.
    EXPECT_EQ(uaTranslit("Знам’янка Знамʼянка 'Ян'"), "Znamianka Znamianka 'Yan'");
    EXPECT_EQ(uaTranslit("Ivanov Іванов"), "Ivanov Ivanov");
    EXPECT_EQ(uaTranslit(""), "");
}

TEST(Translit, BrokenUtf8IsCopiedNotLost) {
    // 0xD0 opens a two-byte character, but the next byte, 0xD1 of the і, opens another. The lone
    // byte is copied and decoding starts again right after it.
    const std::string broken = std::string("Ки") + '\xD0' + "ів";
    EXPECT_EQ(uaTranslit(broken), std::string("Ky") + '\xD0' + "iv");
}

TEST(Translit, FileNameIsSafe) {
    EXPECT_EQ(uaTranslitFileName("Шевченко Тарас Григорович"), "Shevchenko_Taras_Hryhorovych");
    // The leading dot and each slash become an underscore, while the other dots stay.
    EXPECT_EQ(uaTranslitFileName("../../etc/passwd"), "_._.._etc_passwd");
    EXPECT_EQ(uaTranslitFileName(".hidden"), "_hidden");
    // One underscore per replaced character, not per byte: the two-byte » with the colon and the
    // space gives three.
    EXPECT_EQ(uaTranslitFileName("ТОВ «Зоря»: ключ.pfx"), "TOV__Zoria___kliuch.pfx");
    EXPECT_EQ(uaTranslitFileName(""), "_");
    EXPECT_EQ(uaTranslitFileName(std::string(500, 'a')).size(), 200u);
}

}  // namespace
