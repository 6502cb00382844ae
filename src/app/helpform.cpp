#include "app/helpform.h"

#include "ui/placement.h"

#include <QScreen>

#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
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
    QVariant loadResource(int type, const QUrl &url) override
    {
        if (url.scheme() == QLatin1String("qthelp"))
            return m_engine->fileData(url);
        return QTextBrowser::loadResource(type, url);
    }

private:
    QHelpEngine *m_engine;
};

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
    setAttribute(Qt::WA_DeleteOnClose);
    m_engine = new QHelpEngine(collectionFile, this);
    m_engine->setReadOnly(true);
    m_ready = m_engine->setupData();
    auto *split = new QSplitter(this);
    QHelpContentWidget *contents = m_engine->contentWidget();
    contents->setObjectName(QStringLiteral("HelpContents"));
    split->addWidget(contents);
    m_browser = new HelpBrowser(m_engine, split);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    split->addWidget(m_browser);
    split->setStretchFactor(1, 3);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(split);
    connect(contents, &QHelpContentWidget::linkActivated, m_browser,
            [this](const QUrl &url) { m_browser->setSource(url); });
    resize(820, 600);
}

THelpForm::~THelpForm() = default;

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
            if (parent && parent->screen())
                area = parent->screen()->availableGeometry();
            QRect r(QPoint(), form->size().boundedTo(area.size() * 9 / 10));
            r.moveCenter(area.center());
            RestoreWindowRect(form, KeepOnScreens(r, screens));
        }
    }
    form->showStartPage();
    form->show();
    form->raise();
    form->activateWindow();
}

} // namespace trafi
