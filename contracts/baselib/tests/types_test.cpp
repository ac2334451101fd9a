/*
 * Exercises the basic helpers: text functions on UTF-8, Base64, string lists, an owning
 * collection, a sorted vector, a tree node and a memory stream. Each test builds its own objects,
 * and only the list test touches the disk, in a temporary folder. Where a call can refuse its
 * input, the output variable often holds a marker beforehand, so that an unwanted write shows.
 */
#include "baselib/types.h"

#include <gtest/gtest.h>

#include <cstring>

#include "scoped_temp_dir.h"

namespace {

TEST(StringHelpers, SplittingAtACharacter) {
    EXPECT_EQ(tcs::beforeLast("/opt/kw/keywizard.exe", '.'), "/opt/kw/keywizard");
    EXPECT_EQ(tcs::afterLast("/opt/kw/keywizard.exe", '.'), "exe");
    EXPECT_EQ(tcs::beforeFirst("a=b=c", '='), "a");
    EXPECT_EQ(tcs::afterFirst("a=b=c", '='), "b=c");
    // Without the separator the whole text counts as the part before it, and the part after it is
    // empty.
    EXPECT_EQ(tcs::beforeLast("noext", '.'), "noext");
    EXPECT_EQ(tcs::afterLast("noext", '.'), "");
    EXPECT_EQ(tcs::trim(" \t value \r\n"), "value");
    EXPECT_EQ(tcs::trim(" \t "), "");
}

TEST(StringHelpers, CaseFoldingOfLatinAndCyrillic) {
    EXPECT_EQ(tcs::foldCase("HttpRA ЁЖИК ЄІЇҐ"), "httpra ёжик єіїґ");
    EXPECT_TRUE(tcs::iequals("СЕРТИФИКАТ", "сертификат"));
    EXPECT_FALSE(tcs::iequals("ключ", "ключи"));
    EXPECT_LT(tcs::icompare("Альфа", "бета"), 0);
    // Bytes that are not UTF-8 are kept, not lost.
    EXPECT_EQ(tcs::foldCase("A\xFF"), "a\xFF");
}

TEST(StringHelpers, WideTextRoundTrip) {
    EXPECT_EQ(tcs::toWide("Сертифікат №1"), L"Сертифікат №1");
    EXPECT_EQ(tcs::fromWide(L"Сертифікат №1 \U0001F511"), "Сертифікат №1 \U0001F511");
    EXPECT_EQ(tcs::toWide("a\xC3"), L"a\uFFFD");  // a cut character
}

TEST(StringHelpers, FormatGrowsToAnyLength) {
    const std::string longArg(5000, 'z');
    EXPECT_EQ(tcs::format("%s-%d", longArg.c_str(), 7), longArg + "-7");
    EXPECT_EQ(tcs::format("%08X", 0xC0800024u), "C0800024");
}

TEST(StringHelpers, WholeNumbersOnly) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    };
    // Spaces around the number are allowed, spaces inside are not, and 0x marks hexadecimal, so
    // 0x1F is 31. The twenty nines exceed 64 bits and are refused, not clipped.
    const Case cases[] = {
        {"42", true, 42},  {" -7 ", true, -7}, {"0x1F", true, 31},
        {"01", true, 1},   {"", false, 0},     {"4x2", false, 0},
        {"1 2", false, 0}, {"-", false, 0},    {"99999999999999999999", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        long long value = -12345;
        EXPECT_EQ(tcs::toInt(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -12345);
    }
}

TEST(Base64, KnownValuesAndRoundTrip) {
    // Three bytes fill four characters exactly; one byte left over gives two '=' signs and two
    // bytes give one.
    const std::pair<const char*, const char*> known[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : known) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(tcs::toBase64(plain), encoded);
        std::string decoded;
        ASSERT_TRUE(tcs::fromBase64(encoded, decoded));
        EXPECT_EQ(decoded, plain);
    }
    std::string all;
    // All 256 byte values, the first of them zero, so both directions must work by length and not
    // stop at a zero byte.
    for (int i = 0; i < 256; ++i) {
        all += static_cast<char>(i);
    }
    std::string decoded;
    ASSERT_TRUE(tcs::fromBase64(tcs::toBase64(all), decoded));
    EXPECT_EQ(decoded, all);
    ASSERT_TRUE(tcs::fromBase64("Zm9v\r\nYmFy\n", decoded));  // line breaks of PEM-like text
    EXPECT_EQ(decoded, "foobar");
}

TEST(Base64, BadInputIsRefusedAndLeavesOutputAlone) {
    // In turn: a length that is no multiple of four, data after a pad sign, a group after the
    // padded end, a single character with only 6 of the 8 bits of a byte, a character outside the
    // alphabet, and again data after a pad sign.
    for (const char* bad : {"Zm9", "Zm=v", "Zg==Zm9v", "Z===", "Zm9v!A==", "Zg=A"}) {
        SCOPED_TRACE(bad);
        std::string out = "kept";
        EXPECT_FALSE(tcs::fromBase64(bad, out));
        EXPECT_EQ(out, "kept");
    }
}

TEST(StringList, EntriesObjectsAndFiles) {
    TCStringList list;
    list.add("первый", 1);
    list.add("второй", 2);
    // Inserting at 0 moves the other entries up together with their numbers, so второй is then at
    // 2 and still carries 2.
    list.insert(0, "нулевой", 0);
    EXPECT_EQ(list.indexOf("ВТОРОЙ", true), 2);
    EXPECT_EQ(list.indexOf("ВТОРОЙ"), -1);
    EXPECT_EQ(list.objectAt(2), 2);
    EXPECT_TRUE(list.free(0));
    EXPECT_FALSE(list.free(5));
    EXPECT_EQ(list.join(), "первый\nвторой");

    ScopedTempDir dir;
    EXPECT_EQ(list.saveToFile(dir.file("list.txt")), 2);
    TCStringList back;
    EXPECT_EQ(back.loadFromFile(dir.file("list.txt")), 2);
    EXPECT_EQ(back.join(), list.join());
    EXPECT_EQ(back.loadFromFile(dir.file("missing.txt")), -1);
    EXPECT_EQ(list.saveToFile(dir.file("no/such/folder/list.txt")), -1);

    // assignLines() replaces the two entries loaded before, drops the carriage returns and keeps
    // the empty line as an entry.
    back.assignLines("a\r\n\r\nb");
    ASSERT_EQ(back.count(), 3u);
    EXPECT_EQ(back[1], "");
}

TEST(SortedStringList, KeepsOrderAndRefusesDuplicates) {
    TCSortedStringList list(2, 4);
    // Order and equality ignore case, so БЕТА is refused as a second бета and four of the five
    // entries remain.
    for (const char* text : {"1.2.3", "бета", "Альфа", "БЕТА", "0.9"}) {
        list.add(text);
    }
    ASSERT_EQ(list.count(), 4u);
    EXPECT_EQ(list.at(0), "0.9");
    EXPECT_EQ(list.at(2), "Альфа");
    EXPECT_EQ(list.at(3), "бета");  // the first spelling stays
    bool inserted = true;
    list.add("альфа", 0, &inserted);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(list.indexOf("АЛЬФА"), 2);
    EXPECT_EQ(list.indexOf("гамма"), -1);
}

TEST(RefStringList, ValueByKeyWithDefault) {
    TCRefStringList values;
    values.addLine("Slot=3");
    // The line splits at its first '=', so the value keeps the second one.
    values.addLine("label=Мой токен=1");
    values.addLine("flag");
    // Keys ignore case: this overwrites Slot instead of adding a fourth entry.
    values.set("SLOT", "4");
    EXPECT_EQ(values.count(), 3u);
    EXPECT_EQ(values.getInt("slot", -1), 4);
    EXPECT_EQ(values.getString("LABEL"), "Мой токен=1");
    EXPECT_EQ(values.getString("absent", "нет"), "нет");
    EXPECT_EQ(values.getInt("label", -1), -1);
    // A number too large for int gives the default, like text that is no number.
    values.set("big", "99999999999");
    EXPECT_EQ(values.getInt("big", -1), -1);
    EXPECT_TRUE(values.contains("flag"));
    EXPECT_TRUE(values.remove("Flag"));
    EXPECT_FALSE(values.contains("flag"));
    values.set("on", "Yes");
    EXPECT_TRUE(values.getBool("on", false));
    EXPECT_TRUE(values.getBool("slot", true));  // "4" is no boolean
}

// Counts its living instances through a shared counter, which must outlive them all.
struct Counted {
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() { --*alive_; }
    int* alive_;
};

TEST(Collection, OwnsItsItemsAndGrowsInSteps) {
    int alive = 0;
    std::unique_ptr<Counted> taken;
    {
        TCCollection<Counted> items(0, 8);
        for (int i = 0; i < 9; ++i) {
            items.add(std::make_unique<Counted>(&alive));
        }
        EXPECT_EQ(alive, 9);
        // Nine items need two steps of eight, hence 16.
        EXPECT_EQ(items.capacity(), 16u);
        EXPECT_TRUE(items.remove(0));
        EXPECT_EQ(alive, 8);
        Counted* third = items.at(2);
        EXPECT_EQ(items.indexOf(third), 2);
        // take() hands the item over without destroying it, so 8 objects live on: 7 in the
        // collection and this one.
        taken = items.take(2);
        EXPECT_EQ(taken.get(), third);
        EXPECT_EQ(items.indexOf(third), -1);
        EXPECT_EQ(items.at(100), nullptr);
        EXPECT_FALSE(items.remove(100));
    }
    EXPECT_EQ(alive, 1);  // the collection freed all it still held
    taken.reset();
    EXPECT_EQ(alive, 0);
}

TEST(SortedVector, StableOrderAndReSorting) {
    using Item = std::pair<int, char>;
    TCSortedVector<Item> items([](const Item& a, const Item& b) { return a.first < b.first; });
    for (const Item& item : {Item{2, 'a'}, Item{1, 'b'}, Item{2, 'c'}, Item{0, 'd'}}) {
        items.add(item);
    }
    std::string order;
    for (const Item& item : items) {
        order += item.second;
    }
    EXPECT_EQ(order, "dbac");  // equal keys keep their arrival order
    // A new order re-sorts what is already there, giving d, c, b, a, and also rules later
    // additions: e goes first in spite of its key 9.
    items.setOrder([](const Item& a, const Item& b) { return a.second > b.second; });
    EXPECT_EQ(items.at(0).second, 'd');
    items.add({9, 'e'});
    EXPECT_EQ(items.at(0).second, 'e');
}

TEST(StringNode, TreeOwnsChildren) {
    TCStringNode root("root");
    // The tree owns the node and the caller gets a plain pointer, which must not be used after
    // removeChild().
    TCStringNode* child = root.addChild(std::make_unique<TCStringNode>("Выборка"));
    EXPECT_EQ(child->parent(), &root);
    EXPECT_EQ(root.findChild("ВЫБОРКА"), child);
    EXPECT_EQ(root.findChild("другая"), nullptr);
    EXPECT_EQ(root.addChild(nullptr), nullptr);
    EXPECT_TRUE(root.removeChild(0));
    EXPECT_EQ(root.childCount(), 0u);
}

TEST(MemoryStream, ReadWriteSeekAndResize) {
    TCMemoryIOStream stream;
    EXPECT_EQ(stream.write("abcdef", 6), 6u);
    EXPECT_EQ(stream.seek(2), 2);
    char buffer[8] = {};
    EXPECT_EQ(stream.read(buffer, 3), 3u);
    EXPECT_STREQ(buffer, "cde");
    EXPECT_EQ(stream.read(buffer, 8), 1u);  // only what is left
    EXPECT_EQ(stream.read(buffer, 8), 0u);

    EXPECT_EQ(stream.seek(-10, TCMemoryIOStream::Origin::current), -1);
    EXPECT_EQ(stream.position(), 6u);  // a refused seek keeps the position
    // Seeking past the end is allowed: 6 + 2 gives 8, and the one-byte write there makes the size
    // 9.
    EXPECT_EQ(stream.seek(2, TCMemoryIOStream::Origin::end), 8);
    stream.write("Z", 1);
    ASSERT_EQ(stream.size(), 9u);
    EXPECT_EQ(std::memcmp(stream.data(), "abcdef\0\0Z", 9), 0);  // the gap is zeros

    // The position was 9 and is pulled back to the new end at 3.
    stream.setSize(3);
    EXPECT_EQ(stream.position(), 3u);
    EXPECT_EQ(stream.seek(-1, TCMemoryIOStream::Origin::end), 2);
    EXPECT_EQ(stream.read(buffer, 8), 1u);
    EXPECT_EQ(buffer[0], 'c');

    const TCMemoryIOStream copy("xyz", 3);
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy.position(), 0u);
}

}  // namespace
