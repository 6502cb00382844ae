/*
 * Dialog that updates the DXCC prefix list from a country file chosen on disk or downloaded over
 * http or https. Every source ends in loadBytes, which parses the data with readCtyFile into
 * m_file. replan then computes m_merge with mergeCtyFile against m_list, refills the change tree
 * and enables Apply only when the merge changes something. The remove-missing check box re-runs
 * replan, and ApplyClick saves m_merge through applyCtyMerge, emits listChanged and replans. While
 * a download runs, m_reply is non-null, the download button aborts instead, and the file button
 * and Apply are disabled.
 */
#include "dxcc/ctyform.h"

#include "dxcc/dxcclist.h"
#include "dxcc/dxccsetuppage.h"
#include "dxcc/dxcctexts.h"
#include "ui/interaction.h"
#include "ui/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace trafi {

namespace {

// Settings section holding the last download address; it is read in the constructor and written at
// each download.
const QString kDivers = QStringLiteral("Divers");
const QString kAttention = QStringLiteral("Attention !");
constexpr int kShownLines = 2000;        // lines shown per section; the rest are counted
constexpr int kDownloadTimeoutMs = 60000; // a server that stops answering

// Returns one for exactly one, and otherwise many with %1 replaced by n: plural(3, "1 contrée",
// "%1 contrées") gives "3 contrées".
QString plural(qsizetype n, const QString &one, const QString &many) { return n == 1 ? one : many.arg(n); }

// Reorders an eight-character version into day/month/year by position: characters 6-7, then 4-5,
// then 0-3. Any other length, including an empty version, gives an empty text, and replan then
// leaves the version out.
QString versionText(const QString &version)
{
    if (version.size() != 8)
        return {};
    return QStringLiteral("%1/%2/%3").arg(version.mid(6, 2), version.mid(4, 2), version.left(4));
}

} // namespace

// Builds the widgets, restores the saved download address, and shows either the list's counts or,
// in red, the warning m_list gives about its special-callsign file. The dialog deletes itself when
// closed, so no pointer to it may be used after that.
TCtyForm::TCtyForm(DxccList &list, const QString &directory, QWidget *parent)
    : QDialog(parent), m_list(list), m_directory(directory)
{
    setObjectName(QStringLiteral("TCtyForm"));
    setWindowTitle(QStringLiteral("Mise à jour de la liste du DXCC"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *intro = new QLabel(QStringLiteral("Choisissez un fichier de contrées (cty.dat ou cty.csv) ou téléchargez-le. "
                                            "Les changements sont montrés avant d'être enregistrés dans Dxcc.dta."),
                             this);
    intro->setWordWrap(true);

    m_fileEdit = new QLineEdit(this);
    m_fileEdit->setObjectName(QStringLiteral("FileEdit"));
    m_fileEdit->setReadOnly(true);
    m_fileBtn = new QPushButton(QStringLiteral("Fichier..."), this);
    m_fileBtn->setObjectName(QStringLiteral("FileBtn"));
    m_fileBtn->setToolTip(QStringLiteral("Lire un fichier cty.dat ou cty.csv"));
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("AddressEdit"));
    m_address->setPlaceholderText(QStringLiteral("http://.../cty.csv"));
    m_address->setToolTip(QStringLiteral("Adresse du fichier de contrées (http ou https)"));
    m_downloadBtn = new QPushButton(QStringLiteral("Télécharger"), this);
    m_downloadBtn->setObjectName(QStringLiteral("DownloadBtn"));
    m_downloadBtn->setToolTip(QStringLiteral("Télécharger le fichier de contrées depuis cette adresse"));
    // Settings can throw SettingsError; the dialog still opens with an empty address.
    try {
        m_address->setText(Settings().readString(kDivers, ctyAddressKey(), QString()));
    } catch (const SettingsError &) {
        // An empty address: the operator types it.
    }

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setWordWrap(true);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("ChangesTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setColumnCount(1);

    m_removeMissing = new QCheckBox(QStringLiteral("Retirer les contrées absentes du fichier"), this);
    m_removeMissing->setObjectName(QStringLiteral("RemoveMissingBox"));
    m_apply = new QPushButton(QStringLiteral("&Appliquer"), this);
    m_apply->setObjectName(QStringLiteral("ApplyBtn"));
    m_apply->setToolTip(QStringLiteral("Enregistrer la nouvelle liste (copie de sauvegarde dans Dxcc.bak)"));
    // Apply stays off until a loaded file yields a plan that changes something.
    m_apply->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("&Fermer"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Fichier :"), this), 0, 0);
    grid->addWidget(m_fileEdit, 0, 1);
    grid->addWidget(m_fileBtn, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Adresse :"), this), 1, 0);
    grid->addWidget(m_address, 1, 1);
    grid->addWidget(m_downloadBtn, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_removeMissing);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(intro);
    lay->addLayout(grid);
    lay->addWidget(m_status);
    lay->addWidget(m_tree, 1);
    lay->addLayout(buttons);
    resize(560, 440);

    // The manager is parented to the dialog, so it is deleted together with the dialog.
    m_net = new QNetworkAccessManager(this);
    connect(m_fileBtn, &QPushButton::clicked, this, &TCtyForm::FileBtnClick);
    connect(m_downloadBtn, &QPushButton::clicked, this, &TCtyForm::DownloadBtnClick);
    connect(m_apply, &QPushButton::clicked, this, &TCtyForm::ApplyClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Toggling the box re-plans the merge with the new removeMissing option without parsing the
    // file again.
    connect(m_removeMissing, &QCheckBox::toggled, this, [this] { replan(); });
    // A damaged DxccCall.dta is said here, where the operator can replace it.
    const QString warning = m_list.exceptionsWarning();
    setStatus(warning.isEmpty() ? QStringLiteral("La liste compte %1 préfixes et %2 indicatifs particuliers.")
                                      .arg(m_list.count())
                                      .arg(m_list.exceptionCount())
                                : warning,
              !warning.isEmpty());
}

// A download still running is aborted before the dialog's members go away.
TCtyForm::~TCtyForm()
{
    if (m_reply)
        m_reply->abort();
}

QString TCtyForm::statusText() const { return m_status->text(); }

// An error shows in dark red; any other status clears the style sheet back to the default.
void TCtyForm::setStatus(const QString &text, bool error)
{
    m_status->setText(text);
    m_status->setStyleSheet(error ? QStringLiteral("color: #a00000;") : QString());
}

// The size is read from the path before opening, so an oversized file is refused without being
// read into memory.
bool TCtyForm::loadFile(const QString &path)
{
    QFile f(path);
    if (f.size() > kCtyFileMaxBytes) {
        setStatus(QStringLiteral("Ce fichier est trop gros pour être un fichier de contrées."), true);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        setStatus(QStringLiteral("Le fichier %1 ne peut pas être lu : %2.").arg(QFileInfo(path).fileName(),
                                                                                 f.errorString()),
                  true);
        return false;
    }
    // The full path is shown as the source.
    return loadBytes(f.readAll(), path);
}

// The source is shown even when the bytes are refused. On failure the plan is cleared and the tree
// emptied. m_file keeps its old content, but with m_loaded false, replan, fillTree and ApplyClick
// ignore it.
bool TCtyForm::loadBytes(const QByteArray &bytes, const QString &source)
{
    CtyFile file;
    QString error;
    m_fileEdit->setText(source);
    if (!readCtyFile(bytes, &file, &error)) {
        m_loaded = false;
        m_merge = {};
        fillTree();
        setStatus(error, true);
        return false;
    }
    // On success the previous file is replaced and the merge is planned at once.
    m_file = std::move(file);
    m_loaded = true;
    replan();
    return true;
}

// Recomputes the whole plan from m_file and the current m_list each time, so the plan follows both
// the check box and whatever m_list holds after Apply.
void TCtyForm::replan()
{
    if (!m_loaded)
        return;
    m_merge = mergeCtyFile(m_list, m_file, {.removeMissing = m_removeMissing->isChecked()});
    fillTree();
    // Example status: "cty.csv : 346 contrées, 2 lignes illisibles ignorées.", with ". La liste
    // est déjà à jour." in place of the final "." when nothing changes.
    QString text = QStringLiteral("%1 : %2")
                       .arg(m_file.format == CtyFile::Format::Dat ? QStringLiteral("cty.dat")
                                                                  : QStringLiteral("cty.csv"),
                            plural(qsizetype(m_file.entities.size()), QStringLiteral("1 contrée"),
                                   QStringLiteral("%1 contrées")));
    const QString date = versionText(m_file.version);
    if (!date.isEmpty())
        text += QStringLiteral(", version du %1").arg(date);
    if (!m_file.skipped.empty())
        text += QStringLiteral(", ")
                + plural(qsizetype(m_file.skipped.size()), QStringLiteral("1 ligne illisible ignorée"),
                         QStringLiteral("%1 lignes illisibles ignorées"));
    text += m_merge.changesAnything() ? QStringLiteral(".") : QStringLiteral(". La liste est déjà à jour.");
    setStatus(text, false);
    // Apply follows the plan: it is off when the file brings no change.
    m_apply->setEnabled(m_merge.changesAnything());
}

// Gives the top-level row texts in display order, counts included, such as "Préfixes ajoutés (3)".
QStringList TCtyForm::sectionTitles() const
{
    QStringList out;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        out << m_tree->topLevelItem(i)->text(0);
    return out;
}

// Rebuilds the tree from scratch; with nothing loaded the tree stays empty.
void TCtyForm::fillTree()
{
    m_tree->clear();
    if (!m_loaded)
        return;
    // Adds one bold top-level row titled with the line count, with at most kShownLines children;
    // an empty list adds no row. Example: 2500 lines show 2000 children and a last row "... et 500
    // autres".
    auto section = [this](const QString &title, const QStringList &lines) {
        if (lines.isEmpty())
            return;
        auto *top = new QTreeWidgetItem(m_tree, {QStringLiteral("%1 (%2)").arg(title).arg(lines.size())});
        QFont bold = top->font(0);
        bold.setBold(true);
        top->setFont(0, bold);
        QList<QTreeWidgetItem *> children;
        for (qsizetype i = 0; i < lines.size() && i < kShownLines; ++i)
            children << new QTreeWidgetItem({lines[i]});
        if (lines.size() > kShownLines)
            children << new QTreeWidgetItem({QStringLiteral("... et %1 autres").arg(lines.size() - kShownLines)});
        top->addChildren(children);
    };
    QStringList skipped;
    for (const auto &s : m_file.skipped)
        skipped << QStringLiteral("Ligne %1 : %2").arg(s.line).arg(s.reason);
    QStringList moved;
    for (const auto &mv : m_merge.prefixesMoved)
        moved << QStringLiteral("%1 : %2 \u2192 %3").arg(mv.prefix, mv.from, mv.to);
    QStringList calls;
    if (m_merge.exceptionsAdded)
        calls << plural(m_merge.exceptionsAdded, QStringLiteral("1 ajouté"), QStringLiteral("%1 ajoutés"));
    if (m_merge.exceptionsRemoved)
        calls << plural(m_merge.exceptionsRemoved, QStringLiteral("1 retiré"), QStringLiteral("%1 retirés"));
    if (m_merge.exceptionsChanged)
        calls << plural(m_merge.exceptionsChanged, QStringLiteral("1 modifié"), QStringLiteral("%1 modifiés"));

    // Sections appear in this fixed order. The special-callsign counts follow as a single row with
    // no children.
    section(QStringLiteral("Lignes illisibles, ignorées"), skipped);
    section(QStringLiteral("Entrées laissées de côté"), m_merge.problems);
    section(QStringLiteral("Contrées ajoutées"), m_merge.entitiesAdded);
    section(QStringLiteral("Contrées retirées"), m_merge.entitiesRemoved);
    section(QStringLiteral("Contrées absentes du fichier, conservées"), m_merge.entitiesMissing);
    section(QStringLiteral("Préfixes déplacés"), moved);
    section(QStringLiteral("Préfixes ajoutés"), m_merge.prefixesAdded);
    section(QStringLiteral("Préfixes retirés"), m_merge.prefixesRemoved);
    section(QStringLiteral("Zones ou continent changés"), m_merge.prefixesChanged);
    if (!calls.isEmpty()) {
        auto *top = new QTreeWidgetItem(
            m_tree, {QStringLiteral("Indicatifs particuliers : %1").arg(calls.join(QStringLiteral(", ")))});
        QFont bold = top->font(0);
        bold.setBold(true);
        top->setFont(0, bold);
    }
    // Small sections open, long ones closed.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_tree->topLevelItem(i);
        // Rows with 1 to 12 children open. Longer ones and the childless callsign row stay closed.
        top->setExpanded(top->childCount() > 0 && top->childCount() <= 12);
    }
}

// An empty path means the operator cancelled the chooser, and nothing changes.
void TCtyForm::FileBtnClick()
{
    const QString path = UI().openFileName(this, QStringLiteral("Choisir un fichier de contrées"), m_directory,
                                           QStringLiteral("Fichiers de contrées (*.dat *.csv);;Tous les fichiers (*)"),
                                           QStringLiteral("dat"));
    if (!path.isEmpty())
        loadFile(path);
}

// Turns a QNetworkReply error code into a French message. The network errors listed in the switch
// come first, then an HTTP status of 400 or more, and anything else falls back to systemText.
// Example: a 404 reply gives "... le serveur répond par l'erreur 404." followed by the advice to
// check the connection and address.
QString TCtyForm::downloadErrorText(int networkError, int httpStatus, const QString &systemText)
{
    const QString check = QStringLiteral(" Vérifiez la connexion à Internet et l'adresse.");
    switch (QNetworkReply::NetworkError(networkError)) {
    case QNetworkReply::OperationCanceledError: return QStringLiteral("Téléchargement interrompu.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Téléchargement impossible : le serveur est introuvable.") + check;
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Téléchargement impossible : le serveur refuse la connexion.") + check;
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Téléchargement impossible : le serveur ne répond pas.") + check;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("Téléchargement impossible : pas de connexion à Internet.");
    default: break;
    }
    if (httpStatus >= 400)
        return QStringLiteral("Téléchargement impossible : le serveur répond par l'erreur %1.").arg(httpStatus)
               + check;
    return QStringLiteral("Téléchargement impossible : %1.").arg(systemText) + check;
}

void TCtyForm::DownloadBtnClick()
{
    // While a download runs, the button reads "Interrompre". A second click aborts the download,
    // and downloadFinished then reports it and resets the buttons.
    if (m_reply) {
        m_reply->abort();
        return;
    }
    const QString text = m_address->text().trimmed();
    const QUrl url = ctyAddressUrl(text);
    // ctyAddressUrl gives an empty URL for text it refuses, which stops here before anything is
    // saved.
    if (url.isEmpty()) {
        setStatus(QStringLiteral("Entrez l'adresse http ou https du fichier de contrées."), true);
        return;
    }
    try {
        // The address is saved before the request is made, so it is kept even if the download
        // fails.
        Settings().writeString(kDivers, ctyAddressKey(), text);
    } catch (const SettingsError &) {
        // Kept for this time only.
    }
    QNetworkRequest request(url);
    // The transfer is abandoned after 60 s without data.
    request.setTransferTimeout(kDownloadTimeoutMs);
    // Redirects are followed except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // This is reset for each download and set only by the progress handler below, so
    // downloadFinished can tell a size abort from an operator abort.
    m_tooBig = false;
    m_reply = m_net->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // The limit is enforced on the bytes actually received, because the total the server
        // announces is ignored. m_reply is tested because it may already be null.
        if (received > kCtyFileMaxBytes && m_reply) {
            m_tooBig = true;
            m_reply->abort();
        } else {
            setStatus(QStringLiteral("Téléchargement... %1 Ko reçus").arg(received / 1024));
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &TCtyForm::downloadFinished);
    m_downloadBtn->setText(QStringLiteral("Interrompre"));
    // File loading and Apply are blocked while the reply is in flight, so m_file and m_merge
    // cannot change under it.
    m_fileBtn->setEnabled(false);
    m_apply->setEnabled(false);
    setStatus(QStringLiteral("Téléchargement de %1...").arg(url.toDisplayString()));
}

void TCtyForm::downloadFinished()
{
    // m_reply is cleared first so the button starts a new request again. The reply is freed with
    // deleteLater because this method runs from that reply's own finished signal.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    m_downloadBtn->setText(QStringLiteral("Télécharger"));
    m_fileBtn->setEnabled(true);
    if (!reply)
        return;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An HTTP status of 400 or more counts as a failure even when Qt reports no network error.
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        const QString text = m_tooBig ? QStringLiteral("Téléchargement interrompu : ce fichier est trop gros pour "
                                                       "être un fichier de contrées.")
                                      : downloadErrorText(reply->error(), status, reply->errorString());
        // The earlier plan, if any, still holds, so Apply returns to the state it had before the
        // download.
        m_apply->setEnabled(m_loaded && m_merge.changesAnything());
        setStatus(text, true);
        return;
    }
    // The URL shown as the source is the reply's, which after redirects can differ from the typed
    // address.
    loadBytes(reply->readAll(), reply->url().toDisplayString());
}

// Does nothing without a plan that changes something, and the operator must confirm before the
// list is saved.
void TCtyForm::ApplyClick()
{
    if (!m_loaded || !m_merge.changesAnything())
        return;
    if (!UI().question(this, dxccSaveQuestionTitle(), dxccSaveQuestion()))
        return;
    QString error;
    bool ok;
    {
        // The wait cursor is restored before any message box is shown.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ok = applyCtyMerge(m_list, m_merge, m_directory, &error);
        QApplication::restoreOverrideCursor();
    }
    if (!ok) {
        UI().warning(this, kAttention, error);
        setStatus(error, true);
        return;
    }
    // listChanged is emitted only after a successful save.
    emit listChanged();
    UI().information(this, QStringLiteral("Information"),
                     QStringLiteral("La liste du DXCC a été mise à jour : %1 préfixes, %2 indicatifs particuliers. "
                                    "L'ancienne liste est gardée dans Dxcc.bak.")
                         .arg(m_list.count())
                         .arg(m_list.exceptionCount()));
    // Re-plans against m_list as it stands after the save, which refreshes the tree, the status
    // and the Apply button.
    replan();
}

} // namespace trafi
