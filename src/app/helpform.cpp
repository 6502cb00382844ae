/*
 * Shows the program's Qt Help collection in one window: a splitter with tabs for contents, index
 * and full-text search, and a text browser beside them. HelpBrowser answers qthelp URLs from the
 * help engine, so pages and the images they use are read from the collection file. A click on a
 * contents entry, an index keyword or a search result always ends in setSource on that browser.
 * ShowHelp keeps a single form for the run in a guarded static pointer, sizes and centres it when
 * it is created, and returns to the start page on every call.
 */
#include "app/helpform.h"

#include "ui/placement.h"

#include <QScreen>

#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <QPointer>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>

namespace trafi {

namespace {
// A text browser that reads its pages from the help collection.
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine *engine, QWidget *parent) : QTextBrowser(parent), m_engine(engine) {}
    // Only qthelp URLs are read from the engine; any other scheme goes to the normal text-browser
    // loading.
    QVariant loadResource(int type, const QUrl &url) override
    {
        if (url.scheme() == QLatin1String("qthelp"))
            return m_engine->fileData(url);
        return QTextBrowser::loadResource(type, url);
    }

private:
    QHelpEngine *m_engine;
};

// The namespace that both the start-page URL and the search's file listing use.
const QString kNamespace = QStringLiteral("norvane.trafilog");
} // namespace

QString HelpCollectionFileName()
{
    return QStringLiteral("TRAFILOG.qhc");
}

THelpForm::THelpForm(const QString &collectionFile, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Aide en ligne de TRAFILOG"));
    // The form deletes itself on close; the QPointer in ShowHelp then turns null, and the next
    // call builds a new form.
    setAttribute(Qt::WA_DeleteOnClose);
    m_engine = new QHelpEngine(collectionFile, this);
    // The engine opens the collection without writing to it.
    m_engine->setReadOnly(true);
    // setupData's result is kept for isReady; the window is built even when the setup fails.
    m_ready = m_engine->setupData();
    auto *split = new QSplitter(this);
    auto *tabs = new QTabWidget(split);
    tabs->setObjectName(QStringLiteral("HelpTabs"));
    QHelpContentWidget *contents = m_engine->contentWidget();
    contents->setObjectName(QStringLiteral("HelpContents"));
    tabs->addTab(contents, QStringLiteral("Sommaire"));

    // The index: the keywords, narrowed as the user types.
    auto *indexPage = new QWidget;
    auto *il = new QVBoxLayout(indexPage);
    il->setContentsMargins(2, 2, 2, 2);
    m_indexFilter = new QLineEdit(indexPage);
    m_indexFilter->setObjectName(QStringLiteral("HelpIndexFilter"));
    m_indexFilter->setPlaceholderText(QStringLiteral("Mot à chercher dans l'index"));
    QHelpIndexWidget *index = m_engine->indexWidget();
    index->setObjectName(QStringLiteral("HelpIndex"));
    il->addWidget(m_indexFilter);
    il->addWidget(index, 1);
    tabs->addTab(indexPage, QStringLiteral("Index"));

    // The search: every page whose text holds all the words typed.
    auto *searchPage = new QWidget;
    auto *sl = new QVBoxLayout(searchPage);
    sl->setContentsMargins(2, 2, 2, 2);
    m_searchEdit = new QLineEdit(searchPage);
    m_searchEdit->setObjectName(QStringLiteral("HelpSearchEdit"));
    m_searchEdit->setPlaceholderText(QStringLiteral("Mots à chercher dans l'aide"));
    m_results = new QListWidget(searchPage);
    m_results->setObjectName(QStringLiteral("HelpSearchResults"));
    sl->addWidget(m_searchEdit);
    sl->addWidget(m_results, 1);
    tabs->addTab(searchPage, QStringLiteral("Recherche"));
    split->addWidget(tabs);
    m_browser = new HelpBrowser(m_engine, split);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    split->addWidget(m_browser);
    // The browser pane gets three times the stretch of the tabs when the window is resized.
    split->setStretchFactor(1, 3);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(split);
    connect(contents, &QHelpContentWidget::linkActivated, m_browser,
            [this](const QUrl &url) { m_browser->setSource(url); });
    // The chapters show at once, not folded under the title.
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, contents,
            [contents] { contents->expandToDepth(0); });
    // One click on an entry opens it, as in the other help viewers.
    connect(contents, &QTreeView::clicked, this, [this](const QModelIndex &i) {
        if (QHelpContentItem *item = m_engine->contentModel()->contentItemAt(i))
            m_browser->setSource(item->url());
    });
    connect(m_indexFilter, &QLineEdit::textChanged, index, [index](const QString &t) { index->filterIndices(t); });
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink &link, const QString &) { m_browser->setSource(link.url); });
    // A single click activates the index entry, which then reaches the documentActivated handler
    // above.
    connect(index, &QListView::clicked, this, [index] { index->activateCurrentItem(); });
    connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] { search(m_searchEdit->text()); });
    connect(m_results, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *it) { m_browser->setSource(it->data(Qt::UserRole).toUrl()); });
    resize(820, 600);
}

THelpForm::~THelpForm() = default;

QStringList THelpForm::search(const QString &words)
{
    m_results->clear();
    // Blanks are collapsed and the text is split into words; empty input clears the list and
    // returns no titles.
    const QStringList wanted = words.simplified().split(u' ', Qt::SkipEmptyParts);
    QStringList titles;
    if (wanted.isEmpty())
        return titles;
    // Each html file in the namespace is turned into plain text and kept only if it holds every
    // word, case ignored: "qso lotw" keeps a page that says "LoTW" in one place and "QSO" in
    // another.
    for (const QUrl &url : m_engine->files(kNamespace, QString(), QStringLiteral("html"))) {
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(m_engine->fileData(url)));
        const QString text = doc.toPlainText();
        const bool all = std::all_of(wanted.cbegin(), wanted.cend(), [&text](const QString &w) {
            return text.contains(w, Qt::CaseInsensitive);
        });
        if (!all)
            continue;
        const QString title = doc.metaInformation(QTextDocument::DocumentTitle);
        // A page without a title is listed by its file name; the URL stored under UserRole is what
        // a click on the item opens.
        auto *item = new QListWidgetItem(title.isEmpty() ? url.fileName() : title, m_results);
        item->setData(Qt::UserRole, url);
        titles << item->text();
    }
    if (titles.isEmpty())
        new QListWidgetItem(QStringLiteral("Aucune page ne contient ces mots."), m_results);
    return titles;
}

void THelpForm::showStartPage()
{
    m_browser->setSource(QUrl(QStringLiteral("qthelp://%1/doc/index.html").arg(kNamespace)));
}

void ShowHelp(QWidget *parent, const QString &collectionFile)
{
    static QPointer<THelpForm> form;
    if (!form) {
        form = new THelpForm(collectionFile, parent);
        // A size the screen holds, in the middle of the screen of the program.
        const QList<QRect> screens = AvailableScreenAreas();
        if (!screens.isEmpty()) {
            QRect area = screens.first();
            // The program's own screen, when known, takes the place of the first available area.
            if (parent && parent->screen())
                area = parent->screen()->availableGeometry();
            // At most nine tenths of the area in each direction: on a 1000×700 area the 820×600
            // form keeps its size, on 800×600 it becomes 720×540.
            QRect r(QPoint(), form->size().boundedTo(area.size() * 9 / 10));
            r.moveCenter(area.center());
            RestoreWindowRect(form, KeepOnScreens(r, screens));
        }
    }
    // Every call goes back to the start page, even when the window was already open on another
    // page.
    form->showStartPage();
    form->show();
    form->raise();
    form->activateWindow();
}

} // namespace trafi
