#pragma once

#include "data/money.h"

#include <QString>

// Which figures a settlement of a range shows, and how the page and the reports say so.
struct ClosedMark {
    enum Kind {
        Open,            // no day of the range is closed
        Recorded,        // exactly a closed period: what was recorded, which the rows still give
        RecordedChanged, // exactly a closed period: what was recorded, the rows now give other money
        Closed,          // inside closed periods, not one of them: the rows as they are now
        PartlyClosed,    // some days closed: the rows as they are now
    };
    Kind kind = Open;
    Money current; // RecordedChanged: the total the rows give now

    bool recorded() const { return kind == Recorded || kind == RecordedChanged; }
    // After the total of the summary: "  已结账", "  部分已结账（现在的数据）" …
    QString labelText() const;
    // On the payroll sheet and the pay slips.
    QString sheetText() const;
    // On the personal statement, whose rows are always the rows as they are now.
    QString statementText() const;
    // On the pay total under the detail.
    QString detailNote() const;
};
