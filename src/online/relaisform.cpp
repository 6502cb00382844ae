/*
 * Shows the repeaters read from the list file as map markers, one band at a time, with a side list
 * of that band's callsigns and a panel floating over the map for correcting or adding a record.
 * The constructor builds the widgets and loads every record into m_all. BANDEBtnClick rebuilds
 * m_band, the indexes into m_all that keep list rows and markers in step, and RELAISBoxClick and
 * ModifBtnClick read a row through it. ModifBtnClick asks the page for the last dragged position
 * before filling the panel, and AcceptBtnClick writes the panel back into m_all. Changes reach the
 * file only in closeEvent, which offers to save and tells the shell the window closed.
 */
#include "online/relaisform.h"

#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"
#include "ui/shellstate.h"
#include "ui/webview.h"
#include "ui/taskdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace trafi {

namespace {
const QString kAttention = QStringLiteral("Attention !");
const QString kMissing = QStringLiteral(
    "Ce fichier de données est introuvable...\r\nVérifiez qu'il se trouve bien dans le répertoire "
    "\r\nracine du programme.");
// Shown in the information bar when the file loads but holds no record; it also gives the field
// order of a line.
const QString kEmptyList = QStringLiteral(
    "La liste des relais est vide : cliquez sur « Ajouter » pour saisir un relais, ou ajoutez une "
    "ligne par relais dans « Relais.dta » avec un "
    "éditeur de texte (bande|indicatif|ville|lieu-dit|altitude|département|latitude|longitude|"
    "locator|canal|entrée|sortie|responsable|informations).");
} // namespace

// The band table is shared by the band buttons and the new-repeater combo box. Each code is
// compared with a record's RelaisBDE, and the first entry is the default band for AddBtnClick when
// no band is shown yet. The static local is built once, on the first call.
const QList<RelaisBand> &RelaisBands()
{
    static const QList<RelaisBand> bands{
        {144, "VHFBtn", QStringLiteral("Relais VHF"), QStringLiteral("Carte des Relais 144Mhz"),
         QStringLiteral("Carte des relais 144Mhz (2m)")},
        {430, "UHFBtn", QStringLiteral("Relais UHF"), QStringLiteral("Carte des Relais 430Mhz"),
         QStringLiteral("Carte des relais 430Mhz (70cm)")},
        {1296, "SHFBtn", QStringLiteral("Relais SHF"), QStringLiteral("Carte des Relais 1296Mhz"),
         QStringLiteral("Carte des relais 1296Mhz (23cm)")},
        {29, "HFBtn", QStringLiteral("Relais 10m"), QStringLiteral("Carte des Relais 29Mhz"),
         QStringLiteral("Carte des relais 29Mhz (10m)")},
        {555, "TRSBtn", QStringLiteral("Relais TRS"), QStringLiteral("Carte des Relais transparents"),
         QStringLiteral("Carte des relais transparents (transpondeurs)")},
        {999, "BBSBtn", QStringLiteral("BBS Packet"), QStringLiteral("Carte des BBS Packet-radio"),
         QStringLiteral("Carte des BBS packet-radio")},
    };
    return bands;
}

QString RepeaterPopupHtml(const TRelais &r)
{
    // Every record field goes through toHtmlEscaped, so text from the file shows as text in the
    // popup: "a<b" becomes "a&lt;b".
    auto e = [](const QString &s) { return s.toHtmlEscaped(); };
    QString html = QStringLiteral("<b>") + e(r.RelaisIND) + QStringLiteral(" </b>") + e(r.RelaisCTY)
                   + QStringLiteral("/") + e(r.RelaisLIE) + QStringLiteral(" (<b>") + e(r.RelaisDPT)
                   + QStringLiteral("</b>)</br>") + QStringLiteral("Entrée <b>") + e(r.RelaisFRE)
                   + QStringLiteral("</b> / Sortie <b>") + e(r.RelaisFRS) + QStringLiteral("</b></br>")
                   + QStringLiteral("Lat <b>") + e(r.RelaisLAT) + QStringLiteral(" / </b>Lon <b>")
                   + e(r.RelaisLON) + QStringLiteral("</b></br>") + QStringLiteral("Loc <b>")
                   + e(r.RelaisLOC) + QStringLiteral("</b> / Altitude <b>") + e(r.RelaisALT)
                   + QStringLiteral("m</b></br>") + QStringLiteral("Canal <b>") + e(r.RelaisCNL)
                   + QStringLiteral("</b> / Responsable <b>") + e(r.RelaisRSP) + QStringLiteral("</b>");
    // The information line is added only when it holds more than whitespace.
    if (!r.RelaisNFO.trimmed().isEmpty())
        html += QStringLiteral("</br>") + e(r.RelaisNFO) + QStringLiteral("</b>");
    return html;
}

// Plain one-line summary, for example "RELAIS X (town) - lat / lon (locator)".
QString RepeaterInfoText(const TRelais &r)
{
    return QStringLiteral("RELAIS ") + r.RelaisIND + QStringLiteral(" (") + r.RelaisCTY
           + QStringLiteral(") - ") + r.RelaisLAT + QStringLiteral(" / ") + r.RelaisLON + QStringLiteral(" (")
           + r.RelaisLOC + QStringLiteral(")");
}

// "|" separates the fields of a line in the file and each record is one line, so both are removed:
// " a|b\nc " becomes "a/b c".
QString RelaisFieldText(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u'|', u'/');
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    return t;
}

namespace {
bool validDegrees(const QString &text, double limit)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);  // C locale: a point, as in the file
    return ok && v >= -limit && v <= limit;
}
}  // namespace

// An empty listDir or pagePath falls back to the program folder from State().
TRelaisForm::TRelaisForm(QWidget *parent, const QString &listDir, const QString &pagePath)
    : QWidget(parent), m_dir(listDir.isEmpty() ? State().ProgramDir : listDir),
      m_page(pagePath.isEmpty() ? State().ProgramDir + QStringLiteral("carte.html") : pagePath)
{
    // The trailing slash lets the file name be appended directly: "/data" becomes "/data/". An
    // empty folder stays empty.
    if (!m_dir.isEmpty() && !m_dir.endsWith(QLatin1Char('/')))
        m_dir += QLatin1Char('/');
    setObjectName(QStringLiteral("TRelaisForm"));
    setWindowTitle(QStringLiteral("Liste des relais radioamateurs"));

    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("InfoPanel"));
    m_info->setAutoFillBackground(true);
    m_info->setWordWrap(true);
    m_info->setMargin(4);
    QPalette ip = m_info->palette();
    ip.setColor(QPalette::Window, QColor(0, 51, 153));
    ip.setColor(QPalette::WindowText, Qt::white);
    m_info->setPalette(ip);
    QFont bf = m_info->font();
    bf.setBold(true);
    m_info->setFont(bf);

    // middle holds the map and the right column side by side. The correction panel is also a child
    // of middle but in no layout, so it lies over the map.
    auto *middle = new QWidget(this);
    m_wb = new TWebPageView(middle);
    m_wb->setObjectName(QStringLiteral("WebBrowser"));
    m_wb->setExternalWindow(this);

    auto *right = new QWidget(middle);
    right->setObjectName(QStringLiteral("RightPanel"));
    right->setFixedWidth(130);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(4, 4, 4, 4);
    rl->setSpacing(4);
    for (const RelaisBand &b : RelaisBands()) {
        auto *btn = new QPushButton(b.caption, right);
        btn->setObjectName(QLatin1String(b.button));
        btn->setToolTip(b.hint);
        // The tag property keeps the band code so BANDEBtnClick can enable every button but the
        // shown band's. The lambda captures the code by value, so each button passes its own band.
        btn->setProperty("tag", b.code);
        connect(btn, &QPushButton::clicked, this, [this, code = b.code] { BANDEBtnClick(code); });
        rl->addWidget(btn);
        m_bandBtns.append(btn);
    }
    m_modifBtn = new QPushButton(QStringLiteral("&Modifier"), right);
    m_modifBtn->setObjectName(QStringLiteral("ModifBtn"));
    m_modifBtn->setToolTip(QStringLiteral("Modifier la liste des relais"));
    // Modifier stays disabled until a list row is current.
    m_modifBtn->setEnabled(false);
    rl->addWidget(m_modifBtn);
    m_addBtn = new QPushButton(QStringLiteral("&Ajouter"), right);
    m_addBtn->setObjectName(QStringLiteral("AddBtn"));
    m_addBtn->setToolTip(QStringLiteral("Ajouter un relais à la liste"));
    rl->addWidget(m_addBtn);
    m_list = new QListWidget(right);
    m_list->setObjectName(QStringLiteral("RELAISBox"));
    m_list->setToolTip(QStringLiteral("Liste des relais"));
    rl->addWidget(m_list, 1);
    m_infoBtn = new QPushButton(QStringLiteral("&Informations"), right);
    m_infoBtn->setObjectName(QStringLiteral("InfoBtn"));
    m_closeBtn = new QPushButton(QStringLiteral("&Fermer"), right);
    m_closeBtn->setObjectName(QStringLiteral("CloseBtn"));
    m_closeBtn->setToolTip(QStringLiteral("Fermer la carte des relais"));
    rl->addWidget(m_infoBtn);
    rl->addWidget(m_closeBtn);

    auto *ml = new QHBoxLayout(middle);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(0);
    ml->addWidget(m_wb, 1);
    ml->addWidget(right);

    // The correction panel floats over the map.
    m_panel = new QFrame(middle);
    m_panel->setObjectName(QStringLiteral("ModifPanel"));
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Raised);
    m_panel->setLineWidth(2);
    m_panel->setAutoFillBackground(true);
    // Row 0 holds the title or the callsign and band of a new repeater, rows 1 to 6 hold field
    // pairs, row 7 the information field and row 8 the buttons.
    auto *pl = new QGridLayout(m_panel);
    m_qrz = new QLabel(m_panel);
    m_qrz->setObjectName(QStringLiteral("QRZPanel"));
    m_qrz->setAlignment(Qt::AlignCenter);
    m_qrz->setFrameShape(QFrame::Panel);
    m_qrz->setFrameShadow(QFrame::Sunken);
    m_qrz->setFont(bf);
    // m_qrz spans row 0 and shares it with the callsign label, edit and band box; fillPanel shows
    // either the title or those three.
    pl->addWidget(m_qrz, 0, 0, 1, 4);
    // A new repeater: its callsign and band instead of the title.
    m_ind = new QLineEdit(m_panel);
    m_ind->setObjectName(QStringLiteral("INDEdit"));
    m_ind->setMaxLength(12);
    m_bandBox = new QComboBox(m_panel);
    m_bandBox->setObjectName(QStringLiteral("BandBox"));
    for (const RelaisBand &b : RelaisBands())
        m_bandBox->addItem(b.caption, b.code);
    auto *indLabel = new QLabel(QStringLiteral("Indicatif"), m_panel);
    indLabel->setObjectName(QStringLiteral("INDLabel"));
    pl->addWidget(indLabel, 0, 0);
    pl->addWidget(m_ind, 0, 1);
    pl->addWidget(m_bandBox, 0, 2, 1, 2);
    // Holding the address of each member pointer lets one loop create every edit and store it in
    // its field.
    struct EditDef {
        QLineEdit **edit;
        const char *name;
        const char *label;
    };
    const EditDef edits[] = {
        {&m_cty, "CTYEdit", "Ville à proximité"}, {&m_lie, "LIEEdit", "Lieu-dit"},
        {&m_alt, "ALTEdit", "Altitude"},          {&m_dpt, "DPTEdit", "Département"},
        {&m_lat, "LATEdit", "Latitude"},          {&m_lng, "LNGEdit", "Longitude"},
        {&m_loc, "LOCEdit", "Locator"},           {&m_cnl, "CNLEdit", "Canal"},
        {&m_fre, "FREEdit", "Fréquence d'entrée"}, {&m_frs, "FRSEdit", "Fréquence de sortie"},
        {&m_rsp, "RSPEdit", "Responsable"},       {&m_nfo, "NFOEdit", "Informations diverses"},
    };
    int i = 0;
    for (const EditDef &d : edits) {
        *d.edit = new QLineEdit(m_panel);
        (*d.edit)->setObjectName(QLatin1String(d.name));
        // Two fields per row, with each label in an even column and its edit after it. i=0 goes to
        // row 1, column 0; i=1 to row 1, column 2; i=5 (Longitude) to row 3, column 2.
        const int row = 1 + i / 2, col = (i % 2) * 2;
        // The information field is the twelfth entry (i=11 would give row 6, column 2), but it
        // gets row 7 spanning three columns.
        if (d.edit == &m_nfo) {
            pl->addWidget(new QLabel(QString::fromUtf8(d.label), m_panel), 7, 0);
            pl->addWidget(m_nfo, 7, 1, 1, 3);
        } else {
            pl->addWidget(new QLabel(QString::fromUtf8(d.label), m_panel), row, col);
            pl->addWidget(*d.edit, row, col + 1);
        }
        ++i;
    }
    m_acceptBtn = new QPushButton(QStringLiteral("Modifier"), m_panel);
    m_acceptBtn->setObjectName(QStringLiteral("AcceptBtn"));
    m_acceptBtn->setToolTip(QStringLiteral("Modifier ce relais"));
    m_cancelBtn = new QPushButton(QStringLiteral("Abandon"), m_panel);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    m_cancelBtn->setToolTip(QStringLiteral("Abandonner les modifications\n(les modifications sont perdues)"));
    auto *bl = new QHBoxLayout;
    bl->addStretch(1);
    bl->addWidget(m_acceptBtn);
    bl->addWidget(m_cancelBtn);
    pl->addLayout(bl, 8, 0, 1, 4);
    // The width is fixed first so adjustSize computes only the height. The panel sits near the
    // top-left of the map and stays hidden until fillPanel.
    m_panel->setFixedWidth(500);
    m_panel->adjustSize();
    m_panel->move(16, 16);
    m_panel->hide();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_info);
    lay->addWidget(middle, 1);

    connect(m_list, &QListWidget::itemClicked, this, &TRelaisForm::RELAISBoxClick);
    // Clearing the list makes the current row -1, which disables Modifier again.
    connect(m_list, &QListWidget::currentRowChanged, this,
            [this](int row) { m_modifBtn->setEnabled(row >= 0); });
    connect(m_modifBtn, &QPushButton::clicked, this, &TRelaisForm::ModifBtnClick);
    connect(m_addBtn, &QPushButton::clicked, this, &TRelaisForm::AddBtnClick);
    connect(m_acceptBtn, &QPushButton::clicked, this, &TRelaisForm::AcceptBtnClick);
    connect(m_cancelBtn, &QPushButton::clicked, this, &TRelaisForm::CancelBtnClick);
    connect(m_infoBtn, &QPushButton::clicked, this, &TRelaisForm::InfoBtnClick);
    connect(m_closeBtn, &QPushButton::clicked, this, &TRelaisForm::close);
    // Only a failed page load is reported; a successful one leaves the information bar unchanged.
    connect(m_wb, &TWebPageView::pageReady, this, [this](bool ok) {
        if (!ok)
            m_info->setText(QStringLiteral("La carte « carte.html » est introuvable ou illisible."));
    });
    resize(760, 520);

    // A missing file leaves m_loaded false: no page is loaded, and neither closeEvent nor the
    // destructor notifies the shell. Other load errors still count as loaded, with whatever
    // records were read.
    m_loaded = ChargeLaListeDesRelais();
    if (m_loaded) {
        // An empty string clears the bar; the help text appears only when the file held no record.
        m_info->setText(m_all.isEmpty() ? kEmptyList : QString());
        m_wb->loadMapPage(m_page, TWebPageView::tilesWanted());
    }
}

// Notifies the shell only if closeEvent has not already done so, and only for a loaded list, so
// each loaded form sends one CloseRelais.
TRelaisForm::~TRelaisForm()
{
    if (!m_closed && m_loaded)
        SendToMain(MainCode::CloseRelais);
}

bool TRelaisForm::ChargeLaListeDesRelais()
{
    // The wait cursor covers only the read and is restored before any warning dialog opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RelaisLoad load = readRelaisFile(m_dir + QString::fromUtf16(kRelaisFileName));
    QApplication::restoreOverrideCursor();
    // Records are kept whatever the status; only Missing makes the load count as failed.
    m_all = load.records;
    switch (load.status) {
    case RelaisLoad::Status::Ok:
        break;
    case RelaisLoad::Status::Missing:
        UI().warning(this, kAttention, kMissing);
        return false;
    case RelaisLoad::Status::ReadError:
        UI().warning(this, kAttention, QStringLiteral("Une erreur grave a été rencontrée en lisant ce fichier"));
        break;
    case RelaisLoad::Status::EmptyLine:
        UI().warning(this, kAttention, QStringLiteral("Il y a des lignes vides dans ce fichier"));
        break;
    case RelaisLoad::Status::BadBand:
        UI().warning(this, kAttention,
                     QStringLiteral("Une erreur grave a été rencontrée dans le fichier que vous essayez de "
                                    "charger (*.dta). Les valeurs contenues dans ce fichier ne correspondent "
                                    "pas aux valeurs attendues. Merci de vérifier"));
        break;
    }
    return true;
}

// Copies the shown band's records in list order.
QList<TRelais> TRelaisForm::bandRepeaters() const
{
    QList<TRelais> out;
    for (const int i : m_band)
        out.append(m_all[i]);
    return out;
}

QString TRelaisForm::infoText() const
{
    return m_info->text();
}

// Clears the markers, the list and m_band, then walks m_all in order and adds each record of this
// band to all three. List row n is therefore m_band[n] and the nth marker. The shown band's button
// is disabled and the others enabled, and Modifier is disabled because the list lost its
// selection.
void TRelaisForm::BANDEBtnClick(int code)
{
    m_wb->ExecJScript(QStringLiteral("deleteOverlays();"));
    m_band.clear();
    m_list->clear();
    for (int i = 0; i < m_all.size(); ++i) {
        const TRelais &r = m_all[i];
        if (r.RelaisBDE != code)
            continue;
        m_band.append(i);
        m_wb->ExecJScript(JsCall(QStringLiteral("CreateMarker"),
                                 {JsNumber(r.RelaisLAT), JsNumber(r.RelaisLON), JsString(r.RelaisIND),
                                  JsString(RepeaterPopupHtml(r))}));
        m_list->addItem(r.RelaisIND);
    }
    // A code missing from the table leaves the information bar unchanged.
    for (const RelaisBand &b : RelaisBands())
        if (b.code == code)
            m_info->setText(b.info);
    m_wb->ExecJScript(QStringLiteral("Centermap(47,2,6);"));
    for (QPushButton *b : m_bandBtns)
        b->setEnabled(b->property("tag").toInt() != code);
    m_modifBtn->setEnabled(false);
    m_shownBand = code;
}

// The row is checked against m_band because the list can have no current row (-1). The map is
// centred on the repeater, its summary is shown and Modifier is enabled.
void TRelaisForm::RELAISBoxClick()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_band.size())
        return;
    const TRelais &r = m_all[m_band[row]];
    m_wb->ExecJScript(JsCall(QStringLiteral("Centermap"),
                             {JsNumber(r.RelaisLAT), JsNumber(r.RelaisLON), QStringLiteral("10")}));
    m_info->setText(RepeaterInfoText(r));
    m_modifBtn->setEnabled(true);
}

// fillPanel reads m_editIndex to choose between adding and editing, so callers must set it first.
// Non-empty lat and lon replace the record's coordinates with a dragged marker's position. The
// signal is emitted after the panel is shown.
void TRelaisForm::fillPanel(const TRelais &r, const QString &lat, const QString &lon)
{
    const bool adding = m_editIndex < 0;
    m_qrz->setVisible(!adding);
    // For a new repeater the title is hidden and the callsign edit, band box and their label are
    // shown; for a correction it is the reverse.
    for (QWidget *w : {static_cast<QWidget *>(m_ind), static_cast<QWidget *>(m_bandBox),
                       m_panel->findChild<QWidget *>(QStringLiteral("INDLabel"))})
        w->setVisible(adding);
    m_acceptBtn->setText(adding ? QStringLiteral("Ajouter") : QStringLiteral("Modifier"));
    m_acceptBtn->setToolTip(adding ? QStringLiteral("Ajouter ce relais") : QStringLiteral("Modifier ce relais"));
    m_ind->setText(r.RelaisIND);
    // findData returns -1 for a band code not in the box, and qMax then selects the first band.
    m_bandBox->setCurrentIndex(qMax(0, m_bandBox->findData(r.RelaisBDE)));
    m_qrz->setText(r.RelaisIND);
    m_alt->setText(r.RelaisALT);
    m_cty->setText(r.RelaisCTY);
    m_lie->setText(r.RelaisLIE);
    m_fre->setText(r.RelaisFRE);
    m_frs->setText(r.RelaisFRS);
    m_dpt->setText(r.RelaisDPT);
    m_loc->setText(r.RelaisLOC);
    m_cnl->setText(r.RelaisCNL);
    m_rsp->setText(r.RelaisRSP);
    m_nfo->setText(r.RelaisNFO);
    m_lat->setText(lat.isEmpty() ? r.RelaisLAT : lat);
    m_lng->setText(lon.isEmpty() ? r.RelaisLON : lon);
    m_panel->raise();
    m_panel->show();
    emit correctionPanelReady();
}

// An invalid row only shows an error box. Otherwise the panel is filled later, in the callback,
// once the page has answered.
void TRelaisForm::ModifBtnClick()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_band.size()) {
        UI().message(this, MsgIcon::None, QString(), QStringLiteral("Erreur"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    m_editIndex = m_band[row];
    // The record is copied and captured by value, so the callback does not depend on m_all staying
    // unchanged while the page answers.
    const TRelais r = m_all[m_editIndex];
    // The form holds the last dragged marker: its position is taken only when
    // that marker is this repeater's, so another repeater never moves here.
    QPointer<TRelaisForm> self(this);
    m_wb->readForm(QStringLiteral("localisation"),
                   {QStringLiteral("latitude"), QStringLiteral("longitude"), QStringLiteral("indicatif")},
                   [self, r](bool ok, const QStringList &v) {
                       // Skips the callback when the form was destroyed before the page answered.
                       if (!self)
                           return;
                       // v.value(2) gives an empty string when fewer than three values came back,
                       // so a short or failed answer is not taken. If the dragged marker was
                       // another repeater, both coordinates are passed empty and fillPanel keeps
                       // the record's own.
                       const bool mine = ok && v.value(2) == r.RelaisIND;
                       self->fillPanel(r, mine ? v.value(0).trimmed() : QString(),
                                       mine ? v.value(1).trimmed() : QString());
                   });
}

void TRelaisForm::AddBtnClick()
{
    // -1 makes fillPanel and AcceptBtnClick treat the panel as a new record.
    m_editIndex = -1;
    TRelais r;
    // m_shownBand stays 0 until a band button is used; before that the first table entry is
    // proposed.
    r.RelaisBDE = m_shownBand ? m_shownBand : RelaisBands().first().code;
    fillPanel(r, QString(), QString());
    m_ind->setFocus();
}

void TRelaisForm::AcceptBtnClick()
{
    // A click while the panel is hidden does nothing; this also covers the panel after Abandon.
    if (m_panel->isHidden())
        return;
    const bool adding = m_editIndex < 0;
    if (!adding && m_editIndex >= m_all.size())
        return;
    // A correction starts from the existing record, so its callsign and band are kept; a new
    // record starts from a default TRelais.
    TRelais r = adding ? TRelais() : m_all[m_editIndex];
    if (adding) {
        r.RelaisIND = RelaisFieldText(m_ind->text()).toUpper();
        r.RelaisBDE = m_bandBox->currentData().toInt();
        QString problem;
        // Checks run in order and only the first problem is reported. They are: an empty callsign,
        // the same callsign already on the same band (another band may hold it), then coordinates
        // that fail validDegrees. These checks apply only to a new repeater.
        if (r.RelaisIND.isEmpty())
            problem = QStringLiteral("Indiquez l'indicatif du nouveau relais.");
        else if (std::any_of(m_all.cbegin(), m_all.cend(), [&r](const TRelais &o) {
                     return o.RelaisIND == r.RelaisIND && o.RelaisBDE == r.RelaisBDE;
                 }))
            problem = QStringLiteral("Le relais %1 figure déjà dans la liste de cette bande.").arg(r.RelaisIND);
        else if (!validDegrees(m_lat->text(), 90) || !validDegrees(m_lng->text(), 180))
            problem = QStringLiteral("Indiquez la latitude et la longitude en degrés décimaux, avec un point "
                                     "(45.7623 et 4.8223 par exemple) : elles placent le relais sur la carte.");
        if (!problem.isEmpty()) {
            UI().warning(this, kAttention, problem);
            return;
        }
    }
    // Every text field goes through RelaisFieldText, for new and corrected records alike.
    r.RelaisLAT = RelaisFieldText(m_lat->text());
    r.RelaisLON = RelaisFieldText(m_lng->text());
    r.RelaisALT = RelaisFieldText(m_alt->text());
    r.RelaisCTY = RelaisFieldText(m_cty->text());
    r.RelaisLIE = RelaisFieldText(m_lie->text());
    r.RelaisFRE = RelaisFieldText(m_fre->text());
    r.RelaisFRS = RelaisFieldText(m_frs->text());
    r.RelaisDPT = RelaisFieldText(m_dpt->text());
    r.RelaisLOC = RelaisFieldText(m_loc->text());
    r.RelaisCNL = RelaisFieldText(m_cnl->text());
    r.RelaisRSP = RelaisFieldText(m_rsp->text());
    r.RelaisNFO = RelaisFieldText(m_nfo->text());
    // Makes closeEvent offer to save.
    m_modified = true;
    m_panel->hide();
    // Lowering the hidden panel keeps it under the map's other widgets.
    m_panel->lower();
    UI().beep(Interaction::Beep::Information);
    if (adding) {
        // The list stays in callsign order, as the file is read.
        const auto at = std::upper_bound(m_all.begin(), m_all.end(), r, [](const TRelais &a, const TRelais &b) {
            return a.RelaisIND < b.RelaisIND;
        });
        m_all.insert(at, r);
        // Rebuilds m_band and the markers for the new record's band, which also switches the view
        // to that band.
        BANDEBtnClick(r.RelaisBDE);
        const QList<QListWidgetItem *> found = m_list->findItems(r.RelaisIND, Qt::MatchExactly);
        if (!found.isEmpty()) {
            // Selects the first row with the new callsign and centres the map on it as a list
            // click would.
            m_list->setCurrentItem(found.first());
            RELAISBoxClick();
        }
        // Replaces the summary RELAISBoxClick just set.
        m_info->setText(QStringLiteral("Relais %1 ajouté : il sera enregistré en quittant le module relais.")
                            .arg(r.RelaisIND));
        return;
    }
    // The record shown in the panel is the one changed, even when another
    // band holds a repeater with the same callsign.
    m_all[m_editIndex] = r;
    TaskDialogInfo info = taskInfo(
        QStringLiteral("Modification d'un relais"), QStringLiteral("Un relais a été modifié"),
        QStringLiteral("Des modifications ont été apportées à ce relais. Ces modifications ne deviendront effectives "
                       "que si vous les sauvegardez en quittant le module relais. Cette option vous sera proposée en "
                       "quittant."));
    // Only informs the user; saving is offered in closeEvent.
    UI().taskDialog(this, info);
}

void TRelaisForm::CancelBtnClick()
{
    // The fields are not read back, so the edits are dropped; a hidden panel also makes
    // AcceptBtnClick ignore clicks.
    m_panel->hide();
    m_panel->lower();
}

void TRelaisForm::InfoBtnClick()
{
    UI().beep(Interaction::Beep::Information);
    TaskDialogInfo info = taskInfo(
        QStringLiteral("Informations utiles"), QStringLiteral("Quelques informations utiles..."),
        QStringLiteral("Ce module affiche une carte des relais : le fond de carte OpenStreetMap lorsque l'ordinateur "
                       "est connecté à Internet, sinon le fond de carte du monde livré avec le programme. La carte "
                       "initiale se trouve dans le répertoire de TRAFILOG et porte le nom \"carte.html\". Les données "
                       "sont chargées à partir du fichier \"relais.dta\". Ce fichier est modifiable avec un simple "
                       "éditeur de texte, à condition d'en respecter la structure. Les données peuvent également être "
                       "modifiées à partir du programme."));
    // The details section is collapsed behind the two toggle captions.
    addDetails(info,
               QStringLiteral(
                   "Si vous déplacez un relais sur la carte, ses coordonnées sont modifiées. Si vous voulez vraiment "
                   "les modifier, cliquez sur le bouton \"modifier\". Un dialogue apparaît qui contient déjà les "
                   "nouvelles coordonnées. Acceptez les modifications que vous avez faites. Ces modifications ne "
                   "seront finalisées que lorsque vous quitterez le module. En cas de difficulté, contactez moi."),
               QStringLiteral("En savoir plus"), QStringLiteral("Cacher l'information"));
    info.footer = QStringLiteral("<a href=\"mailto:qx0aa@norvane.example\">Contacter QX0AA</a>");
    UI().taskDialog(this, info);
}

bool TRelaisForm::SaveRepeaterList()
{
    QString error;
    // Writes the whole of m_all. On failure the reason from saveRelaisFile is shown and false
    // keeps the window open.
    if (saveRelaisFile(m_dir + QString::fromUtf16(kRelaisFileName), m_all, &error))
        return true;
    UI().warning(this, kAttention, error);
    return false;
}

void TRelaisForm::closeEvent(QCloseEvent *e)
{
    // A window whose list was never loaded, or that is already closed, closes without asking.
    if (m_closed || !m_loaded) {
        e->accept();
        return;
    }
    // Without changes nothing is asked. Answering No closes without saving.
    if (m_modified) {
        UI().beep(Interaction::Beep::Question);
        TaskDialogInfo info = taskInfo(
            QStringLiteral("Attention"), QStringLiteral("Liste des relais modifiée"),
            QStringLiteral("La liste des relais a été modifiée. Souhaitez-vous enregistrer les modifications ?"),
            MsgIcon::Question, QMessageBox::Yes | QMessageBox::No);
        info.defaultId = QMessageBox::Yes;
        const TaskDialogResult answer = UI().taskDialog(this, info);
        // A list that could not be written keeps the window open: nothing is lost.
        if (answer.id == QMessageBox::Yes && !SaveRepeaterList()) {
            e->ignore();
            return;
        }
    }
    // Set before notifying so the destructor does not send CloseRelais a second time.
    m_closed = true;
    // The shell stores the placement of its child windows as they close.
    SendToMain(MainCode::CloseRelais);
    e->accept();
}

} // namespace trafi
