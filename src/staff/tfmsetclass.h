#pragma once

#include "widgets/appcontext.h"

#include <QDialog>
#include <QList>
#include <memory>

namespace Ui {
class TFmSetClass;
}
class JobTypeListModel;
class QAction;
class QLineEdit;
class QMenu;
class QTableView;

// The job-type dialog. Changes stay in the list until OK checks them and writes
// them all at once; Cancel drops them. The main window is disabled while it is open.
class TFmSetClass : public QDialog {
    Q_OBJECT
public:
    TFmSetClass(AppContext &ctx, QWidget *owner);
    ~TFmSetClass() override;

    // Loads the list afresh, disables the main window and shows the dialog; a
    // failed load leaves everything as it was.
    void showDialog();

    QTableView *list() const;
    JobTypeListModel *model() const { return m_model; }
    QLineEdit *editor() const;
    QStringList names() const;
    QList<int> deletedIds() const { return m_deleted; }
    int clickedRow() const { return m_clicked; }

signals:
    // After a successful save, before the dialog closes.
    void saved();

public slots:
    void btnAddClick();
    void btnDelClick();
    void actEdItemExecute();
    void btnOKClick();
    void btnCancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    // The selected row, or -1.
    int selectedRow() const;
    void openEditor(int row);
    void hideEditor();
    // A key or input method event on the list; true when it opened the editor.
    bool renameByKey(QEvent *event);
    void pm1Popup(QPoint pos);

    AppContext &m_ctx;
    std::unique_ptr<Ui::TFmSetClass> m_ui;
    JobTypeListModel *m_model = nullptr;
    QMenu *m_pm1 = nullptr;
    QAction *m_N1 = nullptr;
    QList<int> m_deleted; // ids of stored rows removed in this opening
    QByteArray m_stamp;   // worker_class as this opening read it
    int m_clicked = -1;   // the row under the last press; the editor works on it
};
