#pragma once
// "Confirmations LoTW non rapprochées": one row per confirmation of the last
// LoTW download (or report import) that found no certain QSO, with the
// reason and the closest QSO. The operator opens that QSO in the record
// browser, marks it confirmed anyway (its own decision), or exports the list.
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace trafi {

class IShell;

class TLotwUnmatchedForm : public QWidget {
    Q_OBJECT
public:
    explicit TLotwUnmatchedForm(IShell *shell, QWidget *parent = nullptr);
    ~TLotwUnmatchedForm() override;
    // Shows LotwUnmatchedList() again.
    void refresh();

    void OpenQsoClick();
    void ConfirmClick();
    void ExportClick();

private:
    int currentIndex() const;
    void enableButtons();

    IShell *m_shell;
    QLabel *m_count;
    QTableWidget *m_grid;
    QPushButton *m_open, *m_confirm, *m_export, *m_close;
};

// The open window, if any.
TLotwUnmatchedForm *LotwUnmatchedForm();
// The logbook file the list (LotwUnmatchedList) was made for: its QSO
// numbers mean nothing in another one.
QString &LotwUnmatchedLogbook();
// French, shown under the count: the kept list could not be read back.
QString &LotwUnmatchedStatus();

}  // namespace trafi
