#pragma once

#include "report/reportdoc.h"

// The laid-out pages turned into one table for the outputs that are tables
// (HTML, spreadsheet): the columns come from the edges of the framed cells, every
// other box snaps to the nearest of them; each page adds the rows between the
// distinct top and bottom edges of its boxes. Shadings (behind boxes) give the
// cells under them their colour.
namespace Report {

struct GridCell {
    int row = 0, col = 0, rowSpan = 1, colSpan = 1; // row within the page
    const Box *box = nullptr;
};

struct GridPage {
    QList<double> rowHeights; // mm
    QList<GridCell> cells;
    QList<QList<QColor>> shading; // [row][col]; invalid: none
};

struct Grid {
    QList<double> colWidths; // mm
    QList<GridPage> pages;
};

// The grid refers to the document's boxes: keep the document alive while using it.
Grid buildGrid(const Document &doc);

} // namespace Report
