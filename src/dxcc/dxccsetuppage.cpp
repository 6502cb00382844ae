/*
 * Builds the setup page for the address the country file is downloaded from: a group holding a
 * line edit and a note. load() fills the edit from the "Divers" settings section, check()
 * validates it, and store() writes it back. ctyAddressKey() names the one settings key that load()
 * and store() share, and check() relies on ctyAddressUrl() for what counts as a usable address.
 */
#include "dxcc/dxccsetuppage.h"

#include "ui/settings.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace trafi {

QUrl ctyAddressUrl(const QString &text)
{
    // Trimming first lets an address with stray spaces around it pass.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return {};
    return url;
}

QString ctyAddressKey() { return QStringLiteral("CtyAddress"); }

DxccSetupPage::DxccSetupPage(QWidget *parent) : SetupPage(parent)
{
    setObjectName(QStringLiteral("DxccSetupPage"));
    auto *group = new QGroupBox(QStringLiteral("Fichier de contrées"), this);
    group->setObjectName(QStringLiteral("CtyGroup"));
    m_address = new QLineEdit(group);
    m_address->setObjectName(QStringLiteral("CtyAddressEdit"));
    m_address->setPlaceholderText(QStringLiteral("https://.../cty.csv"));
    auto *note = new QLabel(QStringLiteral("Adresse d'où télécharger le fichier de contrées (cty.csv ou cty.dat) qui "
                                           "met à jour la liste du DXCC : fenêtre « Contrées du DXCC », bouton "
                                           "« Fichier de contrées... »."),
                            group);
    note->setWordWrap(true);
    auto *gl = new QVBoxLayout(group);
    gl->addWidget(new QLabel(QStringLiteral("Adresse du fichier"), group));
    gl->addWidget(m_address);
    gl->addWidget(note);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(group);
    lay->addStretch(1);
}

void DxccSetupPage::load()
{
    // An absent key reads as an empty text, so the field starts blank.
    m_address->setText(Settings().readString(QStringLiteral("Divers"), ctyAddressKey(), QString()));
}

QString DxccSetupPage::check() const
{
    // A blank field is accepted, so having no address at all is allowed. Only non-blank text that
    // ctyAddressUrl() rejects produces the message, and an empty return means the page passes.
    if (m_address->text().trimmed().isEmpty() || !ctyAddressUrl(m_address->text()).isEmpty())
        return {};
    return QStringLiteral("L'adresse du fichier de contrées doit être une adresse http:// ou https:// complète.");
}

void DxccSetupPage::store()
{
    // The trimmed text is stored, so the next load() shows it without the typed spaces.
    Settings().writeString(QStringLiteral("Divers"), ctyAddressKey(), m_address->text().trimmed());
}

} // namespace trafi
