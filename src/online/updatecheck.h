#pragma once
// The update check: downloads the maker's short update note, keeps the last
// two notes beside the program ("update.txt", the one before as
// "update.old") and shows the note when it differs from the previous one.
// It runs on the event loop: the user interface never waits for the server.
//
//   ConnectWebSite(shell);   // the check (30 s after start-up, or on demand)
//   GetUpdateInfo(shell);    // the command: the check when on line
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QNetworkReply>

class QNetworkAccessManager;

namespace trafi {

class IShell;

inline constexpr char16_t kUpdateNoteFile[] = u"update.txt";
inline constexpr char16_t kUpdateOldFile[] = u"update.old";

// The note's first line (up to the first line feed, without a carriage
// return before it) and the rest. Without a line feed the instruction is
// empty and the whole note is the content.
struct UpdateNoteTexts {
    QString instruction;
    QString content;
};
UpdateNoteTexts SplitUpdateNote(const QString &note);

// MD5 digest of a file as 32 lower-case hexadecimal digits; empty when the
// file cannot be read.
QByteArray FileMd5Hex(const QString &path);

// The maker's web site (settings "Divers"/"UpdateSite"; empty: none known)
// and the note's address on it.
QString UpdateSiteAddress();
QUrl UpdateNoteUrl(const QString &site);

class TUpdateCheck : public QObject {
    Q_OBJECT
public:
    // NoAddress: no update address set (or not an http one): nothing asked.
    enum class Outcome { Shown, Unchanged, NotFound, NoAddress };
    Q_ENUM(Outcome)

    TUpdateCheck(IShell *shell, const QString &programDir, const QString &site, QObject *parent = nullptr);
    ~TUpdateCheck() override;
    // A server that does not answer in time is a note not found.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    // Steps up to the request; the rest follows when the answer comes.
    void start();
    bool running() const { return m_reply != nullptr; }

signals:
    void finished(trafi::TUpdateCheck::Outcome outcome);

private:
    void replyFinished();
    void finish(Outcome outcome);

    IShell *m_shell;
    QString m_dir;
    QString m_site;
    int m_timeoutMs = 20000;
    QNetworkAccessManager *m_net;
    QPointer<QNetworkReply> m_reply;
};

// ConnectWebSite: one check at a time, for this program folder and the
// configured site.
void ConnectWebSite(IShell &shell);
// GetUpdateInfo: the check when the computer is on line, otherwise a warning.
void GetUpdateInfo(IShell &shell);
// After the last logbook has been offered: when on line (and a site is
// configured), the start-up timer runs the check 30 seconds later.
void ArmUpdateCheck(IShell &shell);
// The check running now, if any (tests).
TUpdateCheck *RunningUpdateCheck();

} // namespace trafi
