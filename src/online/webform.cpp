/*
 * An embedded browser window for web DX clusters. Every main-frame navigation passes through
 * NavigationPage to beforeNavigate, which records the address in WebHistory, rewrites the address
 * combo when the navigation started from the form, and refreshes the back and forward buttons.
 * Back, forward, refresh and the site buttons all set the combo's text and go through
 * NavigateToAddress. Off line, a remote address is recorded by hand and replaced by a local notice
 * page, which m_ownPage keeps out of the history. Hovering a tool button shows its help in the
 * status bar by its "tag" property, and closing the window tells the main window once.
 */
#include "online/webform.h"

#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"
#include "ui/webview.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace trafi {

// ---- history ----------------------------------------------------------------

void WebHistory::beforeNavigate(const QString &address)
{
    // An address already in the list only moves the index, so back and forward, which reload a
    // listed address, add nothing.
    const int at = int(m_list.indexOf(address));
    if (at >= 0) {
        m_index = at;
        return;
    }
    // A new address first drops every entry after the current one: [A, B, C] at index 0 plus D
    // gives [A, D] at index 1.
    if (m_index >= 0 && m_index < m_list.size() - 1)
        m_list.erase(m_list.begin() + m_index + 1, m_list.end());
    m_list.append(address);
    m_index = int(m_list.size()) - 1;
}

void PutAddressOnTop(QStringList &items, const QString &address)
{
    // Every copy is removed first, so the address appears once: [B, A, C] with A gives [A, B, C].
    items.removeAll(address);
    items.prepend(address);
}

const QList<WebClusterSite> &WebClusterSites()
{
    // Built once, on the first call; the order gives the site buttons their tags 1, 2 and 3.
    static const QList<WebClusterSite> sites{
        {QStringLiteral("https://www.dxsummit.fi/"), QStringLiteral("DX Summit"), QStringLiteral("DX Summit")},
        {QStringLiteral("https://dxheat.com/dxc/"), QStringLiteral("DXHeat"), QStringLiteral("DXHeat")},
        {QStringLiteral("https://www.dxwatch.com/"), QStringLiteral("DXWatch"), QStringLiteral("DXWatch")},
    };
    return sites;
}

// ---- the page: every navigation of the main frame passes here first -----------

namespace {
class NavigationPage : public QWebEnginePage {
public:
    NavigationPage(QObject *parent, std::function<void(const QUrl &)> before)
        : QWebEnginePage(parent), m_before(std::move(before))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // Sub-frames are not reported, so embedded frames never enter the history; every request
        // is accepted.
        if (isMainFrame)
            m_before(url);
        return true;
    }

private:
    std::function<void(const QUrl &)> m_before;
};

QIcon stopIcon(bool active)
{
    // Drawn at 30 by 20 to match the tool buttons' icon size; red while a page loads, grey
    // otherwise.
    QPixmap pm(30, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(active ? QColor(210, 30, 30) : QColor(150, 150, 150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(7, 2, 16, 16));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(11.5, 6.5), QPointF(18.5, 13.5));
    p.drawLine(QPointF(18.5, 6.5), QPointF(11.5, 13.5));
    return QIcon(pm);
}

QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text, const QIcon &icon, int tag)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(icon);
    b->setIconSize(QSize(30, 20));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // eventFilter reads the tag back to pick the status text in AfficheInformation.
    b->setProperty("tag", tag);
    return b;
}

QString urlText(const QUrl &url)
{
    return url.toString();
}
} // namespace

TWebForm::TWebForm(QWidget *parent, const QList<WebClusterSite> &sites)
    : QMainWindow(parent), m_siteList(sites)
{
    // A child of the main window's area, not a window of its own.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("TWebForm"));
    setWindowTitle(QStringLiteral("Connexion Internet aux WebClusters"));
    try {
        // QX0AA is used when the setting is absent or cannot be read.
        m_callsign = Settings().readString(QStringLiteral("Station"), QStringLiteral("CallSign"),
                                           QStringLiteral("QX0AA"));
    } catch (const SettingsError &) {
        m_callsign = QStringLiteral("QX0AA");
    }
    m_stopIdle = stopIcon(false);
    m_stopActive = stopIcon(true);

    auto *central = new QWidget(this);
    auto *cl = new QVBoxLayout(central);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);

    // The band area: navigation, address, sites.
    m_coolBar = new QWidget(central);
    m_coolBar->setObjectName(QStringLiteral("CoolBar1"));
    auto *bl = new QVBoxLayout(m_coolBar);
    bl->setContentsMargins(2, 2, 2, 2);
    bl->setSpacing(2);
    auto *nav = new QHBoxLayout;
    QStyle *st = style();
    m_back = toolButton(m_coolBar, QStringLiteral("BackBtn"), QStringLiteral("Arrière"),
                        st->standardIcon(QStyle::SP_ArrowBack), 6);
    m_forward = toolButton(m_coolBar, QStringLiteral("ForwardBtn"), QStringLiteral("Avant"),
                           st->standardIcon(QStyle::SP_ArrowForward), 7);
    m_stop = toolButton(m_coolBar, QStringLiteral("StopBtn"), QStringLiteral("Stopper"), m_stopIdle, 8);
    m_refresh = toolButton(m_coolBar, QStringLiteral("RefreshBtn"), QStringLiteral("Rafraîchir"),
                           st->standardIcon(QStyle::SP_BrowserReload), 9);
    for (QToolButton *b : {m_back, m_forward, m_stop, m_refresh})
        nav->addWidget(b);
    nav->addSpacing(12);
    auto *addrLabel = new QLabel(QStringLiteral("Adresse"), m_coolBar);
    nav->addWidget(addrLabel);
    m_urls = new QComboBox(m_coolBar);
    m_urls->setObjectName(QStringLiteral("URLs"));
    m_urls->setEditable(true);
    // The combo does not add typed addresses itself; beforeNavigate rebuilds its list.
    m_urls->setInsertPolicy(QComboBox::NoInsert);
    m_urls->setToolTip(QStringLiteral("URL"));
    m_urls->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    nav->addWidget(m_urls, 1);
    bl->addLayout(nav);
    auto *siteRow = new QHBoxLayout;
    auto *sitesLabel = new QLabel(QStringLiteral("DX CLUSTERS   "), m_coolBar);
    QFont bold = sitesLabel->font();
    bold.setBold(true);
    sitesLabel->setFont(bold);
    siteRow->addWidget(sitesLabel);
    for (int i = 0; i < m_siteList.size(); ++i) {
        auto *b = toolButton(m_coolBar, QStringLiteral("TBtn%1").arg(i + 1), m_siteList[i].caption,
                             st->standardIcon(QStyle::SP_DriveNetIcon), i + 1);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(16, 16));
        // The button's position i is captured, so the site is picked by its place in m_siteList.
        connect(b, &QToolButton::clicked, this, [this, i] { LinksClick(i + 1); });
        siteRow->addWidget(b);
        m_sites.append(b);
    }
    siteRow->addStretch(1);
    bl->addLayout(siteRow);
    cl->addWidget(m_coolBar);

    m_browser = new QWebEngineView(central);
    m_browser->setObjectName(QStringLiteral("WebBrowser"));
    // The page is a child of the view and passes its main-frame navigations to beforeNavigate.
    m_browser->setPage(new NavigationPage(m_browser, [this](const QUrl &u) { beforeNavigate(u); }));
    cl->addWidget(m_browser, 1);
    setCentralWidget(central);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    m_status = new QLabel(statusBar());
    m_status->setObjectName(QStringLiteral("StatusPanel"));
    statusBar()->addWidget(m_status, 1);

    // Menus.
    QMenu *view = menuBar()->addMenu(QStringLiteral("&Vue"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    QAction *toolbar = view->addAction(QStringLiteral("&Barre d'outils"));
    toolbar->setObjectName(QStringLiteral("ToolbarAction"));
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    connect(toolbar, &QAction::toggled, m_coolBar, &QWidget::setVisible);
    QAction *infos = view->addAction(QStringLiteral("Barre d'&Infos"));
    infos->setObjectName(QStringLiteral("StatusbarAction"));
    infos->setCheckable(true);
    infos->setChecked(true);
    connect(infos, &QAction::toggled, statusBar(), &QWidget::setVisible);
    view->addSeparator();
    view->addAction(QStringLiteral("Stopper"), this, &TWebForm::StopClick);
    view->addAction(QStringLiteral("Actualiser"), this, &TWebForm::RefreshClick);
    QMenu *go = menuBar()->addMenu(QStringLiteral("&Aller"));
    m_backAction = go->addAction(QStringLiteral("Arrière"), this, &TWebForm::BackClick);
    m_forwardAction = go->addAction(QStringLiteral("Avant"), this, &TWebForm::ForwardClick);

    connect(m_back, &QToolButton::clicked, this, &TWebForm::BackClick);
    connect(m_forward, &QToolButton::clicked, this, &TWebForm::ForwardClick);
    connect(m_stop, &QToolButton::clicked, this, &TWebForm::StopClick);
    connect(m_refresh, &QToolButton::clicked, this, &TWebForm::RefreshClick);
    // activated covers picking a list entry; returnPressed covers a typed address.
    connect(m_urls, &QComboBox::activated, this, [this] { NavigateToAddress(); });
    connect(m_urls->lineEdit(), &QLineEdit::returnPressed, this, &TWebForm::NavigateToAddress);
    connect(m_browser, &QWebEngineView::loadStarted, this, [this] { setLoading(true); });
    connect(m_browser, &QWebEngineView::loadFinished, this, [this] { setLoading(false); });
    for (QToolButton *b : {m_back, m_forward, m_stop, m_refresh})
        b->installEventFilter(this);
    for (QToolButton *b : m_sites)
        b->installEventFilter(this);
    auto *altLeft = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    // Alt+Left and Alt+Right follow the same history as the buttons.
    connect(altLeft, &QShortcut::activated, this, [this] { if (m_history.canBack()) BackClick(); });
    auto *altRight = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
    connect(altRight, &QShortcut::activated, this, [this] { if (m_history.canForward()) ForwardClick(); });

    updateActions();
    // The window's height adds the menu and status bars to 336 pixels for the central area.
    resize(615, 336 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    // The first site starts loading once the window is on screen.
    QTimer::singleShot(0, this, [this] {
        if (m_siteList.isEmpty())
            return;
        m_urls->setEditText(m_siteList.first().address);
        NavigateToAddress();
    });
}

TWebForm::~TWebForm()
{
    // The main window is told only if closeEvent has not done it already; the form's address is
    // the identifier sent.
    if (!m_closed)
        SendToMain(MainCode::CloseWeb, qint64(quintptr(this)));
}

QString TWebForm::statusText() const
{
    return m_status->text();
}

void TWebForm::NavigateToAddress()
{
    // Only navigations started here reorder the combo; links followed inside the page leave it
    // alone.
    m_updateCombo = true;
    // fromUserInput turns an address typed without a scheme, such as a bare host name, into an
    // http address.
    const QUrl url = QUrl::fromUserInput(m_urls->currentText());
    if (!url.isValid())
        return;
    const bool remote = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    // Other schemes, such as file, load even when off line.
    if (remote && !InternetAvailable()) {
        // Off line: the address is taken as visited and the page says why it is empty.
        beforeNavigate(url);
        m_ownPage = true;
        m_browser->setHtml(QStringLiteral(
            "<html><body style=\"font-family: sans-serif; margin: 2em; color: #333\">"
            "<h3>Pas de connexion à Internet</h3><p>La page <b>%1</b> s'affichera ici dès que "
            "l'ordinateur sera connecté à Internet.</p></body></html>").arg(url.toString().toHtmlEscaped()));
        return;
    }
    m_browser->load(url);
}

void TWebForm::LinksClick(int tag)
{
    // Tags start at 1; any value outside the site list does nothing.
    if (tag < 1 || tag > m_siteList.size())
        return;
    m_urls->setEditText(m_siteList[tag - 1].address);
    NavigateToAddress();
}

void TWebForm::RefreshClick()
{
    NavigateToAddress();
}

void TWebForm::BackClick()
{
    if (!m_history.canBack())
        return;
    // The combo gets the earlier address and the normal navigation follows; beforeNavigate then
    // finds that address in the list and sets the index to it.
    m_urls->setEditText(m_history.backAddress());
    NavigateToAddress();
}

void TWebForm::ForwardClick()
{
    if (!m_history.canForward())
        return;
    m_urls->setEditText(m_history.forwardAddress());
    NavigateToAddress();
}

void TWebForm::StopClick()
{
    m_browser->stop();
}

void TWebForm::beforeNavigate(const QUrl &url)
{
    // exchange clears m_ownPage on any navigation, so only the one right after setHtml can be
    // skipped, and only when it is a data: address.
    if (std::exchange(m_ownPage, false) && url.scheme() == QLatin1String("data"))
        return;
    const QString address = urlText(url);
    m_history.beforeNavigate(address);
    if (m_updateCombo) {
        m_updateCombo = false;
        QStringList items;
        // The combo's items are copied, reordered and put back; clearing the combo also clears its
        // edit text, which is set again just below.
        for (int i = 0; i < m_urls->count(); ++i)
            items << m_urls->itemText(i);
        PutAddressOnTop(items, address);
        m_urls->clear();
        m_urls->addItems(items);
    }
    m_urls->setEditText(address);
    m_status->setText(address);
    updateActions();
}

void TWebForm::updateActions()
{
    m_back->setEnabled(m_history.canBack());
    m_backAction->setEnabled(m_history.canBack());
    m_forward->setEnabled(m_history.canForward());
    m_forwardAction->setEnabled(m_history.canForward());
}

void TWebForm::setLoading(bool loading)
{
    m_stop->setIcon(loading ? m_stopActive : m_stopIdle);
    m_stop->setProperty("loading", loading);
}

void TWebForm::AfficheInformation(int tag)
{
    QString text;
    // Site tags are checked first; 6 to 9 are the navigation buttons, and any other tag clears the
    // status bar.
    if (tag >= 1 && tag <= m_siteList.size())
        text = m_siteList[tag - 1].name + QStringLiteral(" WebCluster (") + m_callsign + QStringLiteral(")");
    else if (tag == 6)
        text = QStringLiteral("Revenir à l'adresse précédente");
    else if (tag == 7)
        text = QStringLiteral("Aller à l'adresse suivante");
    else if (tag == 8)
        text = QStringLiteral("Stopper le chargement de la page");
    else if (tag == 9)
        text = QStringLiteral("Rafraîchir la page actuelle");
    m_status->setText(text);
}

bool TWebForm::eventFilter(QObject *watched, QEvent *event)
{
    // MouseMove as well as Enter keeps the text current; the event is passed on unchanged.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        if (auto *b = qobject_cast<QToolButton *>(watched))
            AfficheInformation(b->property("tag").toInt());
    }
    return QMainWindow::eventFilter(watched, event);
}

void TWebForm::closeEvent(QCloseEvent *e)
{
    if (!m_closed) {
        // m_closed makes this method and the destructor send CloseWeb only once between them.
        m_closed = true;
        // The shell stores the placement of its child windows as they close.
        m_browser->stop();
        SendToMain(MainCode::CloseWeb, qint64(quintptr(this)));
    }
    e->accept();
}

} // namespace trafi
