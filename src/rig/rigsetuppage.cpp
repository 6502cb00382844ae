/*
 * Builds and drives the radio setup page: a checkbox turns following on, two radio buttons choose
 * between joining a rigctld already running at a host and port or having the program start one
 * with a model, serial device, speed and extra options, and a second group sets the poll interval
 * and the mode logged for data. showValues fills the widgets from a RigSettings and values reads
 * them back, validating only when following is on. load, check and store wrap these two around the
 * stored settings and the shared RigService. The model list comes from one asynchronous "rigctl
 * -l" run whose result is cached for the whole program, and Tester runs a RigProbe on the current
 * values with following forced on.
 */
#include "rig/rigsetuppage.h"

#include "ui/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace trafi::rig {

RigSetupPage::RigSetupPage(QWidget *parent) : SetupPage(parent)
{
    setObjectName(QStringLiteral("RigPage"));
    m_enabled = new QCheckBox(QStringLiteral("Suivre la radio par rigctld (Hamlib)"), this);
    m_enabled->setObjectName(QStringLiteral("RigEnabledCheck"));

    auto *which = new QGroupBox(QStringLiteral(" rigctld "), this);
    m_external = new QRadioButton(QStringLiteral("Se connecter à un rigctld déjà lancé (partagé avec WSJT-X...)"), which);
    m_external->setObjectName(QStringLiteral("RigExternalRadio"));
    m_managed = new QRadioButton(QStringLiteral("Lancer rigctld avec TRAFILOG"), which);
    m_managed->setObjectName(QStringLiteral("RigManagedRadio"));
    m_host = new QLineEdit(which);
    m_host->setObjectName(QStringLiteral("RigHostEdit"));
    m_port = new QSpinBox(which);
    m_port->setObjectName(QStringLiteral("RigPortSpin"));
    // The range fits quint16, so the cast in values() cannot wrap.
    m_port->setRange(1, 65535);
    m_model = new QComboBox(which);
    m_model->setObjectName(QStringLiteral("RigModelCombo"));
    // Editable so a model number absent from the list can still be typed; values() then parses the
    // text as an integer.
    m_model->setEditable(true);
    m_model->setMinimumContentsLength(28);
    m_device = new QLineEdit(which);
    m_device->setObjectName(QStringLiteral("RigDeviceEdit"));
    m_device->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
    m_speed = new QSpinBox(which);
    m_speed->setObjectName(QStringLiteral("RigSpeedSpin"));
    // Zero is the minimum and shows as "d'origine" through the special value text; values() still
    // passes the raw 0 on in rig.speed.
    m_speed->setRange(0, 115200);
    m_speed->setSpecialValueText(QStringLiteral("d'origine"));
    // Widened by the special text plus a 40-pixel margin so the caption is not cut off at the
    // minimum value.
    m_speed->setMinimumWidth(m_speed->fontMetrics().horizontalAdvance(QStringLiteral("d'origine")) + 40);
    m_extra = new QLineEdit(which);
    m_extra->setObjectName(QStringLiteral("RigExtraEdit"));
    m_extra->setPlaceholderText(QStringLiteral("--set-conf=...  (facultatif)"));
    auto *g = new QGridLayout(which);
    g->addWidget(m_external, 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Adresse"), which), 1, 0);
    g->addWidget(m_host, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Port"), which), 1, 2);
    g->addWidget(m_port, 1, 3);
    g->addWidget(m_managed, 2, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Modèle"), which), 3, 0);
    g->addWidget(m_model, 3, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Port série"), which), 4, 0);
    g->addWidget(m_device, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Vitesse"), which), 4, 2);
    g->addWidget(m_speed, 4, 3);
    g->addWidget(new QLabel(QStringLiteral("Options"), which), 5, 0);
    g->addWidget(m_extra, 5, 1, 1, 3);
    g->setColumnStretch(1, 1);

    auto *follow = new QGroupBox(QStringLiteral(" Saisie "), this);
    m_poll = new QSpinBox(follow);
    m_poll->setObjectName(QStringLiteral("RigPollSpin"));
    // The bounds are RigClient's own, so the spin box can only yield an interval inside them.
    m_poll->setRange(RigClient::kMinPollMs, RigClient::kMaxPollMs);
    m_poll->setSingleStep(100);
    m_poll->setSuffix(QStringLiteral(" ms"));
    m_dataMode = new QComboBox(follow);
    m_dataMode->setObjectName(QStringLiteral("RigDataModeCombo"));
    // Any mode may be typed; values() trims and upper-cases it, and an empty text falls back to
    // the RigSettings default.
    m_dataMode->setEditable(true);
    m_dataMode->addItems({"FT8", "FT4", "RTTY", "PSK31", "JT65", "SSTV", "PACKET"});
    auto *fl = new QGridLayout(follow);
    fl->addWidget(new QLabel(QStringLiteral("Interroger la radio toutes les"), follow), 0, 0);
    fl->addWidget(m_poll, 0, 1);
    fl->addWidget(new QLabel(QStringLiteral("Mode noté pour PKTUSB / PKTLSB"), follow), 1, 0);
    fl->addWidget(m_dataMode, 1, 1);
    auto *note = new QLabel(QStringLiteral("En « Temps réel », la saisie prend la bande et le mode de la radio ; "
                                           "vous pouvez toujours les changer à la main."), follow);
    note->setWordWrap(true);
    fl->addWidget(note, 2, 0, 1, 3);
    fl->setColumnStretch(2, 1);

    m_test = new QPushButton(QStringLiteral("Tester"), this);
    m_test->setObjectName(QStringLiteral("RigTestBtn"));
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("RigTestLabel"));
    m_result->setWordWrap(true);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(m_test);
    testRow->addWidget(m_result, 1);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_enabled);
    root->addWidget(which);
    root->addWidget(follow);
    root->addLayout(testRow);
    root->addStretch(1);

    connect(m_enabled, &QCheckBox::toggled, this, &RigSetupPage::enableControls);
    // Only m_managed needs connecting: both radio buttons share a parent and are auto-exclusive,
    // so choosing m_external also toggles m_managed off.
    connect(m_managed, &QRadioButton::toggled, this, &RigSetupPage::enableControls);
    connect(m_test, &QPushButton::clicked, this, &RigSetupPage::TestBtnClick);
    // Defaults are shown at once so every widget holds a valid value before any load; this also
    // seeds the model combo with the dummy item.
    showValues(RigSettings());

    // The model list from "rigctl -l", read once without waiting; the
    // process belongs to the program, so a page closed meanwhile is no harm.
    static QList<RigModel> models;
    if (!models.isEmpty()) {
        // A cached list is used at once with model 1 selected; a stored model replaces that choice
        // when load() runs.
        fillModels(models, 1);
    } else if (const QString rigctl = QStandardPaths::findExecutable(QStringLiteral("rigctl")); !rigctl.isEmpty()) {
        // Parented to the application, not the page, so the process and its handler outlive a page
        // closed meanwhile; the handler deletes it after it finishes.
        auto *list = new QProcess(QCoreApplication::instance());
        // The QPointer turns null if the page is destroyed first, so the result is still cached
        // but not shown.
        QPointer<RigSetupPage> self(this);
        connect(list, &QProcess::finished, list, [self, list] {
            // Cached even when the page is gone, so later pages skip running rigctl; an empty
            // parse leaves the cache empty and the next page runs it again.
            models = parseRigList(list->readAllStandardOutput());
            if (self)
                self->fillModels(models, self->m_model->currentData().toInt());
            list->deleteLater();
        });
        list->start(rigctl, {QStringLiteral("-l")});
    }
}

// Replaces the items with one line per model, its number kept as item data, then reselects
// current; a number not in the list is left as edit text so values() still parses it. An empty
// list leaves the combo untouched.
void RigSetupPage::fillModels(const QList<RigModel> &models, int current)
{
    if (models.isEmpty())
        return;
    m_model->clear();
    for (const RigModel &m : models)
        m_model->addItem(QStringLiteral("%1 %2 (%3)").arg(m.maker, m.model).arg(m.number), m.number);
    const int at = m_model->findData(current);
    if (at >= 0)
        m_model->setCurrentIndex(at);
    else
        m_model->setEditText(QString::number(current));
}

void RigSetupPage::enableControls()
{
    // The host only matters for an external rigctld and the model, device, speed and options only
    // for a managed one; port and polling apply to both, and all these widgets go grey while
    // following is off.
    const bool on = m_enabled->isChecked();
    const bool managed = m_managed->isChecked();
    m_external->setEnabled(on);
    m_managed->setEnabled(on);
    m_host->setEnabled(on && !managed);
    m_port->setEnabled(on);
    for (QWidget *w : std::initializer_list<QWidget *>{m_model, m_device, m_speed, m_extra})
        w->setEnabled(on && managed);
    m_poll->setEnabled(on);
    m_dataMode->setEnabled(on);
}

void RigSetupPage::showValues(const RigSettings &r)
{
    m_enabled->setChecked(r.enabled);
    (r.managed ? m_managed : m_external)->setChecked(true);
    m_host->setText(r.host);
    m_port->setValue(r.port);
    m_poll->setValue(r.pollMs);
    // With an empty combo, as while rigctl is still listing or is absent, one dummy item with
    // number 1 is added; a stored model not in the list is shown as its number, e.g. model 2 shows
    // "2".
    if (m_model->count() == 0 || m_model->findData(r.rig.model) < 0) {
        if (m_model->count() == 0)
            m_model->addItem(QStringLiteral("Hamlib Dummy (1)"), 1);
        const int at = m_model->findData(r.rig.model);
        if (at >= 0)
            m_model->setCurrentIndex(at);
        else
            m_model->setEditText(QString::number(r.rig.model));
    } else {
        // Here the model is known to be listed, so findData cannot return -1.
        m_model->setCurrentIndex(m_model->findData(r.rig.model));
    }
    m_device->setText(r.rig.device);
    m_speed->setValue(r.rig.speed);
    m_extra->setText(r.rig.extra);
    // On an editable combo this also shows a mode that is not among the items.
    m_dataMode->setCurrentText(r.dataMode);
    enableControls();
}

// Validation only runs when following is on: an external rigctld needs a host and a managed one
// needs rigctldArguments to accept the rig settings. On failure problem gets the message and
// nullopt is returned.
std::optional<RigSettings> RigSetupPage::values(QString *problem) const
{
    RigSettings r;
    r.enabled = m_enabled->isChecked();
    r.managed = m_managed->isChecked();
    r.host = m_host->text().trimmed();
    r.port = quint16(m_port->value());
    r.pollMs = m_poll->value();
    // The model: the item chosen, or a number typed.
    const QString typed = m_model->currentText();
    // The displayed line is matched, e.g. "Hamlib Dummy (1)" yields item data 1; typed "1035"
    // matches no line and is parsed as a number.
    const int at = m_model->findText(typed);
    if (at >= 0) {
        r.rig.model = m_model->itemData(at).toInt();
    } else {
        bool ok = false;
        r.rig.model = typed.trimmed().toInt(&ok);
        // Unparsable text gives model 0 here; for a managed setup that value goes on to
        // rigctldArguments.
        if (!ok)
            r.rig.model = 0;
    }
    r.rig.device = m_device->text().trimmed();
    r.rig.speed = m_speed->value();
    r.rig.extra = m_extra->text().trimmed();
    // One port field serves both the external rigctld and the one the program starts.
    r.rig.port = r.port;
    r.dataMode = m_dataMode->currentText().trimmed().toUpper();
    // Disabled settings come back unchecked, even with an empty data mode, so switching following
    // off never blocks saving.
    if (!r.enabled)
        return r;
    if (!r.managed && r.host.isEmpty()) {
        *problem = QStringLiteral("Radio : indiquez l'adresse de rigctld (127.0.0.1 s'il tourne sur ce PC).");
        return std::nullopt;
    }
    if (r.managed) {
        QString why;
        if (!rigctldArguments(r.rig, &why)) {
            *problem = QStringLiteral("Radio : ") + why;
            return std::nullopt;
        }
    }
    if (r.dataMode.isEmpty())
        r.dataMode = RigSettings().dataMode;
    return r;
}

void RigSetupPage::load()
{
    Settings s;
    showValues(readRigSettings(s));
}

QString RigSetupPage::check() const
{
    QString problem;
    values(&problem);
    return problem;
}

void RigSetupPage::store()
{
    QString problem;
    const auto r = values(&problem);
    // Invalid values are neither written nor applied; check() is what reports them.
    if (!r)
        return;
    Settings s;
    writeRigSettings(s, *r);
    RigService *service = RigService::instance();
    // The service is only given the settings when they differ from the ones it holds, so saving an
    // unchanged page makes no apply call.
    if (!(service->settings() == *r))
        service->apply(*r);
}

void RigSetupPage::TestBtnClick()
{
    QString problem;
    auto r = values(&problem);
    if (!r) {
        m_result->setText(problem);
        return;
    }
    // Forced on so the link is tested even with following unchecked; the stored settings are not
    // touched.
    r->enabled = true;
    // A probe still running is deleted before a new one starts; m_probe is a QPointer, so one
    // already gone reads as null.
    delete m_probe;
    m_probe = new RigProbe(*r, this);
    // The button stays off until the probe's callback reports, so tests cannot overlap.
    m_test->setEnabled(false);
    m_result->setText(QStringLiteral("Test en cours…"));
    m_probe->run([this](bool ok, const QString &text) {
        m_result->setText(ok ? text : QStringLiteral("Échec : ") + text);
        m_test->setEnabled(true);
        if (m_probe)
            m_probe->deleteLater();
    });
}

QString RigSetupPage::testResult() const
{
    return m_result->text();
}

} // namespace trafi::rig
