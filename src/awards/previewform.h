#pragma once
// TPreviewForm: the pages of a printout before printing: thumbnails of every
// page, the chosen page at a chosen zoom, and "Imprimer".
#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;

namespace trafi {

namespace print {
class Document;
}

class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    TPreviewForm(print::Document &doc, const QString &caption, QWidget *parent = nullptr);

    int pageCount() const { return m_pages; }
    void showPage(int page);
    // Zoom in percent of the paper's real size on a 96 dpi screen.
    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    void PrintClick();

private:
    print::Document &m_doc;
    int m_pages = 0;
    int m_page = 0;
    int m_zoom = 100;
    QListWidget *m_thumbs;
    QLabel *m_view;
    QLabel *m_pageLabel;
    QComboBox *m_zoomBox;
};

} // namespace trafi
