#pragma once

#include <QList>
#include <QString>

class DaySheet;

// A likely slip on the day sheet: a note on one cell, never a refusal. Found
// against the employee's earlier days (DaySheet::history()).
struct DayWarning {
    enum Kind {
        LargeQuantity, // above three times the median of his recent working days
        PriceChanged,  // another unit price than his last one for the billing method
        Missing,       // worked on the previous working day, nothing entered today
        ZeroWage,      // a piece-rate row that pays nothing
    };
    enum Cell { NameCell, PriceCell, QuantityCell, WageCell };
    int index = 0; // sheet index
    Kind kind = LargeQuantity;
    Cell cell = NameCell;
    QString reason;
};

// The warnings of the sheet's rows, in sheet order. The earlier days are read
// once per load; after that this walks the rows only.
QList<DayWarning> dayWarnings(DaySheet &sheet);
