/*
 * Builds and runs the Configuration dialog: a page of entry defaults, backups and QSL lines, a
 * Station page of callsign, names, coordinates and locator, then one tab per subsystem page that
 * SetupPages() creates. CreateForm fills the fields from DefaultData(), the settings store and
 * each extra page's load. OkBtnClick first asks each extra page to check itself, then store()
 * writes the fields both to DefaultData() and to the settings in a fixed order, and then the extra
 * pages store. ParseCoordinate and CoordinateText convert between the decimal text of the
 * coordinate fields and a long double.
 */
#include "app/setupform.h"
#include "ui/duplicateminutes.h"

#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/defaults.h"
#include "ui/shellstate.h"
#include "ui/setuppages.h"
#include "ui/zerokeyfilter.h"
#include "geo/locator.h"
#include "logbook/filelife.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

namespace trafi {

namespace {
const QString kSaisie = QStringLiteral("Saisie");
const QString kDivers = QStringLiteral("Divers");
const QString kImpression = QStringLiteral("Impression");
const QString kStation = QStringLiteral("Station");

// Blanks go everywhere, not only at the ends: " F 6ABC " gives "F6ABC".
QString noBlanks(QString s)
{
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\t'));
    return s;
}
} // namespace

// Accepts a decimal with an optional sign and blanks anywhere: " +43. 68 " becomes 43.68. The
// leading '+' is removed first because from_chars does not accept it.
std::optional<long double> ParseCoordinate(const QString &text)
{
    QByteArray t = noBlanks(text).toLatin1();
    if (t.startsWith('+'))
        t.remove(0, 1);
    if (t.isEmpty())
        return std::nullopt;
    long double v = 0;
    // from_chars ignores the locale, so only a point separates decimals: "43,68" stops at the
    // comma and is refused because end does not reach the end of the text. It also reads "inf" and
    // "nan", which isfinite then refuses.
    const auto [end, ec] = std::from_chars(t.constData(), t.constData() + t.size(), v);
    if (ec != std::errc() || end != t.constData() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString CoordinateText(long double v)
{
    // Six decimals place a station within 10 cm; more only shows binary noise.
    QString t = QString::number(double(v), 'f', 6);
    while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.')))
        t.chop(1);
    // A tiny negative value such as -0.0000001 rounds to "-0.000000", trims to "-0" and is shown
    // as "0".
    return t == u"-0" ? QStringLiteral("0") : t;
}

// The band and mode boxes are editable, so a stored value outside these lists is still shown and
// any other value can be typed.
const QStringList &SetupBands()
{
    static const QStringList bands{
        "160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "11m", "10m", "6m", "2m", "1.25m",
        "70cm", "35cm", "23cm", "13cm", "9cm", "6cm", "3cm", "1.25cm", "6mm", "4mm", "2.5mm", "2mm", "1mm"};
    return bands;
}

const QStringList &SetupModes()
{
    static const QStringList modes{
        "CW", "CW/MOBILE", "CW/QRP", "CW/QRP/P", "SSB", "SSB/MOBILE", "SSB/QRP", "SSB/QRP/P", "AM",
        "FM", "FM/MOBILE", "FM/QRP", "FM/RELAIS", "RTTY", "PACKET", "AMTOR", "PACTOR", "CTOR",
        "PSK10", "PSK31", "PSK63", "PSK125", "MT63", "SATELLITE", "METEOR", "EME", "ATV", "SSTV",
        "RELAIS", "MOBILE", "QRP", "MAR/MOBILE", "SPREAD"};
    return modes;
}

// Sets the object name and hands the same widget back, so creation and naming fit in one
// expression.
template <class W>
static W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

TSetupForm::TSetupForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Configuration"));
    setModal(true);
    m_pages = named(new QTabWidget(this), "PageControl");

    // ---- page "Valeurs par défaut"
    auto *main = named(new QWidget, "MainTab");
    m_band = named(new QComboBox(main), "QRGCombo");
    m_band->setEditable(true);
    m_band->addItems(SetupBands());
    m_mode = named(new QComboBox(main), "ModeCombo");
    m_mode->setEditable(true);
    m_mode->addItems(SetupModes());
    m_rstLui = named(new QLineEdit(main), "RSTLuiEdit");
    m_rstLui->setMaxLength(3);
    m_rstMoi = named(new QLineEdit(main), "RSTMoiEdit");
    m_rstMoi->setMaxLength(3);
    auto *values = new QGridLayout;
    values->addWidget(new QLabel(QStringLiteral("Bande"), main), 0, 0);
    values->addWidget(m_band, 1, 0);
    values->addWidget(new QLabel(QStringLiteral("Mode"), main), 0, 1);
    values->addWidget(m_mode, 1, 1);
    values->addWidget(new QLabel(QStringLiteral("RST Lui"), main), 0, 2);
    values->addWidget(m_rstLui, 1, 2);
    values->addWidget(new QLabel(QStringLiteral("RST Moi"), main), 0, 3);
    values->addWidget(m_rstMoi, 1, 3);

    auto *backup = named(new QGroupBox(main), "BackupGroup");
    m_secSave = named(new QCheckBox(QStringLiteral("Effectuer une sauvegarde de secours"), backup), "CheckBox4");
    m_whereLabel = named(new QLabel(QStringLiteral("A QUEL ENDROIT ?"), backup), "WhereLabel");
    // The drive box and folder list below choose the backup folder; m_folder holds the choice and
    // store() writes it.
    m_drive = named(new QComboBox(backup), "DrvCboBox");
    for (const QFileInfo &d : QDir::drives())
        m_drive->addItem(d.absolutePath());
    m_dirLabel = named(new QLabel(backup), "DirLabel");
    m_dirs = named(new QListWidget(backup), "DirListBox");
    m_dirs->setMinimumHeight(90);
    auto *bl = new QVBoxLayout(backup);
    bl->addWidget(m_secSave);
    bl->addWidget(m_whereLabel);
    bl->addWidget(m_drive);
    bl->addWidget(m_dirLabel);
    bl->addWidget(m_dirs);
    m_autoSave = named(new QCheckBox(QStringLiteral("Effectuer une sauvegarde automatique"), main), "CheckBox5");
    m_everyLabel = new QLabel(QStringLiteral("Toutes les"), main);
    m_minutes = named(new QSpinBox(main), "MINEdit");
    // CreateForm widens this range when the stored interval lies outside it.
    m_minutes->setRange(15, 59);
    m_minutesLabel = new QLabel(QStringLiteral("minutes"), main);
    auto *autoRow = new QHBoxLayout;
    autoRow->addWidget(m_everyLabel);
    autoRow->addWidget(m_minutes);
    autoRow->addWidget(m_minutesLabel);
    autoRow->addStretch(1);
    bl->addWidget(m_autoSave);
    bl->addLayout(autoRow);

    m_keepDate = named(new QCheckBox(QStringLiteral("Conserver la date"), main), "CheckBox1");
    m_keepHour = named(new QCheckBox(QStringLiteral("Conserver l'heure"), main), "CheckBox2");
    m_keepRep = named(new QCheckBox(QStringLiteral("Conserver les reports"), main), "CheckBox3");
    auto *mode = named(new QGroupBox(QStringLiteral(" Saisie "), main), "TpsReelGrp");
    m_tempsReel = named(new QRadioButton(QStringLiteral("Temps réel"), mode), "TempsReelRadio");
    m_tempsDiffere = named(new QRadioButton(QStringLiteral("Temps différé"), mode), "TempsDiffereRadio");
    auto *ml = new QVBoxLayout(mode);
    ml->addWidget(m_tempsReel);
    ml->addWidget(m_tempsDiffere);
    // Duplicates: how far apart two QSOs of the same call, band and mode are
    // still one contact (imports, merges and the duplicate search).
    auto *dupes = named(new QGroupBox(QStringLiteral(" Doublons "), main), "DoublonGrp");
    m_dupMinutes = named(new QSpinBox(dupes), "DoublonSpin");
    m_dupMinutes->setRange(0, 120);
    m_dupMinutes->setToolTip(QStringLiteral("Deux QSO du même indicatif, sur la même bande et dans le même mode,\n"
                                            "sont un doublon quand leurs heures sont aussi proches"));
    auto *dl = new QHBoxLayout(dupes);
    dl->addWidget(new QLabel(QStringLiteral("A"), dupes));
    dl->addWidget(m_dupMinutes);
    dl->addWidget(new QLabel(QStringLiteral("minutes près"), dupes));
    dl->addStretch(1);
    auto *keep = new QVBoxLayout;
    keep->addWidget(m_keepDate);
    keep->addWidget(m_keepHour);
    keep->addWidget(m_keepRep);
    keep->addWidget(mode);
    keep->addWidget(dupes);
    keep->addStretch(1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(backup, 3);
    middle->addLayout(keep, 2);

    auto *phrases = new QGridLayout;
    phrases->addWidget(new QLabel(QStringLiteral("Les lignes ci-dessous figureront au bas de vos étiquettes de QSL"), main), 0, 0, 1, 2);
    // Three QSL lines of at most 60 characters each, named Phrase1 to Phrase3 and labelled in the
    // same order.
    const char *phraseNames[3] = {"Phrase1", "Phrase2", "Phrase3"};
    const char *phraseLabels[3] = {"Première ligne", "Deuxième ligne", "Troisième ligne"};
    for (int i = 0; i < 3; ++i) {
        m_phr[i] = named(new QLineEdit(main), phraseNames[i]);
        m_phr[i]->setMaxLength(60);
        phrases->addWidget(new QLabel(QString::fromUtf8(phraseLabels[i]), main), i + 1, 0);
        phrases->addWidget(m_phr[i], i + 1, 1);
    }
    auto *cancel = named(new QPushButton(QStringLiteral("Abandonner"), main), "CancelBtn");
    cancel->setToolTip(QStringLiteral("Quitter sans modifier\nles données par défaut"));
    auto *ok = named(new QPushButton(QStringLiteral("Enregistrer"), main), "OkBtn");
    ok->setToolTip(QStringLiteral("Enregistrer les modifications"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->addLayout(values);
    mainLayout->addLayout(middle);
    mainLayout->addLayout(phrases);
    mainLayout->addLayout(buttons);
    m_pages->addTab(main, QStringLiteral("Valeurs par défaut"));

    // ---- page "Station"
    auto *geo = named(new QWidget, "GeoTab");
    auto *ident = named(new QGroupBox(QStringLiteral(" Indicatif "), geo), "IdentGroup");
    m_call = named(new QLineEdit(ident), "CallSignEdit");
    m_call->setMaxLength(12);
    m_call->setToolTip(QStringLiteral("Indicatif de la station : titre, étiquettes de QSL,\nimpressions et demandes de diplômes"));
    m_operator = named(new QLineEdit(ident), "OperatorEdit");
    m_operator->setMaxLength(12);
    m_operator->setToolTip(QStringLiteral("Indicatif de l'opérateur, s'il n'est pas celui de la station"));
    // Both callsign fields are upper-cased as typed and the cursor is put back, since setText
    // moves it to the end; textEdited fires only on user edits, so this setText does not call the
    // handler again.
    for (QLineEdit *e : {m_call, m_operator}) {
        ZeroKeyFilter::install(e);
        connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    }
    m_firstName = named(new QLineEdit(ident), "PrenomEdit");
    m_firstName->setMaxLength(30);
    m_lastName = named(new QLineEdit(ident), "NomEdit");
    m_lastName->setMaxLength(30);
    auto *il = new QGridLayout(ident);
    il->addWidget(new QLabel(QStringLiteral("Indicatif"), ident), 0, 0);
    il->addWidget(m_call, 0, 1);
    il->addWidget(new QLabel(QStringLiteral("Opérateur"), ident), 0, 2);
    il->addWidget(m_operator, 0, 3);
    il->addWidget(new QLabel(QStringLiteral("Prénom"), ident), 1, 0);
    il->addWidget(m_firstName, 1, 1);
    il->addWidget(new QLabel(QStringLiteral("Nom"), ident), 1, 2);
    il->addWidget(m_lastName, 1, 3);
    auto *station = named(new QGroupBox(QStringLiteral(" Station "), geo), "StationGroup");
    auto *coords = named(new QGroupBox(QStringLiteral(" Coordonnées "), station), "CoordGroup");
    m_lng = named(new QLineEdit(coords), "LNGEdit");
    m_lat = named(new QLineEdit(coords), "LATEdit");
    m_loc = named(new QLineEdit(coords), "LOCEdit");
    auto *locBtn = named(new QPushButton(QStringLiteral("Locator"), coords), "LOCBtn");
    locBtn->setToolTip(QStringLiteral("Calculer le QTH locator"));
    auto *cl = new QGridLayout(coords);
    cl->addWidget(new QLabel(QStringLiteral("Longitude"), coords), 0, 0);
    cl->addWidget(m_lng, 0, 1);
    cl->addWidget(new QLabel(QStringLiteral("Latitude"), coords), 1, 0);
    cl->addWidget(m_lat, 1, 1);
    cl->addWidget(new QLabel(QStringLiteral("QTH Locator"), coords), 2, 0);
    cl->addWidget(m_loc, 2, 1);
    cl->addWidget(locBtn, 2, 2);
    auto *instruction = named(new QLabel(QStringLiteral(
        "Entrez les coordonnées ci-dessus au format décimal (43.681358 par exemple). Les "
        "coordonnées sont négatives à l'ouest (en Bretagne ou à Arcachon) et au sud de l'équateur. "
        "Vous obtiendrez automatiquement le QTH locator en cliquant sur le bouton [Locator]. "
        "Utilisez un point, pas une virgule."), station), "InstructionLabel");
    instruction->setWordWrap(true);
    auto *ok2 = named(new QPushButton(QStringLiteral("Enregistrer"), station), "OkBtn2");
    ok2->setToolTip(QStringLiteral("Enregistrer les modifications"));
    auto *other = named(new QGroupBox(QStringLiteral("Autres éléments utiles (propagation)"), station), "OtherGroup");
    m_power = named(new QSpinBox(other), "PowerSpin");
    m_power->setRange(1, 1500);
    m_angle = named(new QSpinBox(other), "AngleSpin");
    m_angle->setRange(1, 90);
    auto *ol = new QGridLayout(other);
    ol->addWidget(new QLabel(QStringLiteral("Puissance moyenne\nrayonnée (en watts)"), other), 0, 0);
    ol->addWidget(m_power, 0, 1);
    ol->addWidget(new QLabel(QStringLiteral("Watts"), other), 0, 2);
    ol->addWidget(new QLabel(QStringLiteral("Angle de tir"), other), 1, 0);
    ol->addWidget(m_angle, 1, 1);
    ol->addWidget(new QLabel(QStringLiteral("Degrés"), other), 1, 2);
    auto *sl = new QVBoxLayout(station);
    sl->addWidget(coords);
    sl->addWidget(instruction);
    sl->addWidget(ok2, 0, Qt::AlignRight);
    sl->addWidget(other);
    auto *updates = named(new QGroupBox(QStringLiteral("Mises à jour"), station), "UpdateGroup");
    m_updateSite = named(new QLineEdit(updates), "UpdateSiteEdit");
    m_updateSite->setPlaceholderText(QStringLiteral("https://..."));
    auto *ul = new QHBoxLayout(updates);
    ul->addWidget(new QLabel(QStringLiteral("Adresse du site"), updates));
    ul->addWidget(m_updateSite, 1);
    sl->addWidget(updates);
    auto *gl = new QVBoxLayout(geo);
    gl->addWidget(ident);
    gl->addWidget(station);
    gl->addStretch(1);
    m_pages->addTab(geo, QStringLiteral("Station"));

    // ---- the subsystems' pages, each with its own "Enregistrer"
    QList<QPushButton *> okButtons{ok, ok2};
    // A factory that returns null is skipped, so there can be fewer tabs than entries. The save
    // button's name counts on from OkBtn2: the first extra page's button is OkBtn3, since
    // okButtons already holds two.
    for (const SetupPageInfo &info : SetupPages()) {
        SetupPage *page = info.create();
        if (!page)
            continue;
        auto *tab = new QWidget;
        tab->setObjectName(page->objectName() + QStringLiteral("Tab"));
        auto *save = new QPushButton(QStringLiteral("Enregistrer"), tab);
        save->setObjectName(QStringLiteral("OkBtn%1").arg(okButtons.size() + 1));
        save->setToolTip(QStringLiteral("Enregistrer les modifications"));
        auto *tl = new QVBoxLayout(tab);
        tl->addWidget(page, 1);
        tl->addWidget(save, 0, Qt::AlignRight);
        m_pages->addTab(tab, info.title);
        m_extra.append(page);
        okButtons.append(save);
        connect(save, &QPushButton::clicked, this, &TSetupForm::OkBtnClick);
    }

    auto *root = new QVBoxLayout(this);
    root->addWidget(m_pages);
    // Only now do the pages belong to the dialog: Enter in any field saves,
    // Escape abandons.
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    // Each page's "Enregistrer" is the default while the page is shown.
    connect(m_pages, &QTabWidget::currentChanged, this, [okButtons](int page) {
        if (page >= 0 && page < okButtons.size())
            okButtons[page]->setDefault(true);
    });

    connect(ok, &QPushButton::clicked, this, &TSetupForm::OkBtnClick);
    connect(ok2, &QPushButton::clicked, this, &TSetupForm::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TSetupForm::CancelBtnClick);
    connect(locBtn, &QPushButton::clicked, this, &TSetupForm::LOCBtnClick);
    connect(m_secSave, &QCheckBox::clicked, this, &TSetupForm::CheckBox4Click);
    connect(m_autoSave, &QCheckBox::clicked, this, &TSetupForm::CheckBox5Click);
    connect(m_drive, &QComboBox::textActivated, this, &TSetupForm::setSaveFolder);
    connect(m_dirs, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *it) {
        setSaveFolder(QDir(m_folder).absoluteFilePath(it->text()));
    });
    // A stored interval outside 15..59 is shown as it is; once changed, the
    // field keeps to its range.
    connect(m_minutes, &QSpinBox::valueChanged, this, [this](int v) {
        if (v >= 15 && v <= 59)
            m_minutes->setRange(15, 59);
    });
}

// An existing folder is made absolute and cleaned, so ".." steps up; a missing one is kept as
// given and fillFolders shows it with an empty list.
void TSetupForm::setSaveFolder(const QString &folder)
{
    m_folder = QDir(folder).exists() ? QDir::cleanPath(QDir(folder).absolutePath()) : folder;
    fillFolders();
}

void TSetupForm::showStationPage()
{
    // m_call's parent is the Indicatif group, whose parent is the Station tab, so the tab is found
    // through the widget tree.
    m_pages->setCurrentIndex(m_pages->indexOf(m_call->parentWidget()->parentWidget()));
    m_call->setFocus();
    m_call->selectAll();
}

void TSetupForm::fillFolders()
{
    m_dirLabel->setText(QDir::toNativeSeparators(m_folder));
    m_dirs->clear();
    QDir dir(m_folder);
    if (!dir.exists())
        return;
    // ".." is offered except at a root, where there is nowhere to go up.
    if (!dir.isRoot())
        m_dirs->addItem(QStringLiteral(".."));
    m_dirs->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
}

// Must run before the dialog is shown: it copies DefaultData() and the stored station values into
// the fields. A read failure shows a warning; fields read before it keep their new values, the
// others keep what they had. Each extra page loads on its own, so one failure does not stop the
// rest.
void TSetupForm::CreateForm()
{
    const TDefaultData &d = DefaultData();
    m_band->setCurrentText(d.band);
    m_mode->setCurrentText(d.mode);
    m_rstLui->setText(d.RSL);
    m_rstMoi->setText(d.RSM);
    m_tempsReel->setChecked(d.TPR);
    // Both radio buttons are set explicitly so exactly one is checked.
    m_tempsDiffere->setChecked(!d.TPR);
    m_keepDate->setChecked(d.keepDate);
    m_keepHour->setChecked(d.KPH);
    m_keepRep->setChecked(d.KPR);
    m_secSave->setChecked(d.SSV);
    // The old default names a Windows folder: show the one really used.
    setSaveFolder(QDir::toNativeSeparators(resolveBackupDir(d.DIR)));
    m_autoSave->setChecked(d.AUT);
    // The range is widened before setValue so a stored value outside 15..59 is not clamped: a
    // stored 10 gives the range 10..59 and shows 10; a stored 30 keeps 15..59.
    m_minutes->setRange(qMin(15, int(d.SPA)), qMax(59, int(d.SPA)));
    m_minutes->setValue(d.SPA);
    m_phr[0]->setText(d.PHR1);
    m_phr[1]->setText(d.PHR2);
    m_phr[2]->setText(d.PHR3);
    m_dupMinutes->setValue(DuplicateMinutes());
    try {
        Settings s;
        m_call->setText(s.readString(kStation, QStringLiteral("CallSign"), kFreshCallsign));
        m_operator->setText(s.readString(kStation, QStringLiteral("Operator"), QString()));
        m_firstName->setText(s.readString(kStation, QStringLiteral("Prenom"), QString()));
        m_lastName->setText(s.readString(kStation, QStringLiteral("Nom"), QString()));
        m_lng->setText(CoordinateText(s.readExtended(kStation, QStringLiteral("Longitude"))));
        m_lat->setText(CoordinateText(s.readExtended(kStation, QStringLiteral("Latitude"))));
        m_loc->setText(s.readString(kStation, QStringLiteral("Locator"), QString()));
        m_power->setValue(s.readInteger(kStation, QStringLiteral("Power"), 100));
        m_angle->setValue(s.readInteger(kStation, QStringLiteral("MinAngle"), 5));
        // The update site is kept under Divers, not Station.
        m_updateSite->setText(s.readString(kDivers, QStringLiteral("UpdateSite"), QString()));
    } catch (const SettingsError &) {
        UI().warning(this, SettingsErrorTitle, SettingsReadErrorText);
    }
    for (SetupPage *page : std::as_const(m_extra)) {
        try {
            page->load();
        } catch (const SettingsError &) {
            UI().warning(this, SettingsErrorTitle, SettingsReadErrorText);
        }
    }
    // Called last so the backup and automatic-save fields show or hide to match the boxes just
    // loaded.
    CheckBox4Click();
    CheckBox5Click();
}

void TSetupForm::CheckBox4Click()
{
    const bool on = m_secSave->isChecked();
    m_drive->setVisible(on);
    m_dirs->setVisible(on);
    m_dirLabel->setVisible(on);
    m_whereLabel->setVisible(on);
}

void TSetupForm::CheckBox5Click()
{
    const bool on = m_autoSave->isChecked();
    m_everyLabel->setVisible(on);
    m_minutes->setVisible(on);
    m_minutesLabel->setVisible(on);
}

void TSetupForm::LOCBtnClick()
{
    const auto lat = ParseCoordinate(m_lat->text());
    const auto lng = ParseCoordinate(m_lng->text());
    // The locator is computed only when both coordinates parse; an empty result, from bad text or
    // from LatLonToLocator, shows the error and leaves the locator field as it was.
    const QString loc = lat && lng ? LatLonToLocator(*lat, *lng) : QString();
    if (loc.isEmpty()) {
        UI().warning(this, kCaptionErreur, kMsgCoordError);
        return;
    }
    m_loc->setText(loc);
}

// Writes in the numbered order. A SettingsError from any write, or a refused coordinate, leaves
// every earlier write done, both in DefaultData() and in the settings; m_stored turns true at the
// first value stored through text or flag.
void TSetupForm::store()
{
    TDefaultData &d = DefaultData();
    Settings s;
    // The in-memory field changes before the write, so it already holds the new value if the write
    // throws.
    auto text = [&](const QString &section, const char *key, QString &field, const QString &v) {
        field = v;
        s.writeString(section, QLatin1String(key), v);
        m_stored = true;
    };
    auto flag = [&](const QString &section, const char *key, bool &field, bool v) {
        field = v;
        s.writeBool(section, QLatin1String(key), v);
        m_stored = true;
    };
    // 1. Band, mode, reports.
    text(kSaisie, "Bande", d.band, m_band->currentText());
    text(kSaisie, "Mode", d.mode, m_mode->currentText());
    text(kSaisie, "RstLui", d.RSL, m_rstLui->text());
    text(kSaisie, "RstMoi", d.RSM, m_rstMoi->text());
    // 2. Backup folder, as chosen in the list (even when hidden).
    text(kSaisie, "SaveDir", d.DIR, QDir::toNativeSeparators(m_folder));
    // 3. QSL phrases.
    text(kImpression, "Phr1", d.PHR1, m_phr[0]->text());
    text(kImpression, "Phr2", d.PHR2, m_phr[1]->text());
    text(kImpression, "Phr3", d.PHR3, m_phr[2]->text());
    // 4, 5. Entry mode and check boxes.
    flag(kSaisie, "TempsReel", d.TPR, m_tempsReel->isChecked());
    flag(kSaisie, "KeepDate", d.keepDate, m_keepDate->isChecked());
    flag(kSaisie, "KeepHour", d.KPH, m_keepHour->isChecked());
    flag(kSaisie, "KeepRep", d.KPR, m_keepRep->isChecked());
    flag(kSaisie, "SecSave", d.SSV, m_secSave->isChecked());
    // 6. Automatic save.
    flag(kDivers, "AutoSave", d.AUT, m_autoSave->isChecked());
    // The interval is written directly, not through the helpers, so it does not set m_stored.
    d.SPA = qint16(m_minutes->value());
    s.writeInteger(kDivers, QStringLiteral("SaveInterval"), m_minutes->value());
    SetDuplicateMinutes(m_dupMinutes->value());
    // 6b. Who the station is; an emptied callsign keeps the stored one.
    const QString call = noBlanks(m_call->text()).toUpper();
    if (!call.isEmpty())
        s.writeString(kStation, QStringLiteral("CallSign"), call);
    s.writeString(kStation, QStringLiteral("Operator"), noBlanks(m_operator->text()).toUpper());
    s.writeString(kStation, QStringLiteral("Prenom"), m_firstName->text().trimmed());
    s.writeString(kStation, QStringLiteral("Nom"), m_lastName->text().trimmed());
    // 7. Station position: a text that is not a number stops here. Empty
    // coordinates beside a locator are 0: the locator then places the station.
    const bool byLocator = LocatorCentre(noBlanks(m_loc->text())).has_value();
    auto coordinate = [byLocator](const QLineEdit *e) -> std::optional<long double> {
        if (byLocator && e->text().trimmed().isEmpty())
            return 0.0L;
        return ParseCoordinate(e->text());
    };
    const auto lng = coordinate(m_lng);
    if (!lng)
        throw SettingsError(SettingsError::Write, QStringLiteral("Longitude"));
    s.writeExtended(kStation, QStringLiteral("Longitude"), *lng);
    const auto lat = coordinate(m_lat);
    if (!lat)
        throw SettingsError(SettingsError::Write, QStringLiteral("Latitude"));
    s.writeExtended(kStation, QStringLiteral("Latitude"), *lat);
    // 8. Locator, power, angle.
    s.writeString(kStation, QStringLiteral("Locator"), noBlanks(m_loc->text()));
    // What the program uses: coordinates left empty come from the locator.
    const StationPosition p = ResolveStationPosition(*lat, *lng, noBlanks(m_loc->text()));
    // The shell state gets the resolved position, not the raw text of the fields.
    State().Longitude = p.longitudeEast;
    State().Latitude = p.latitude;
    s.writeInteger(kStation, QStringLiteral("Power"), m_power->value());
    s.writeInteger(kStation, QStringLiteral("MinAngle"), m_angle->value());
    s.writeString(kDivers, QStringLiteral("UpdateSite"), m_updateSite->text().trimmed());
}

// A page that reports a problem becomes the current tab (its parent widget is that tab) and
// nothing at all is stored. A write failure shows a warning and the dialog still closes through
// accept(); m_stored shows whether anything was written.
void TSetupForm::OkBtnClick()
{
    // A page with a value it cannot store keeps the dialog open on it.
    for (SetupPage *page : std::as_const(m_extra)) {
        const QString problem = page->check();
        if (problem.isEmpty())
            continue;
        m_pages->setCurrentWidget(page->parentWidget());
        UI().warning(this, SettingsErrorTitle, problem);
        return;
    }
    try {
        store();
        for (SetupPage *page : std::as_const(m_extra)) {
            page->store();
            // Each page that stores marks m_stored; if store() threw, no extra page stores.
            m_stored = true;
        }
    } catch (const SettingsError &) {
        UI().warning(this, SettingsErrorTitle, SettingsWriteErrorText);
    }
    accept();
}

void TSetupForm::CancelBtnClick()
{
    // Only store() changes DefaultData() and the settings, so leaving here keeps both as they
    // were.
    reject();
}

} // namespace trafi
