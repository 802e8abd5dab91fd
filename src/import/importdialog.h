#pragma once

#include "import/importplan.h"

#include <QDialog>

class Database;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The preview of an import: every row of the file with what will happen to it,
// the rows with a fault first named above them. Nothing is written before 导入.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(Database &db, ImportPlan plan, const QString &fileName, QWidget *parent = nullptr);

    // Asks for the file, checks it and shows the preview. Returns the number of
    // rows written (0 when cancelled or refused).
    static int run(Database &db, ImportPlan::Kind kind, QWidget *parent);

    int written() const { return m_written; }
    QTableWidget *table() const { return m_table; }

private:
    void fill();
    void importClick();
    bool replaceEntered() const;

    Database &m_db;
    ImportPlan m_plan;
    QString m_fileName;
    QLabel *m_summary = nullptr;
    QTableWidget *m_table = nullptr;
    QRadioButton *m_skip = nullptr;
    QRadioButton *m_replace = nullptr;
    QPushButton *m_import = nullptr;
    int m_written = 0;
};
