// TLyXObjList: index, replacement, look-ups, the file cache and the display texts; TLyXSelection.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <baselib/logging.h>
#include <baselib/translation.h>
#include <pkicore/lyxcodes.h>
#include <pkicore/objtexts.h>

#include "securelink/castream.h"
#include "securelink/objlist.h"

namespace {

// Builds small records and runs them through the object list: adding, replacing, deleting,
// filtering, saving to a file and turning into display text. The list takes ownership of each
// record added, so the tests go on with raw pointers or look-ups by identifier and serial. Several
// checks compare the list with its index, because both have to change together. The last test
// covers the selection, with its limit on identifiers, its copies and its children.
std::unique_ptr<TLyXDBDescriptor> record(int objectClass, const char* id, const char* serial = "",
                                         const char* issuer = "") {
    auto d = std::make_unique<TLyXDBDescriptor>();
    d->objectClass = static_cast<std::uint32_t>(objectClass);
    d->setText(lyxFldId, id);
    d->setText(lyxFldCaption, std::string("cap-") + id);
    if (*serial != '\0') {
        d->setText(lyxFldSerial, serial);
    }
    if (*issuer != '\0') {
        d->setText(lyxFldIssuerId, issuer);
    }
    return d;
}

std::vector<std::string> idsInOrder(const TLyXObjList& list) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < list.count(); ++i) {
        ids.push_back(list.at(i)->text(lyxFldId));
    }
    return ids;
}

// The log callback is a plain function with no object to write into, so its lines land here; a
// test clears the vector before it captures.
std::vector<std::string> logged;
void captureLog(TResult, const char* text) {
    logged.emplace_back(text);
}

TEST(ObjList, KeepsIdentifierOrderAndReplacesADuplicate) {
    TLyXObjList list(2);
    list.addItem(record(2, "b", "02"));
    list.addItem(record(2, "a", "01"));
    list.addItem(record(2, "B", "03"));  // bytes compared: "B" sorts before "a"
    EXPECT_EQ((std::vector<std::string>{"B", "a", "b"}), idsInOrder(list));

    auto replacement = record(2, "a", "09");
    replacement->setNumber(lyxFldStatus, kLyXStatusDeleted);
    // Taken before the move, which leaves the unique_ptr empty. The look-ups below can then show
    // that the list holds this very object and not a copy.
    TLyXDBDescriptor* fresh = replacement.get();
    list.addItem(std::move(replacement));
    EXPECT_EQ(3u, list.count());
    EXPECT_EQ(fresh, list.byID("a"));
    // The serial look-up has to follow the replacement: "01" went with the old record, and "09"
    // finds the new one.
    EXPECT_EQ(nullptr, list.bySerial("01"));
    EXPECT_EQ(fresh, list.bySerial("09"));

    // Replacing a record marked deleted logs it first.
    logged.clear();
    // The log function is swapped for this one call and put back at once, so that later log lines
    // do not end up in the vector.
    const TLogOutFunc previous = csSetZQ_HLogOutFunc(captureLog);
    list.addItem(record(2, "a", "10"));
    csSetZQ_HLogOutFunc(previous);
    ASSERT_EQ(1u, logged.size());
    // The line describes the record on its way out, hence serial 09 and not the 10 that replaces
    // it.
    EXPECT_EQ("TLyXObjList::addItem, record cap-a id=a, serial=09, reason=0 already deleted!",
              logged[0]);
    EXPECT_EQ(3u, list.itemsIndex().count());
}

TEST(ObjList, DeletesByIssuerAndFreesOnlyItsOwnRecords) {
    TLyXObjList list(2);
    list.addItem(record(2, "c1", "", "ca"));
    list.addItem(record(2, "c2", "", "CA"));
    list.addItem(record(2, "c3", "", "other"));
    // The issuer is matched by its identifier without regard to case: "Ca" removes the records
    // issued by "ca" and "CA". The ordering of identifiers, in contrast, does tell case apart.
    const auto issuer = record(2, "Ca");
    list.removeIssuedBy(issuer.get());
    EXPECT_EQ((std::vector<std::string>{"c3"}), idsInOrder(list));
    EXPECT_EQ(nullptr, list.byID("c1"));
    EXPECT_EQ(1u, list.itemsIndex().count());

    TLyXDBDescriptor stranger;
    // This record lives on the stack and was never added, so the list must refuse it with -1 and
    // not free it.
    EXPECT_EQ(-1, list.freeRecord(&stranger));
    list.delItem(list.byID("c3"));
    EXPECT_EQ(0u, list.count());
    EXPECT_EQ(0u, list.itemsIndex().count());
}

TEST(ObjList, ClassAndFlagsGoIntoTheCondition) {
    TLyXObjList list(2);
    list.setClass(9, 0x44);
    TLyXDBFilter wanted;
    wanted.setText(lyxFldText2, "Иванов");
    wanted.objectClass = 3;
    list.setCondition(&wanted);
    // The class stays 9 although the filter passed in says 3, and the flags stay 0x44:
    // setCondition brings in the text but does not override what setClass chose.
    EXPECT_EQ(9u, list.condition().objectClass);
    EXPECT_EQ(0x44, list.condition().flags);
    EXPECT_EQ("Иванов", list.condition().text(lyxFldText2));

    TCCAStream stream;
    ASSERT_EQ(kResultOk, list.writeFilter(stream));
    list.filter().addID("x1");
    ASSERT_EQ(kResultOk, list.writeIDs(stream));
    // Writing leaves the position at the end, so the stream is rewound first. The reads then
    // follow the order of the writes, filter before identifiers.
    stream.seek(0);
    TLyXObjList other(2);
    ASSERT_EQ(kResultOk, other.readFilter(stream));
    ASSERT_EQ(kResultOk, other.readIDs(stream));
    EXPECT_EQ(9u, other.condition().objectClass);
    EXPECT_EQ("Иванов", other.condition().text(lyxFldText2));
    EXPECT_EQ("x1", other.filter().id(0));
}

TEST(ObjList, FileCacheRoundTripsAndRefusesDamage) {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/objlist-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/certs.lst";
    TLyXObjList list(2);
    list.addItem(record(2, "k2", "22"));
    list.addItem(record(2, "k1", "11"));
    ASSERT_EQ(kResultOk, list.saveToFile(path.c_str()));

    TLyXObjList loaded(2);
    ASSERT_EQ(kResultOk, loaded.loadFromFile(path.c_str()));
    // The records were added as k2, k1 and come back in identifier order.
    EXPECT_EQ((std::vector<std::string>{"k1", "k2"}), idsInOrder(loaded));
    EXPECT_EQ("22", loaded.byID("k2")->text(lyxFldSerial));

    FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(nullptr, file);
    // One byte is overwritten in place, so the file keeps its length and only its content differs.
    // The close flushes the change before the load, which must report the bad checksum and leave
    // the list empty.
    std::fseek(file, 20, SEEK_SET);
    std::fputc(0x7F, file);
    std::fclose(file);
    TLyXObjList damaged(2);
    EXPECT_EQ(kLyXBadChecksum, damaged.loadFromFile(path.c_str()));
    EXPECT_EQ(0u, damaged.count());
    std::remove(path.c_str());
    // rmdir only removes an empty directory, so the file has to go first.
    rmdir(folder);
}

TEST(ObjListTexts, LinesFollowTheClassOfTheRecord) {
    TLyXDBDescriptor r;
    r.setText(lyxFldCaption, "Caption");
    r.setText(lyxFldText2, "subject");
    r.setText(lyxFldText3, "issuer");
    r.setText(lyxFldText5, "t5");
    r.setText(lyxFldText10, "t10");
    r.setText(lyxFldSerial, "5A");
    r.setText(lyxFldId, "ID1");
    r.setText(lyxFldIssuerId, "ISS");
    r.setNumber(lyxFldStatus, 0x1001 | kLyXStatusBlocked);
    r.setNumber(lyxFldRevReason, 1);

    struct Case {
        std::uint32_t objectClass;
        std::size_t lines;
        std::size_t line;  // a line to check, with its text
        std::string text;
    };
    // The same fully filled record serves every case and only its class changes, so differences in
    // line count and position come from the class alone: 14 lines for class 2, 12 for 3 and 8, 9
    // for 9.
    const Case cases[] = {
        {2, 14, 11, "ID1"},
        {3, 12, 3, getXStatusText(0x1001 | kLyXStatusBlocked) + vdnTranslateString(", блокирован")},
        {8, 12, 10, "ISS"},
        {9, 9, 3, getRevokedReason(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectClass);
        r.objectClass = c.objectClass;
        TCString caption, text;
        EXPECT_EQ(r.status, TLyXObjList::getListItem(&r, caption, text));
        EXPECT_EQ("Caption", caption);
        TCStringList lines;
        lines.assignLines(text + "\n");
        ASSERT_EQ(c.lines, lines.count()) << text;
        EXPECT_EQ(c.text, lines.at(c.line));
    }

    // Class 5 has no display text: the call returns -1 and leaves both outputs alone, which the
    // preset "kept" makes visible.
    r.objectClass = 5;
    TCString caption = "kept", text = "kept";
    EXPECT_EQ(-1, TLyXObjList::getListItem(&r, caption, text));
    EXPECT_EQ("kept", caption);
    EXPECT_EQ("kept", text);
}

TEST(Selection, LimitCopyAndChildren) {
    TLyXSelection selection("root");
    selection.setMaxIds(2);
    selection.condition().setText(lyxFldId, "c");
    EXPECT_EQ(0u, selection.addID("b"));
    EXPECT_EQ(0u, selection.addID("a"));
    // The first two results are positions: "b" goes to 0, then "a" sorts ahead of it, also at 0.
    // With the limit of 2 reached, "c" is not stored, and the result 2 lies past the last valid
    // position, 1.
    EXPECT_EQ(2u, selection.addID("c"));
    EXPECT_EQ(2u, selection.ids_count());
    EXPECT_EQ("", selection.id(5));

    const TLyXSelection copy(selection);
    EXPECT_EQ("root", copy.name());
    EXPECT_EQ("c", copy.condition().text(lyxFldId));
    EXPECT_EQ(2u, copy.maxIds());
    // A copy takes the name, condition and limit, but starts without the identifiers.
    EXPECT_EQ(0u, copy.ids_count());

    TLyXSelection* child = selection.newObject("child");
    EXPECT_EQ(&selection, child->parent());
    // reset drops identifiers and children but keeps the name, so child must not be used after it.
    // clear goes further and empties the name and the condition too.
    selection.reset();
    EXPECT_EQ(0u, selection.ids_count());
    EXPECT_EQ(0u, selection.childCount());
    EXPECT_EQ("root", selection.name());
    selection.clear();
    EXPECT_EQ("", selection.name());
    EXPECT_EQ("", selection.condition().text(lyxFldId));
}

}  // namespace
