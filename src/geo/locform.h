#pragma once
// TLOCForm, "Carrés Locators en Europe": the map "LOC_EUROPE" in a scroll
// box; a typed or received locator is located (status texts, marker, label,
// centring); the grid of the four-character squares with their names; the
// worked squares of the logbook in green.
//
//   ShowLocator("IN94LR", "F6ABC");   // from the grid or the entry dialog
#include <QImage>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStatusBar;

namespace trafi {

class TEuroMapCanvas;

class TLOCForm : public QWidget {
    Q_OBJECT
public:
    explicit TLOCForm(QWidget *parent = nullptr);
    ~TLOCForm() override;

    QString panelText(int panel) const;
    // The picture as drawn now (map, grid, names).
    const QImage &picture() const;
    // The marker's position on the map (shown or not).
    QPoint markerPosition() const;
    bool markerVisible() const;
    QString labelText() const;
    QScrollArea *scrollBox() const { return m_scroll; }

public slots:
    // Stores the callsign and puts the locator into LocEdit, which locates it.
    void ShowLocator(const QString &locator, const QString &callsign);
    void GRIDBtnClick();
    void BILANBtnClick();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LocEditChange(const QString &text);
    void drawGrid(const QSet<QString> &worked);
    void scrollToCentre(int x, int y);

    QScrollArea *m_scroll;
    TEuroMapCanvas *m_carte;
    QLabel *m_marker;
    QLabel *m_label;
    QGroupBox *m_group;
    QLineEdit *m_locEdit;
    QPushButton *m_gridBtn;
    QPushButton *m_bilanBtn;
    QStatusBar *m_infoBar;
    QLabel *m_panels[3];
    QString m_callsign;
    bool m_closed = false;
    // Dragging the map (left button) and the command group (right button).
    bool m_mapDrag = false;
    QPoint m_mapDragStart;
    bool m_groupDrag = false;
    QPoint m_groupDragOffset;
};

} // namespace trafi
