#pragma once

#include "widgets/appcontext.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TFmWorker;
}
class QLineEdit;
class QTableWidget;
class QPushButton;
class StaffStore;

// The employee dialog: adds one employee or renames / moves one. Modeless and
// above the main window; the main window hides it when it becomes active again.
class TFmWorker : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    TFmWorker(AppContext &ctx, QWidget *owner);
    ~TFmWorker() override;

    void openForAdd();
    // Opens on one employee; the dialog stands 50 pixels right of and 105 pixels
    // above the pointer (screen coordinates).
    void openForEdit(int id, const QString &name, const QString &className, QPoint pointer);

    Mode mode() const { return m_mode; }
    int workerId() const { return m_id; }
    QLineEdit *nameEdit() const;
    QTableWidget *jobTypeList() const;

signals:
    // After the register was written; added is true for a new employee.
    void workerSaved(int id, bool added);

public slots:
    void btnOkClick();
    void btnCancelClick();

private:
    // LoadWorkerInfoExecute: the job types and "不分类", nothing selected.
    void loadWorkerInfo();
    void showAndFocus();
    // False when the name is another employee's and the user does not want a second one.
    bool confirmName(StaffStore &store, const QString &name);

    AppContext &m_ctx;
    std::unique_ptr<Ui::TFmWorker> m_ui;
    Mode m_mode = Mode::Add;
    int m_id = 0;
    QString m_shownName;                 // his name as the list showed it when opened for a change
    std::optional<int> m_lastAddedClass; // the job type of the last employee added (0: none)
};
