#pragma once

#include "report/reportdoc.h"

#include <QImage>
#include <QStringList>

class QPainter;
class QPagedPaintDevice;

namespace Report {

// Called after each page an output has written: (pages done, pages in all).
using Progress = std::function<void(int done, int total)>;

// Paints one page on the painter's device, whose origin is the paper's corner.
// Boxes containing `highlight` (the preview's find) are marked.
void paintPage(QPainter &painter, const Document &doc, int page, const QString &highlight = QString());
// Paints every page, one after the other, on a printer or PDF writer set up with
// the document's page layout.
void paintDocument(QPainter &painter, QPagedPaintDevice &device, const Document &doc,
                   const QString &highlight = QString(), const Progress &progress = {});

// A page as a picture at the given resolution, white paper.
QImage pageImage(const Document &doc, int page, int dpi);

// The files are written over without asking, each through a staged file: an
// older file stays whole until the new one is complete. A failure throws
// std::runtime_error naming the file and the reason ("磁盘空间不足").
void writePdf(const Document &doc, const QString &path, const Progress &progress = {});
// One JPEG per page: the first page under the chosen name, later pages with
// their number added before the extension ("pay2026.12.jpg", "pay2026.12_2.jpg",
// …). Returns the files written.
QStringList writeJpeg(const Document &doc, const QString &path, int dpi = 96, const Progress &progress = {});
QStringList jpegFileNames(const QString &path, int pages);

// The file name as typed, with the format's first extension added unless it
// already ends with one of them, in any letter case: "pay2026.12" becomes
// "pay2026.12.xlsx", "PAY.XLSX" stays. Dots inside the name are not extensions.
QString withExtension(const QString &path, const QStringList &extensions);
// The extension (with its dot) the name ends with, out of these; empty if none.
QString endingExtension(const QString &path, const QStringList &extensions);

// The error thrown when an output file cannot be written.
[[noreturn]] void throwWriteError(const QString &path);

} // namespace Report
