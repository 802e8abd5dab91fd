#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A spreadsheet's first sheet as rows of cell texts, read from a .xlsx or a
// .csv file. Cells keep the text they were written with: a number cell of a
// .xlsx its stored value ("12.5", a date its day number "46329"), a .csv cell
// its characters without the quotes.
namespace TableFile {

struct Table {
    QList<QStringList> rows;
    QString error; // why the file could not be read; empty when it was
};

// By the file's contents: a zip archive is read as .xlsx, anything else as text.
Table read(const QString &path);
Table readXlsx(const QString &path);
Table readCsv(const QByteArray &bytes);

// The text of a .csv file: UTF-8 with or without its mark, UTF-16 with its mark,
// and otherwise GB18030 (what Chinese spreadsheets save as "CSV") when the bytes
// are no valid UTF-8.
QString decodeText(const QByteArray &bytes);
// Rows of comma-, semicolon- or tab-separated cells (whichever the first line
// uses most), quoted cells as spreadsheets write them; trailing empty rows dropped.
QList<QStringList> splitCsv(const QString &text);

} // namespace TableFile
