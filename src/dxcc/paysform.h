#pragma once
// The DXCC list window ("Contrées du DXCC") and its regional maps.
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;

namespace trafi {

class DxccList;

// "Contrées du DXCC": the DXCC list as a table, the prefix search, the
// reference position of the clicked row and the eight regional maps.
class TPaysForm : public QWidget {
    Q_OBJECT
public:
    explicit TPaysForm(DxccList &list, QWidget *parent = nullptr);
    ~TPaysForm() override;

    QTableWidget *grid() const { return m_grid; }
    // Texts of the status bar's three panels.
    QString panelText(int panel) const;

    // Rows from the list, in list order.
    void FillGrid();
    void PFXEditChange();
    void DXGridClick(int row, int column);
    // A regional map (tag 1..8); nullptr when its picture is not found.
    QWidget *ShowMap(int tag);
    void ModifyListClick();
    // "Fichier de contrées...": the country file import, one at a time.
    QWidget *CtyFileClick();

    // Resource name and map caption of a region tag (1..8).
    static QString mapResource(int tag);
    static QString mapCaption(int tag);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    DxccList &m_list;
    bool m_closed = false;
    QLineEdit *m_pfx;
    QTableWidget *m_grid;
    QStatusBar *m_bar;
    QLabel *m_panels[3];
    QPointer<QWidget> m_cty;
};

// A regional map: a stay-on-top tool window showing the picture, closed by a
// click on it. Its tag names the button it came from.
class TMapForm : public QWidget {
    Q_OBJECT
public:
    TMapForm(const QImage &picture, int tag, const QString &caption, QWidget *owner);
    int tag() const { return m_tag; }
    // Shrinks the picture, keeping its shape, to fit room.
    void fitTo(const QSize &room);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_tag;
};

} // namespace trafi
