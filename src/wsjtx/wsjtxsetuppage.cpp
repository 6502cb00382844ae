/*
 * Builds the WSJT-X setup page and moves one LinkSettings value in and out of its controls. The
 * controls are a main checkbox, a listening address and port, a list of forward targets, a follow
 * checkbox and three colour buttons. showValues copies a LinkSettings into the controls and
 * values() reads them back, checking the address and each forward line, so load, check and store
 * all go through that pair. Each colour is kept in a "colour" property on its button; paint sets
 * it, and pickColour and values() read it back. enableControls runs after every showValues and on
 * each toggle of the two checkboxes.
 */
#include "wsjtx/wsjtxsetuppage.h"

#include "ui/interaction.h"
#include "ui/settings.h"
#include "wsjtx/linkservice.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace trafi::wsjtx {

WsjtxSetupPage::WsjtxSetupPage(QWidget *parent) : SetupPage(parent)
{
    setObjectName(QStringLiteral("WsjtxPage"));
    m_enabled = new QCheckBox(QStringLiteral("Recevoir les QSO de WSJT-X ou de JTDX"), this);
    m_enabled->setObjectName(QStringLiteral("WsjtxEnabledCheck"));

    auto *where = new QGroupBox(QStringLiteral(" Réception "), this);
    m_address = new QLineEdit(where);
    m_address->setObjectName(QStringLiteral("WsjtxAddressEdit"));
    m_port = new QSpinBox(where);
    m_port->setObjectName(QStringLiteral("WsjtxPortSpin"));
    // The range 1..65535 keeps the value inside quint16, which values() casts to without a further
    // check.
    m_port->setRange(1, 65535);
    auto *note = new QLabel(QStringLiteral(
        "L'adresse et le port du \"UDP Server\" réglés dans WSJT-X (127.0.0.1 et 2237 d'origine). "
        "Une adresse de groupe multicast (239.255.0.1 par exemple) permet à plusieurs programmes "
        "de recevoir les mêmes messages ; le groupe est rejoint sur toutes les interfaces."), where);
    note->setWordWrap(true);
    auto *wl = new QGridLayout(where);
    wl->addWidget(new QLabel(QStringLiteral("Adresse"), where), 0, 0);
    wl->addWidget(m_address, 0, 1);
    wl->addWidget(new QLabel(QStringLiteral("Port"), where), 0, 2);
    wl->addWidget(m_port, 0, 3);
    wl->addWidget(note, 1, 0, 1, 4);
    wl->setColumnStretch(1, 1);

    auto *fw = new QGroupBox(QStringLiteral(" Renvoyer chaque message vers "), this);
    m_forward = new QPlainTextEdit(fw);
    m_forward->setObjectName(QStringLiteral("WsjtxForwardEdit"));
    m_forward->setPlaceholderText(QStringLiteral("127.0.0.1:2238"));
    // The height is four text lines plus 12 pixels of frame: with a 15-pixel line spacing the box
    // is 72 pixels high.
    m_forward->setFixedHeight(m_forward->fontMetrics().lineSpacing() * 4 + 12);
    auto *fwNote = new QLabel(QStringLiteral("Une adresse:port par ligne (GridTracker, un autre carnet...)."), fw);
    fwNote->setWordWrap(true);
    auto *fl = new QVBoxLayout(fw);
    fl->addWidget(m_forward);
    fl->addWidget(fwNote);

    m_follow = new QCheckBox(QStringLiteral("La saisie des QSO suit WSJT-X (indicatif, bande et mode)"), this);
    m_follow->setObjectName(QStringLiteral("WsjtxFollowCheck"));

    auto *colours = new QGroupBox(QStringLiteral(" Couleurs dans WSJT-X "), this);
    m_highlight = new QCheckBox(QStringLiteral("Colorer les indicatifs décodés selon le carnet"), colours);
    m_highlight->setObjectName(QStringLiteral("WsjtxHighlightCheck"));
    // Each colour button gets its object name, a 70-pixel width and the colours group as parent;
    // its colour comes later from paint.
    auto button = [colours](const char *name) {
        auto *b = new QPushButton(colours);
        b->setObjectName(QLatin1String(name));
        b->setFixedWidth(70);
        return b;
    };
    m_newDxcc = button("WsjtxNewDxccColour");
    m_newBand = button("WsjtxNewBandColour");
    m_worked = button("WsjtxWorkedColour");
    auto *cl = new QGridLayout(colours);
    cl->addWidget(m_highlight, 0, 0, 1, 2);
    cl->addWidget(new QLabel(QStringLiteral("Nouvelle contrée"), colours), 1, 0);
    cl->addWidget(m_newDxcc, 1, 1);
    cl->addWidget(new QLabel(QStringLiteral("Nouvelle bande pour la contrée"), colours), 2, 0);
    cl->addWidget(m_newBand, 2, 1);
    cl->addWidget(new QLabel(QStringLiteral("Station déjà contactée"), colours), 3, 0);
    cl->addWidget(m_worked, 3, 1);
    cl->setColumnStretch(2, 1);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_enabled);
    root->addWidget(where);
    root->addWidget(fw);
    root->addWidget(m_follow);
    root->addWidget(colours);
    root->addStretch(1);

    // b is captured by value, so each lambda opens the picker for its own button.
    for (QPushButton *b : {m_newDxcc, m_newBand, m_worked})
        connect(b, &QPushButton::clicked, this, [this, b] { pickColour(b); });
    connect(m_enabled, &QCheckBox::toggled, this, &WsjtxSetupPage::enableControls);
    // Both checkboxes rerun enableControls because the colour buttons depend on the two together.
    connect(m_highlight, &QCheckBox::toggled, this, &WsjtxSetupPage::enableControls);
    // Filling from a default-constructed LinkSettings gives every colour button a colour property
    // and sets the enabled state before load() brings the stored values.
    showValues(LinkSettings());
}

void WsjtxSetupPage::paint(QPushButton *button, const QColor &c)
{
    // The property is the only place the colour is kept; the style sheet only shows it.
    button->setProperty("colour", c);
    button->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

void WsjtxSetupPage::pickColour(QPushButton *button)
{
    bool ok = false;
    // The picker starts on the button's current colour. When it is dismissed, ok stays false and
    // the button is left as it was.
    const QColor c = UI().chooseColor(this, button->property("colour").value<QColor>(), &ok);
    if (ok && c.isValid())
        paint(button, c);
}

void WsjtxSetupPage::enableControls()
{
    const bool on = m_enabled->isChecked();
    // These five follow only the main checkbox.
    for (QWidget *w : std::initializer_list<QWidget *>{m_address, m_port, m_forward, m_follow, m_highlight})
        w->setEnabled(on);
    // The colour buttons need both checkboxes: with the link on and highlight off, they stay
    // greyed.
    for (QPushButton *b : {m_newDxcc, m_newBand, m_worked})
        b->setEnabled(on && m_highlight->isChecked());
}

void WsjtxSetupPage::showValues(const LinkSettings &l)
{
    m_enabled->setChecked(l.enabled);
    m_address->setText(l.address);
    m_port->setValue(l.port);
    QStringList lines;
    for (const Endpoint &e : l.forward)
        lines << endpointText(e);
    m_forward->setPlainText(lines.join(u'\n'));
    m_follow->setChecked(l.followStatus);
    m_highlight->setChecked(l.highlight);
    paint(m_newDxcc, l.newDxcc);
    paint(m_newBand, l.newBand);
    paint(m_worked, l.workedBefore);
    // m_interfaces has no control on this page. It is kept so values() hands it back unchanged and
    // store() does not drop it.
    m_interfaces = l.interfaces;
    // Needed because setChecked emits toggled only when the state actually changes.
    enableControls();
}

std::optional<LinkSettings> WsjtxSetupPage::values(QString *problem) const
{
    LinkSettings l;
    l.enabled = m_enabled->isChecked();
    l.address = m_address->text().trimmed();
    l.port = quint16(m_port->value());
    l.interfaces = m_interfaces;
    // QHostAddress parses only IP literals. An empty field or a host name such as "localhost" is
    // therefore rejected before any forward line is read.
    if (QHostAddress(l.address).isNull()) {
        *problem = QStringLiteral("WSJT-X : l'adresse de réception \"%1\" n'est pas une adresse IP.").arg(l.address);
        return std::nullopt;
    }
    const QStringList lines = m_forward->toPlainText().split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const auto e = parseEndpoint(lines[i]);
        if (!e) {
            *problem = QStringLiteral("WSJT-X : la ligne %1 des renvois, \"%2\", n'est pas de la forme adresse:port "
                                      "(127.0.0.1:2238 par exemple).")
                           .arg(i + 1)
                           .arg(lines[i].trimmed());
            return std::nullopt;
        }
        // A repeated endpoint is dropped, keeping its first occurrence and the order of the
        // others.
        if (!l.forward.contains(*e))
            l.forward.append(*e);
    }
    l.followStatus = m_follow->isChecked();
    l.highlight = m_highlight->isChecked();
    l.newDxcc = m_newDxcc->property("colour").value<QColor>();
    l.newBand = m_newBand->property("colour").value<QColor>();
    l.workedBefore = m_worked->property("colour").value<QColor>();
    return l;
}

void WsjtxSetupPage::load()
{
    Settings s;
    showValues(readLinkSettings(s));
}

QString WsjtxSetupPage::check() const
{
    QString problem;
    // values() does all the checking; an empty problem string means every value can be used.
    values(&problem);
    return problem;
}

void WsjtxSetupPage::store()
{
    QString problem;
    const auto l = values(&problem);
    // Invalid input writes nothing here; check() is where the message reaches the operator.
    if (!l)
        return;
    Settings s;
    writeLinkSettings(s, *l);
    LinkService *service = LinkService::instance();
    // Only a running service whose settings differ from the new ones is reconfigured. A stopped
    // service is not touched; the values are only written to the settings.
    if (!service->started() || !(service->settings() == *l)) {
        if (service->started())
            service->apply(*l);
    }
}

} // namespace trafi::wsjtx
