#pragma once

#include "worklines/worklines.h"

#include <QWidget>

class DaySheet;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// A worker's work lines of the shown day, opened from his row of the day grid
// (F3) below it. Typed by keyboard: the item by its code or part of its name
// (pinyin too), Enter to the quantity, the price (the table's of the day,
// may be typed over), the note, and Enter adds the line. Each change goes into
// the day sheet at once (his day wage follows); nothing is written until 保存.
class WorkLinePanel : public QWidget {
    Q_OBJECT
public:
    WorkLinePanel(DaySheet &sheet, QWidget *parent = nullptr);

    // The price table the items are chosen from (read by the day page).
    void setItems(const QList<WorkLines::PriceItem> &items);
    // Shows the lines of employee `index` of the sheet; readOnly on a closed day.
    void openFor(int index, bool readOnly);
    int employee() const { return m_index; }
    QTableWidget *table() const { return m_table; }
    QLineEdit *itemEdit() const { return m_edtItem; }
    // Shows the lines again (a team work added from the grid).
    void refresh() {
        if (m_index >= 0)
            fill();
    }

signals:
    // The employee's lines changed in the sheet; -1: several employees' (a team work).
    void linesChanged(int index);
    // The clerk is done (Esc, or Enter on an empty item): back to the grid.
    void done();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    void showMatches();
    bool pickItem();
    void qtyEntered();
    void priceEntered();
    void addLine();
    void editLine(int row);
    void removeLine(int row);
    void clearEntry();
    void showDifference();
    void setLines(const QList<WorkLines::Line> &lines);
    const WorkLines::PriceItem *itemById(int id) const;

    DaySheet &m_sheet;
    QList<WorkLines::PriceItem> m_items;
    int m_index = -1;
    bool m_readOnly = false;
    int m_pickedItem = 0; // the id of the entry's item
    int m_editing = -1;   // the line being changed, -1 for a new one

    QLabel *m_title = nullptr;
    QLabel *m_total = nullptr;
    QTableWidget *m_table = nullptr;
    QLineEdit *m_edtItem = nullptr;
    QLabel *m_lblItem = nullptr;
    QListWidget *m_matches = nullptr;
    QLineEdit *m_edtQty = nullptr;
    QLineEdit *m_edtPrice = nullptr;
    QLabel *m_lblDiff = nullptr;
    QLineEdit *m_edtNote = nullptr;
    QPushButton *m_btnAdd = nullptr;
};
