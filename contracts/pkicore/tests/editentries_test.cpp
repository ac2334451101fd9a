// The edit-entry list: entries keep their place and fields, sub-entries nest, find looks at one
// level only.
#include <gtest/gtest.h>

#include "pkicore/editentries.h"

TEST(EditEntries, EntriesKeepTheirFieldsAndAddressesAsTheListGrows) {
    TCXEditsList list;
    TCXEditsEntry& first = list.add("port", "Порт", TCXEditType::xetNumber, "443", true);
    for (int index = 0; index < 100; ++index) {
        list.add("n" + std::to_string(index), "c", TCXEditType::xetText);
    }
    // The reference taken before 100 more entries were added must still name entry 0, so the list
    // may not relocate its entries when it grows.
    EXPECT_EQ(&list.at(0), &first);
    EXPECT_EQ(first.caption, "Порт");
    EXPECT_EQ(first.type, TCXEditType::xetNumber);
    EXPECT_EQ(first.value, "443");
    EXPECT_TRUE(first.mustBeFilled);
    // Entry 1 was added without the last two arguments, so this checks that an entry is optional
    // by default.
    EXPECT_FALSE(list.at(1).mustBeFilled);
    EXPECT_EQ(list.count(), 101u);
}

TEST(EditEntries, FindLooksAtOneLevelAndMovedListsKeepTheirEntries) {
    TCXEditsList list;
    TCXEditsEntry& group = list.add("server", "Сервер", TCXEditType::xetText);
    TCXEditsEntry& host = group.subEntries.add("host", "Адрес", TCXEditType::xetText, "localhost");
    EXPECT_EQ(list.find("server"), &group);
    // "host" sits below "server", so a search from the top must miss it; callers descend through
    // subEntries themselves.
    EXPECT_EQ(list.find("host"), nullptr);
    EXPECT_EQ(group.subEntries.find("host"), &host);

    TCXEditsList moved = std::move(list);
    // Moving must hand over the entries themselves, not copies: the address taken before the move
    // is still the one found afterwards, and the nested entry comes along.
    EXPECT_EQ(moved.find("server"), &group);
    EXPECT_EQ(moved.at(0).subEntries.at(0).value, "localhost");
}
