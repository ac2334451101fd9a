// Message-box flags, the button pressed (in table order), the kind they show and the answer:
// the same cases for the rules and for the window that applies them.
#pragma once

#include <QTest>

#include "framework/messagerules.h"

inline void addMessageBoxFlagCases() {
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("result");
    QTest::newRow("question yes/no: yes") << 0x24u << 0 << int(mkConfirmation) << 6;
    QTest::newRow("question yes/no: no") << 0x24u << 1 << int(mkConfirmation) << 7;
    QTest::newRow("warning abort/retry/ignore") << 0x32u << 2 << int(mkWarning) << 5;
    QTest::newRow("information, OK") << 0x40u << 0 << int(mkInformation) << 1;
    QTest::newRow("error cancel/retry: cancel") << 0x15u << 0 << int(mkError) << 2;
}
