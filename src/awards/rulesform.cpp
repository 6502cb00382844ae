/*
 * A read-only text dialog for award rules. LoadDxccRules fills it from a file in the program's
 * folder, or shows a message when the file cannot be read. Every setText converts CR-LF line ends
 * to LF. When the dialog is hidden by a non-spontaneous hide event, its top-left position is
 * written to the settings under "Divers".
 */
#include "awards/rulesform.h"

#include "awards/awardfiles.h"
#include "ui/interaction.h"
#include "ui/settings.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trafi {

TRulesForm::TRulesForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRulesForm"));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("RulesMemo"));
    m_memo->setReadOnly(true);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *close = new QPushButton(QStringLiteral("&Fermer"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setToolTip(QStringLiteral("Fermer la fenêtre"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_memo, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    lay->addLayout(row);
    resize(640, 520);
}

bool TRulesForm::loadFile(const QString &path)
{
    QFile f(path);
    // On failure the function returns before setText, so the text shown earlier stays in the box.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // A read error after readAll also returns false, so partly read text is never shown.
    if (f.error() != QFileDevice::NoError)
        return false;
    setText(decodeAwardText(bytes));
    return true;
}

void TRulesForm::setText(const QString &text)
{
    QString t = text;
    // CR-LF becomes LF; the missing-file message in LoadDxccRules relies on this for its line
    // break.
    m_memo->setPlainText(t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString TRulesForm::text() const
{
    return m_memo->toPlainText();
}

void TRulesForm::storePosition()
{
    // The settings writes may throw SettingsError. It is caught here, a warning is shown, and the
    // window is still hidden.
    try {
        Settings s;
        s.writeInteger(QStringLiteral("Divers"), QStringLiteral("RufLeft"), x());
        s.writeInteger(QStringLiteral("Divers"), QStringLiteral("RufTop"), y());
    } catch (const SettingsError &) {
        UI().warning(this, SettingsErrorTitle, SettingsWriteErrorText);
    }
}

void TRulesForm::hideEvent(QHideEvent *e)
{
    // Closing and "Fermer" both hide the window: its place is kept then.
    if (!e->spontaneous())
        storePosition();
    QDialog::hideEvent(e);
}

void LoadDxccRules(TRulesForm &form, const QString &programDir, bool lotw)
{
    const QString file = lotw ? QStringLiteral("Lotw.nfo") : QStringLiteral("Dxcc.nfo");
    // The rules title is set only after a successful load. On failure the title names the file in
    // upper case, for example "[DXCC.NFO]".
    if (form.loadFile(QDir(programDir).filePath(file))) {
        form.setWindowTitle(lotw ? QStringLiteral("Règlement du programme LOTW")
                                 : QStringLiteral("Règlement du programme DXCC (2011)"));
        return;
    }
    UI().beep(Interaction::Beep::Warning);
    form.setWindowTitle(QStringLiteral("Fichier [%1] introuvable...").arg(file.toUpper()));
    form.setText(QStringLiteral("Le fichier \"%1\" est introuvable. Il devrait normalement se "
                                "trouver \r\ndans le répertoire de TRAFILOG.")
                     .arg(file));
}

} // namespace trafi
