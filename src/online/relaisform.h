#pragma once
// TRelaisForm, "Liste des relais radioamateurs": the repeaters of "Relais.dta"
// shown band by band as markers on the page "carte.html", the list of the
// band, centring on a repeater, and the correction panel that takes a dragged
// marker's new position from the page's form "localisation".
#include "online/relaisfile.h"

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace trafi {

class TWebPageView;

struct RelaisBand {
    int code;
    const char *button;   // object name
    QString caption;
    QString hint;
    QString info;         // information bar while the band is shown
};
const QList<RelaisBand> &RelaisBands();

// Pop-up text of a repeater's marker; every record text is escaped for HTML.
QString RepeaterPopupHtml(const TRelais &r);
// Information bar of a selected repeater.
QString RepeaterInfoText(const TRelais &r);
// A field as the file can hold it: no "|" (the separator) and no line break.
QString RelaisFieldText(const QString &text);

class TRelaisForm : public QWidget {
    Q_OBJECT
public:
    // listDir: the folder of "Relais.dta", pagePath: the page (defaults: the
    // program folder and its "carte.html").
    explicit TRelaisForm(QWidget *parent = nullptr, const QString &listDir = QString(),
                         const QString &pagePath = QString());
    ~TRelaisForm() override;

    // False when "Relais.dta" was missing: the warning has been shown and the
    // window is not to be shown.
    bool listLoaded() const { return m_loaded; }
    const QList<TRelais> &repeaters() const { return m_all; }
    QList<TRelais> bandRepeaters() const;
    bool modified() const { return m_modified; }
    TWebPageView *browser() const { return m_wb; }
    QString infoText() const;

public slots:
    void BANDEBtnClick(int code);
    void RELAISBoxClick();
    void ModifBtnClick();
    void AcceptBtnClick();
    void CancelBtnClick();
    void InfoBtnClick();
    // A new repeater: the panel opens empty, on the band shown.
    void AddBtnClick();

signals:
    // The correction panel has been filled (ModifBtnClick reads the page first).
    void correctionPanelReady();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    bool ChargeLaListeDesRelais();
    void fillPanel(const TRelais &r, const QString &lat, const QString &lon);
    bool SaveRepeaterList();

    QString m_dir;
    QString m_page;
    bool m_loaded = false;
    bool m_modified = false;
    bool m_closed = false;
    QList<TRelais> m_all;
    QList<int> m_band;  // indexes into m_all
    int m_shownBand = 0;

    QLabel *m_info;
    TWebPageView *m_wb;
    QList<QPushButton *> m_bandBtns;
    QPushButton *m_modifBtn, *m_addBtn;
    QLineEdit *m_ind;       // callsign of a new repeater
    QComboBox *m_bandBox;   // its band
    int m_editIndex = -1;   // record in m_all being corrected; -1: a new one
    QListWidget *m_list;
    QPushButton *m_infoBtn, *m_closeBtn;
    QFrame *m_panel;
    QLabel *m_qrz;
    QLineEdit *m_cty, *m_lie, *m_alt, *m_dpt, *m_lat, *m_lng, *m_loc, *m_cnl, *m_fre, *m_frs, *m_rsp, *m_nfo;
    QPushButton *m_acceptBtn, *m_cancelBtn;
};

} // namespace trafi
