/*
 * Shows a print::Document in a preview dialog. The pages are counted at 96 dpi, and every page is
 * rendered once at low resolution as a thumbnail. The selected page is rendered again at the
 * chosen zoom whenever the selection or the zoom changes. Selecting a thumbnail calls showPage,
 * which stores the current page that setZoom re-renders. PrintClick sends the same document to the
 * default printer. The dialog keeps only a reference to the document, so the document must outlive
 * it.
 */
#include "awards/previewform.h"

#include "print/report.h"
#include "ui/interaction.h"
#include "ui/printer.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace trafi {

TPreviewForm::TPreviewForm(print::Document &doc, const QString &caption, QWidget *parent)
    : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("TPreviewForm"));
    setWindowTitle(caption.isEmpty() ? doc.documentTitle() : caption);
    // The page count is taken at 96 dpi, the same resolution showPage uses at 100 %.
    m_pages = doc.pageCountAt(96);

    m_thumbs = new QListWidget(this);
    m_thumbs->setObjectName(QStringLiteral("ThumbList"));
    m_thumbs->setViewMode(QListView::IconMode);
    m_thumbs->setFlow(QListView::TopToBottom);
    m_thumbs->setIconSize(QSize(110, 150));
    m_thumbs->setFixedWidth(150);
    m_thumbs->setMovement(QListView::Static);
    for (int i = 0; i < m_pages; ++i) {
        // Thumbnails are rendered at 18 dpi, under a fifth of the 96 dpi used at 100 % zoom.
        const QImage img = doc.pageImage(i, 18);
        auto *it = new QListWidgetItem(QIcon(QPixmap::fromImage(img)),
                                       QStringLiteral("Page %1").arg(i + 1), m_thumbs);
        it->setData(Qt::UserRole, i);
    }
    // currentRowChanged reports -1 when the selection is cleared; that case is ignored.
    connect(m_thumbs, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r >= 0)
            showPage(r);
    });

    m_view = new QLabel(this);
    m_view->setObjectName(QStringLiteral("PageView"));
    m_view->setAlignment(Qt::AlignCenter);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_view);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);

    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("ZoomCombo"));
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(z), z);
    // Index 1 is 75 %, the same value given to m_zoom below. The two must agree, because showPage
    // renders from m_zoom, not from the combo.
    m_zoomBox->setCurrentIndex(1);
    connect(m_zoomBox, &QComboBox::activated, this,
            [this](int i) { setZoom(m_zoomBox->itemData(i).toInt()); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    auto *print = new QPushButton(QStringLiteral("&Imprimer"), this);
    print->setObjectName(QStringLiteral("PrintBtn"));
    connect(print, &QPushButton::clicked, this, &TPreviewForm::PrintClick);
    auto *close = new QPushButton(QStringLiteral("&Fermer"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    bar->addWidget(m_zoomBox);
    bar->addWidget(m_pageLabel);
    bar->addStretch();
    bar->addWidget(print);
    bar->addWidget(close);
    auto *body = new QHBoxLayout;
    body->addWidget(m_thumbs);
    body->addWidget(scroll, 1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addLayout(body, 1);
    // Set before setCurrentRow(0), because that selection emits currentRowChanged and renders page
    // 0 with m_zoom (the header default is 100).
    m_zoom = 75;
    if (m_pages > 0)
        m_thumbs->setCurrentRow(0);
    else
        m_pageLabel->setText(QStringLiteral("Rien à imprimer"));
    resize(900, 760);
}

void TPreviewForm::showPage(int page)
{
    if (page < 0 || page >= m_pages)
        return;
    m_page = page;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Renders at 96 × zoom / 100 dpi; for example, 150 % gives 144 dpi.
    m_view->setPixmap(QPixmap::fromImage(m_doc.pageImage(page, 96.0 * m_zoom / 100.0)));
    QApplication::restoreOverrideCursor();
    m_pageLabel->setText(QStringLiteral("Page %1 / %2").arg(page + 1).arg(m_pages));
}

void TPreviewForm::setZoom(int percent)
{
    // Clamped to 10 to 400 %. A value not offered in the combo, such as 60, is still used, but the
    // combo keeps its previous entry.
    m_zoom = std::clamp(percent, 10, 400);
    const int i = m_zoomBox->findData(m_zoom);
    if (i >= 0)
        m_zoomBox->setCurrentIndex(i);
    showPage(m_page);
}

void TPreviewForm::PrintClick()
{
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_doc.print(DefaultPrinter(), &error);
    QApplication::restoreOverrideCursor();
    // A warning appears only when printing fails with a message; a failure with an empty message
    // shows nothing.
    if (!ok && !error.isEmpty())
        UI().warning(this, QStringLiteral("Attention !"), error);
}

} // namespace trafi
