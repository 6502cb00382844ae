#pragma once
// TWebForm, "Connection Internet aux WebClusters": a plain web browser on the
// three preset web cluster sites, with the address box, back and forward
// through the visited addresses, stop and refresh.
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QUrl>

class QComboBox;
class QLabel;
class QToolButton;
class QWebEngineView;
class QWidget;

namespace trafi {

// The visited addresses and the current one. Before every navigation: an
// address already in the list becomes current; otherwise the addresses after
// the current one go, the new one is appended and becomes current.
class WebHistory {
public:
    void beforeNavigate(const QString &address);
    bool canBack() const { return !m_list.isEmpty() && m_index > 0; }
    bool canForward() const { return !m_list.isEmpty() && m_index < m_list.size() - 1; }
    QString backAddress() const { return canBack() ? m_list[m_index - 1] : QString(); }
    QString forwardAddress() const { return canForward() ? m_list[m_index + 1] : QString(); }
    const QStringList &list() const { return m_list; }
    int index() const { return m_index; }

private:
    QStringList m_list;  // HistoryList
    int m_index = -1;    // HistoryIndex
};

// The address box's list: an address already in it moves to the top,
// otherwise it is inserted at the top.
void PutAddressOnTop(QStringList &items, const QString &address);

struct WebClusterSite {
    QString address;
    QString caption;
    QString name;  // status text: name + " WebCluster (" + callsign + ")"
};
const QList<WebClusterSite> &WebClusterSites();

class TWebForm : public QMainWindow {
    Q_OBJECT
public:
    // sites: the three preset sites (tests give local pages).
    explicit TWebForm(QWidget *parent = nullptr, const QList<WebClusterSite> &sites = WebClusterSites());
    const QList<WebClusterSite> &sites() const { return m_siteList; }
    ~TWebForm() override;

    QWebEngineView *browser() const { return m_browser; }
    const WebHistory &history() const { return m_history; }
    QString statusText() const;

public slots:
    void NavigateToAddress();
    void LinksClick(int tag);
    void RefreshClick();
    void BackClick();
    void ForwardClick();
    void StopClick();
    // Shows the help text of a tool button by its tag in the status panel.
    void AfficheInformation(int tag);

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void beforeNavigate(const QUrl &url);
    void updateActions();
    void setLoading(bool loading);

    QList<WebClusterSite> m_siteList;
    WebHistory m_history;
    bool m_updateCombo = false;
    bool m_ownPage = false;  // the next navigation is the off-line note
    QString m_callsign;
    QWidget *m_coolBar;
    QComboBox *m_urls;
    QToolButton *m_back, *m_forward, *m_stop, *m_refresh;
    QList<QToolButton *> m_sites;
    QWebEngineView *m_browser;
    QLabel *m_status;
    QAction *m_backAction, *m_forwardAction;
    QIcon m_stopIdle, m_stopActive;
    bool m_closed = false;
};

} // namespace trafi
