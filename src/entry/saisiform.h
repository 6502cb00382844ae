// TSaisiForm, the full QSO entry dialog: three pages (the entry itself, the
// contacts table of a country, the HF band plan), the worked-before panel
// with its tabs and announcements, distance and bearing to the country, the
// status bar, and the maps that follow the traffic.
#pragma once

#include "entry/entryform.h"

#include <QColor>
#include <QPointer>

class QLabel;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QTableWidget;

namespace trafi {

struct TPAYSDXCC;

class TSaisiForm : public TEntryForm {
    Q_OBJECT
public:
    explicit TSaisiForm(IShell *shell, QWidget *parent = nullptr);
    ~TSaisiForm() override;

    // Colours of the contacts table's "OUI" cells.
    static QColor confirmedColour();
    static QColor unconfirmedColour();

    QString statusText() const { return m_status; }
    int statusIcon() const { return m_statusIcon; }
    QString lastCallsign() const { return m_lastCall; }
    QString lastCountry() const { return m_lastCountry; }

    void SaveQsoBtnClick() override;
    void takeOverDefaults() override;
    void TabSetChange(int index);
    void VisuBtnClick();  // "&Carte"
    void BilanBtnClick(); // "&Bilan"
    void BitBtnClick(int tag);
    void LOCEditChange(const QString &text);

protected:
    void showValidity(const SaveButtonState &state) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void callsignEmptied() override;
    void clearWorkedBefore() override { clearWorked(); }
    void showWorkedBefore(const QString &text) override;
    void callsignMatched(const QString &text) override;
    void buildPageOne(QWidget *page);
    void buildPageTwo(QWidget *page);
    void buildPageThree(QWidget *page);
    void setStatus(const QString &text, int icon);
    void setWorkedTabs(const QStringList &labels);
    void clearWorked();
    void setDistanceTexts(const QString &distance, const QString &bearing) override;
    // Tabs of earlier QSOs on this band and mode in the duplicate colour.
    void markDuplicateTabs();
    void resetContactsTable();

    QTabWidget *Pages = nullptr;
    QWidget *PageOne = nullptr;
    QWidget *PageTwo = nullptr;
    QWidget *PageThree = nullptr;
    QCheckBox *MarkCheckBox = nullptr;
    QCheckBox *LocCheckBox = nullptr;
    QCheckBox *SndCheckBox = nullptr;
    QPushButton *VisuBtn = nullptr;
    QPushButton *BilanBtn = nullptr;
    QGroupBox *CTT_BOX = nullptr;
    QTabBar *TabSet = nullptr;
    // The list shown before, kept hidden: a callsign typed again (after a
    // correction) shows it back instead of building its tabs anew.
    QTabBar *m_spareTabs = nullptr;
    QStringList m_shownLabels, m_spareLabels;
    void swapTabBars();
    QLabel *STN_LBL = nullptr;
    QLabel *CALL_LBL = nullptr;
    QLabel *HOUR_LBL = nullptr;
    QLabel *BAND_LBL = nullptr;
    QLabel *MODE_LBL = nullptr;
    QLabel *INFO_LBL = nullptr;
    QLabel *BEA_LBL = nullptr;
    QLabel *DIST_LBL = nullptr;
    QLabel *Header = nullptr;
    QTableWidget *BDGrid = nullptr;
    QPlainTextEdit *BPMemo = nullptr;
    QStatusBar *InfoBar = nullptr;
    QLabel *m_statusIconLabel = nullptr;
    QLabel *m_statusLabel = nullptr;

    QString m_status;
    int m_statusIcon = 0;
    QString m_lastCall, m_lastCountry;
    QPointer<QWidget> m_euroMap; // the European map this dialog opened
};

} // namespace trafi
