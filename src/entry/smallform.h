// TSmallForm, the minimal QSO entry dialog: the same fields, checks, clock
// and saving as the full one, and instead of the worked-before panel a plain
// list of the earlier QSOs with the callsign being typed.
#pragma once

#include "entry/entryform.h"

#include <QColor>

class QLabel;
class QListWidget;

namespace trafi {

class TSmallForm : public TEntryForm {
    Q_OBJECT
public:
    explicit TSmallForm(IShell *shell, QWidget *parent = nullptr);
    ~TSmallForm() override;

    // Window and group backgrounds, the list's normal and "worked" colours.
    static QColor windowColour();
    static QColor groupColour();
    static QColor workedColour();
    static QColor duplicateColour(); // a line of the same band and mode

    void SaveQsoBtnClick() override;
    void ContextBtnClick();
    void ExitBtnClick();

private:
    void IndicEditChange(const QString &text) override;
    void clearWorkedBefore() override;
    void showWorkedBefore(const QString &text) override;
    // The typed prefix matched again once the earlier QSOs are listed.
    void callsignMatched(const QString &text) override;
    void setDistanceTexts(const QString &distance, const QString &bearing) override;
    void resetList();
    // The list again, its duplicates following the band and mode chosen.
    void relistWorked();

    QListWidget *QSOListBox = nullptr;
    QPushButton *ExitBtn = nullptr;
    QLabel *BEA_LBL = nullptr;
    QLabel *DIST_LBL = nullptr;
};

} // namespace trafi
