#pragma once

#include "report/render.h"

namespace Report {

// A web page: one table per report page, fixed column widths, no background
// colours, every row written (empty ones too), page breaks between the pages.
QString htmlText(const Document &doc);
void writeHtml(const Document &doc, const QString &path, const Progress &progress = {});

// A spreadsheet (.xlsx): the same table on one sheet; number cells hold numbers,
// shaded and filled cells keep their colour, each report page starts after a
// page break with its page header and ends with its footer.
void writeXlsx(const Document &doc, const QString &path, const Progress &progress = {});

} // namespace Report
