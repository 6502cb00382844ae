#pragma once
// TSpotForm: the DX cluster window. Connects to a cluster over telnet, shows
// the exchange in a terminal, lists the announcements by band colour, counts
// them per band, sounds the chosen alerts and sends the user's own spots.
#include "online/clusterfile.h"
#include "online/spotgrid.h"
#include "online/spots.h"

#include <QPlainTextEdit>
#include <QSet>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace trafi {

class SoundQueue;
class TelnetSession;
class IShell;
class SpotChart;

// The terminal: shows what the cluster sends, sends what is typed (no local
// echo). Keeps a bounded number of lines, and breaks a line that never ends.
class SpotTerminal : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 2000;
    static constexpr int kMaxColumns = 1024;
    explicit SpotTerminal(QWidget *parent = nullptr);
    void appendReceived(const QString &text);
    // What the user sent, on its own line (the node does not echo it).
    void appendSent(const QString &text);

signals:
    void typed(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    int m_column = 0;
};

class TSpotForm : public QWidget {
    Q_OBJECT
public:
    explicit TSpotForm(QWidget *parent = nullptr);
    ~TSpotForm() override;

    const QList<TDXSPOT> &spots() const { return m_spots; }
    SpotGridModel *gridModel() const { return m_model; }
    QString statusText(int panel) const;
    bool statusOk(int panel) const;
    TelnetSession *session() const { return m_session; }
    // The received lines as one block, as if the telnet client had sent it.
    void receiveData(const QByteArray &data);

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildUi();
    void readSettings();
    void writeSettings();
    void checkInternet();
    void setStatus(int panel, bool ok, const QString &text);
    void addInfo(const QString &text);
    void serverChosen(int index);
    void connectClicked();
    void disconnectClicked();
    void sessionOpened();
    void sessionClosed();
    void sessionError(const QString &message);
    void sendLogin(int tag);
    void handleLines(const QList<QByteArray> &lines);
    void updateChart();
    void showDetails(int row);
    void createMessage();
    void sendSpot();
    void updateDependentControls();
    void reloadList();
    void loadServers(bool reload);
    void editServers();
    void applyColumnWidths();
    bool askSaveList();
    QString soundDir() const;

    QList<ClusterServer> m_servers;
    QList<TDXSPOT> m_spots;
    LineSplitter m_splitter;
    SpotGridModel *m_model = nullptr;
    TelnetSession *m_session = nullptr;
    SoundQueue *m_sounds = nullptr;
    QTimer *m_clock = nullptr;
    QString m_passwordRead;  // as read, to write the keychain only on change
    bool m_legacyPassword = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_connected = false;
    bool m_userClosed = false;
    bool m_lookupPending = false;
    QSet<QString> m_seen;  // spots already listed, to drop the ones a node sends again

    QTabWidget *m_topTabs, *m_page;
    QLineEdit *m_ind, *m_nom, *m_pass, *m_url, *m_port;
    QComboBox *m_serv;
    QPushButton *m_envoi[3];
    QPushButton *m_connect, *m_disconnect;
    QLineEdit *m_spotEdit, *m_frqEdit, *m_comEdit, *m_dxSpotEdit;
    QPushButton *m_confBtn, *m_dxBtn;
    QLabel *m_panels[11];
    QTableView *m_grid;
    QWidget *m_gridPage;
    SpotTerminal *m_terminal;
    SpotChart *m_chart;
    QListWidget *m_info;
    QLineEdit *m_spotWav, *m_alertEdit, *m_alertWav;
    QPushButton *m_play, *m_play2, *m_editBtn, *m_listBtn, *m_openBtn;
    QButtonGroup *m_soundGroup;
    QCheckBox *m_alertSound;
    QLabel *m_statusIcon[3], *m_statusText[3];
    bool m_statusOk[3] = {false, false, false};
};

}  // namespace trafi
