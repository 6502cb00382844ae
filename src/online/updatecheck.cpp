/*
 * Checks the maker's web site for a short update note. ConnectWebSite creates one TUpdateCheck at
 * a time, tracked through running(). start rotates the saved note, sends the request and returns;
 * replyFinished later saves the body, compares it by MD5 with the previous note and shows it only
 * when it differs. Every path ends in the finished signal, which ConnectWebSite ties to
 * deleteLater. ArmUpdateCheck reuses the main window's start-up timer to run the check once,
 * thirty seconds after start-up.
 */
#include "online/updatecheck.h"

#include "support/win1252.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"
#include "ui/webview.h"
#include "ui/taskdialog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace trafi {

namespace {
// A note is a few lines; anything this long is not one.
constexpr qint64 kMaxNoteBytes = 1 << 20;
const QString kAttention = QStringLiteral("Attention !");
const QString kNotFound = QStringLiteral("Fichier introuvable.");

QPointer<TUpdateCheck> &running()
{
    // The QPointer becomes null when the check is deleted, so after finished a new check can
    // start.
    static QPointer<TUpdateCheck> p;
    return p;
}

QTimer *startupTimer(IShell *shell)
{
    // The timer is found by object name among the main widget's children; null when there is no
    // shell or no such timer.
    QWidget *main = shell ? shell->mainWidget() : nullptr;
    return main ? main->findChild<QTimer *>(QStringLiteral("Timer")) : nullptr;
}
} // namespace

UpdateNoteTexts SplitUpdateNote(const QString &note)
{
    // "Title\r\nBody" gives "Title" and "Body"; only the one CR before the first LF is removed,
    // and later lines keep theirs.
    const qsizetype lf = note.indexOf(QLatin1Char('\n'));
    if (lf < 0)
        return {QString(), note};
    QString first = note.left(lf);
    if (first.endsWith(QLatin1Char('\r')))
        first.chop(1);
    return {first, note.mid(lf + 1)};
}

QByteArray FileMd5Hex(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Md5);
    // Reads the file in one pass through the device; a file that cannot be opened and a failed
    // read both give an empty result.
    if (!h.addData(&f))
        return {};
    return h.result().toHex();
}

QString UpdateSiteAddress()
{
    // A settings error is read as no site configured.
    try {
        return Settings().readString(QStringLiteral("Divers"), QStringLiteral("UpdateSite"), QString()).trimmed();
    } catch (const SettingsError &) {
        return {};
    }
}

QUrl UpdateNoteUrl(const QString &site)
{
    if (site.trimmed().isEmpty())
        return {};
    QString base = site.trimmed();
    // The trailing slash keeps the site's last folder: resolving against a base without it would
    // replace that folder with "fichiers".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QUrl url = QUrl(base).resolved(QUrl(QStringLiteral("fichiers/update.txt")));
    // An address without a scheme, or with another scheme such as ftp, gives an invalid URL, which
    // start reports as NoAddress.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return {};
    return url;
}

TUpdateCheck::TUpdateCheck(IShell *shell, const QString &programDir, const QString &site, QObject *parent)
    : QObject(parent), m_shell(shell), m_dir(programDir), m_site(site), m_net(new QNetworkAccessManager(this))
{
    // The added separator lets file names be appended directly; an empty folder stays empty, so
    // the names are relative to the working directory.
    if (!m_dir.isEmpty() && !m_dir.endsWith(QLatin1Char('/')))
        m_dir += QLatin1Char('/');
}

TUpdateCheck::~TUpdateCheck()
{
    // A pending request is cancelled along with its owner.
    if (m_reply)
        m_reply->abort();
}

void TUpdateCheck::start()
{
    // 1. The balloon of the tray icon.
    if (QWidget *main = m_shell ? m_shell->mainWidget() : nullptr)
        if (auto *tray = main->findChild<QSystemTrayIcon *>(QStringLiteral("TrayIcon")))
            if (tray->isVisible())
                tray->showMessage(QStringLiteral("Connexion à ") + m_site,
                                  QStringLiteral("Recherche d'informations sur les mises à jour de TRAFILOG"),
                                  QSystemTrayIcon::Information);
    // Without a usable address nothing is asked and the last note stays where it is.
    const QUrl url = UpdateNoteUrl(m_site);
    // Reported through the event loop, so start returns first; the warning and finished, which
    // ConnectWebSite ties to deleteLater, come afterwards.
    if (!url.isValid()) {
        const QString text = m_site.trimmed().isEmpty()
                                 ? QStringLiteral("Aucune adresse de mise à jour n'est définie.\n"
                                                  "Indiquez l'adresse du site dans Fichier, Options, "
                                                  "page Station, rubrique \"Mises à jour\".")
                                 : QStringLiteral("L'adresse de mise à jour \"%1\" n'est pas valide : "
                                                  "elle doit commencer par http:// ou https://.\n"
                                                  "Corrigez-la dans Fichier, Options, page Station.")
                                       .arg(m_site.trimmed());
        QTimer::singleShot(0, this, [this, text] {
            UI().warning(m_shell ? m_shell->mainWidget() : nullptr, kAttention, text);
            emit finished(Outcome::NoAddress);
        });
        return;
    }
    // 2. The start-up timer fires no more.
    if (QTimer *t = startupTimer(m_shell)) {
        // Cutting its connections and stopping it keeps the timer from starting a second check.
        t->disconnect(SIGNAL(timeout()));
        t->stop();
    }
    // 3. The last note becomes the previous one.
    const QString note = m_dir + QString::fromUtf16(kUpdateNoteFile);
    const QString old = m_dir + QString::fromUtf16(kUpdateOldFile);
    // The current note becomes update.old before the request. If the download then fails,
    // update.txt is absent and update.old holds the last note.
    if (QFileInfo::exists(old))
        QFile::remove(old);
    if (QFileInfo::exists(note))
        QFile::rename(note, old);
    // 4.
    if (m_shell)
        m_shell->setStatusText(0, QStringLiteral("Recherche d'informations sur internet"));
    // 5.
    QNetworkRequest request(url);
    // A server silent for m_timeoutMs ends the transfer with an error, which is handled as
    // NotFound.
    request.setTransferTimeout(m_timeoutMs);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_net->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // A body past kMaxNoteBytes is aborted; the reply then finishes with an error and counts
        // as NotFound.
        if (received > kMaxNoteBytes && m_reply)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &TUpdateCheck::replyFinished);
}

void TUpdateCheck::replyFinished()
{
    // m_reply is cleared first, so running() is false from here on, and a second call finds null
    // and returns.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QWidget *parent = m_shell ? m_shell->mainWidget() : nullptr;
    // A status of 0 (none reported) passes; any HTTP status other than 200 fails, even without a
    // network error.
    if (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200)) {
        UI().warning(parent, kAttention, kNotFound);
        finish(Outcome::NotFound);
        return;
    }
    const QByteArray body = reply->readAll();
    // 6.
    const QString note = m_dir + QString::fromUtf16(kUpdateNoteFile);
    const QString old = m_dir + QString::fromUtf16(kUpdateOldFile);
    // QSaveFile writes beside the target and replaces it only on commit, so a failed write leaves
    // no partial note.
    QSaveFile f(note);
    if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size() || !f.commit()) {
        UI().warning(parent, kAttention,
                     QStringLiteral("Impossible d'enregistrer le fichier %1 : %2").arg(note, f.errorString()));
        finish(Outcome::NotFound);
        return;
    }
    // 7.
    if (QFileInfo::exists(old) && FileMd5Hex(old) == FileMd5Hex(note)) {
        finish(Outcome::Unchanged);
        return;
    }
    // The note is decoded as Windows-1252; its first line becomes the dialog's instruction.
    const UpdateNoteTexts texts = SplitUpdateNote(fromWin1252(body));
    UI().beep(Interaction::Beep::Information);
    TaskDialogInfo info = taskInfo(QStringLiteral("Informations sur TRAFILOG"), texts.instruction, texts.content);
    UI().taskDialog(parent, info);
    finish(Outcome::Shown);
}

void TUpdateCheck::finish(Outcome outcome)
{
    // 8.
    if (m_shell)
        m_shell->setStatusText(0, QString());
    emit finished(outcome);
}

TUpdateCheck *RunningUpdateCheck()
{
    return running();
}

void ConnectWebSite(IShell &shell)
{
    // A check that is already running makes this call do nothing.
    if (running())
        return;
    // Parented to the main widget, and deleted after finished through the connection below.
    auto *check = new TUpdateCheck(&shell, State().ProgramDir, UpdateSiteAddress(), shell.mainWidget());
    running() = check;
    QObject::connect(check, &TUpdateCheck::finished, check, &QObject::deleteLater);
    check->start();
}

void GetUpdateInfo(IShell &shell)
{
    if (InternetAvailable()) {
        ConnectWebSite(shell);
        return;
    }
    UI().warning(shell.mainWidget(), kAttention,
                 QStringLiteral("Vous n'êtes pas connecté à internet. Connectez-vous si vous\r\nvoulez obtenir "
                                "des informations sur les mises à jour de TRAFILOG."));
}

void ArmUpdateCheck(IShell &shell)
{
    QTimer *t = startupTimer(&shell);
    if (!t)
        return;
    // The timer is stopped in every case, and it stays stopped when off line or when no site is
    // set.
    t->stop();
    if (!InternetAvailable() || UpdateSiteAddress().isEmpty())
        return;
    // Earlier timeout connections are dropped, so only the slot below runs.
    t->disconnect(SIGNAL(timeout()));
    IShell *s = &shell;
    QObject::connect(t, &QTimer::timeout, shell.mainWidget(), [s, t] {
        // The slot disconnects itself, so the check runs once even though the timer repeats.
        t->disconnect(SIGNAL(timeout()));
        s->runCommand(QStringLiteral("UpdateCheck"));
    });
    // 30000 ms is the thirty seconds after start-up.
    t->start(30000);
}

} // namespace trafi
