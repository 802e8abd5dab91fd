#pragma once

#include "worklines/priceimport.h"
#include "worklines/worklines.h"

#include <QByteArray>
#include <QDate>
#include <QDialog>

class Database;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// One item of the price table: a new one, a change of one, or a new price of
// one from a day on.
class PriceItemDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { New, Edit, NewPrice };
    // today: the day a new price defaults to the day after.
    PriceItemDialog(Mode mode, const WorkLines::PriceItem &item, const QList<WorkLines::PriceItem> &others,
                    const QDate &today, QWidget *parent = nullptr);
    WorkLines::PriceItem item() const { return m_item; }

private:
    void okClick();

    Mode m_mode;
    WorkLines::PriceItem m_item;
    QList<WorkLines::PriceItem> m_others;
    QLineEdit *m_code = nullptr;
    QComboBox *m_product = nullptr;
    QLineEdit *m_process = nullptr;
    QComboBox *m_unit = nullptr;
    QLineEdit *m_price = nullptr;
    QDateEdit *m_from = nullptr;
    QCheckBox *m_provisional = nullptr;
};

// The preview of a price table read from a file: each row and its problem;
// nothing is written until 导入.
class PriceImportDialog : public QDialog {
    Q_OBJECT
public:
    PriceImportDialog(Database &db, PriceImport plan, const QString &fileName, QWidget *parent = nullptr);
    bool written() const { return m_written; }
    QTableWidget *table() const { return m_table; }

private:
    void importClick();

    Database &m_db;
    PriceImport m_plan;
    QTableWidget *m_table = nullptr;
    bool m_written = false;
};

// 定价: the final price of a provisional item over a range of days. 预览 shows
// each worker's old and new amount; 确定定价 writes the lines and day rows.
class FinalPriceDialog : public QDialog {
    Q_OBJECT
public:
    FinalPriceDialog(Database &db, const WorkLines::PriceItem &item, const QDate &today, QWidget *parent = nullptr);
    QTableWidget *table() const { return m_table; }
    bool written() const { return m_written; }

public slots:
    void btnPreviewClick();
    void btnApplyClick();

private:
    // The range and price typed, or nothing after saying what is wrong.
    bool readInput(QDate &from, QDate &to, Money &price);

    Database &m_db;
    WorkLines::PriceItem m_item;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_price = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_apply = nullptr;
    QString m_previewed; // the input the shown preview is of
    bool m_written = false;
};

// 工价表: the price table kept by the clerk. Every change is written at once,
// each in a transaction of its own.
class PriceTableDialog : public QDialog {
    Q_OBJECT
public:
    PriceTableDialog(Database &db, QWidget *parent = nullptr);
    QTableWidget *table() const { return m_table; }
    const QList<WorkLines::PriceItem> &items() const { return m_items; }
    // The day prices are shown for (today; tests set another).
    void setToday(const QDate &d);

public slots:
    void btnAddClick();
    void btnEditClick();
    void btnNewPriceClick();
    void btnRetireClick();
    void btnImportClick();
    void btnFinalPriceClick();

    // A final price changed stored lines while the dialog was open.
    bool linesChanged() const { return m_linesChanged; }

private:
    void reload();
    void fill();
    int currentItem() const; // index into m_items, -1 for none
    void saveItems(const QList<WorkLines::PriceItem> &items);

    Database &m_db;
    QDate m_today;
    QList<WorkLines::PriceItem> m_items;
    QByteArray m_stamp;
    QTableWidget *m_table = nullptr;
    QLineEdit *m_search = nullptr;
    QCheckBox *m_showRetired = nullptr;
    QPushButton *m_btnRetire = nullptr;
    QPushButton *m_btnFinal = nullptr;
    QLabel *m_count = nullptr;
    bool m_linesChanged = false;
};
