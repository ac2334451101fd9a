// TCRClientNotifcationPars: interest, the queue, exclusions, the lock; TCThObjBusy.
#include <gtest/gtest.h>

#include <thread>

#include "securelink/notifications.h"

namespace {

// Drives one client's change queue: change builds a record, notify offers it with a kind number,
// and peek or excludeNotifications shows what was kept. Condition and queue live in the pars
// object, so the calls inside a test build on each other and their order matters. One test shares
// the queue between two threads, and the last checks a state bit that a scope object holds.
TLyXDBDescriptor change(int objectClass, const char* id, std::int32_t flags) {
    TLyXDBDescriptor d;
    d.objectClass = static_cast<std::uint32_t>(objectClass);
    d.setText(lyxFldId, id);
    d.setNumber(lyxFldFlags, flags);
    return d;
}

TEST(ClientNotifications, OnlyChangesOfInterestAreQueued) {
    TCRClientNotifcationPars pars;
    pars.condition().objectClass = 2;
    const TLyXDBDescriptor certificate = change(2, "a", 1);
    const TLyXDBDescriptor request = change(3, "b", 1);
    const TLyXDBDescriptor unflagged = change(3, "c", 0);
    EXPECT_TRUE(pars.notify(certificate, 1));
    EXPECT_FALSE(pars.notify(request, 1));  // flags set, condition not matched
    EXPECT_TRUE(pars.notify(request, 2));   // kind 2 is always queued, with its record
    EXPECT_TRUE(pars.notify(unflagged, 3));

    // The three accepted changes come back in the order they were queued; each peek moves on, so
    // the fourth returns null.
    auto first = pars.peek();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("a", first->id());
    auto second = pars.peek();
    ASSERT_NE(nullptr, second);
    // The addresses are compared: the queued change refers to the caller's own record, which must
    // therefore outlive it.
    EXPECT_EQ(&request, second->record());
    ASSERT_NE(nullptr, pars.peek());
    EXPECT_EQ(nullptr, pars.peek());
}

TEST(ClientNotifications, ExclusionsFollowTheInfosKind) {
    TCRClientNotifcationPars pars;
    const TLyXDBDescriptor records[] = {change(2, "x", 0), change(3, "y", 0), change(9, "z", 0),
                                        change(9, "w", 0)};
    pars.notify(records[0], 3);  // the info's class
    pars.notify(records[1], 1);  // kind 1
    pars.notify(records[2], 4);  // the info's identifier
    pars.notify(records[3], 3);  // kept

    TLyXObjectNtfInfo info(change(2, "z", 0), 1);
    pars.excludeNotifications(info);  // kind 1: nothing happens
    EXPECT_EQ(4u, pars.changes().count());

    // The same info with kind 4 now drops three of the four: "x" by class 2, "y" by its kind 1 and
    // "z" by identifier. "w" has class 9 and kind 3 and matches none of these.
    info.setKind(4);
    pars.excludeNotifications(info);
    ASSERT_EQ(1u, pars.changes().count());
    EXPECT_EQ("w", pars.at(0)->id());

    pars.condition().setText(lyxFldId, "q");
    pars.clear();
    EXPECT_EQ(0u, pars.changes().count());
    EXPECT_EQ("", pars.condition().text(lyxFldId));
}

TEST(ClientNotifications, ProducerAndConsumerThreadsShareTheQueue) {
    TCRClientNotifcationPars pars;
    const TLyXDBDescriptor record = change(2, "a", 0);
    constexpr int kChanges = 2000;
    std::thread producer([&] {
        for (int i = 0; i < kChanges; ++i) {
            pars.notify(record, 1);
        }
    });
    int taken = 0;
    while (taken < kChanges) {
        // Null only means that the queue is empty for the moment, so the consumer yields and tries
        // again. A lost change would keep this loop from ending, and a duplicated one would still
        // be there for the peek after the join.
        if (pars.peek()) {
            ++taken;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_EQ(nullptr, pars.peek());
}

TEST(ThObjBusy, MarksTheObjectForItsLifetime) {
    TCThreadObject client;
    // A second bit is set beforehand to show that the busy mark is cleared alone, not the whole
    // state.
    client.setState(0x1);
    {
        const TCThObjBusy busy(&client);
        EXPECT_TRUE(client.hasState(kClientListBusy));
    }
    EXPECT_FALSE(client.hasState(kClientListBusy));
    EXPECT_TRUE(client.hasState(0x1));
}

}  // namespace
