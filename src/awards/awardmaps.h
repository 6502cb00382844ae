#pragma once
// The WAS and DDFM maps: the bundle's USA or FRANCE picture with every
// reference's area filled from its anchor point (white: never contacted,
// green: contacted, lime: confirmed) and its code written there.
#include "awards/awardlist.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QPoint>

class QLabel;

namespace trafi {

using AnchorTable = QHash<QString, QPoint>;

inline const QColor kMapBackground{0xFB, 0xF4, 0xC0};
inline const QColor kMapContacted{0x00, 0x80, 0x00};
inline const QColor kMapConfirmed{0x00, 0xFF, 0x00};

// "code,x,y" lines after a header line; false on a malformed line.
bool ParseAnchors(const QByteArray &csv, AnchorTable *out, QString *error = nullptr);
// Picture and anchors of an award's map from the map bundle ("USA" / "FRANCE").
bool LoadAwardMap(AwardKind kind, QImage *picture, AnchorTable *anchors);
// Fills the 4-connected area of the seed's colour around seed.
void FloodFill(QImage &image, QPoint seed, const QColor &colour);
// The coloured map (picture converted to 32 bits).
QImage DrawAwardMap(const QImage &picture, const AnchorTable &anchors, const AwardResult &result);

// TDWForm, "Bilan": the coloured map with its legend.
class TDWForm : public QDialog {
    Q_OBJECT
public:
    TDWForm(AwardKind kind, const QImage &map, QWidget *parent = nullptr);
    QImage map() const { return m_map; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QImage m_map;
    bool m_placed = false;
};

// MAPBtnClick: draws and shows the map; nullptr when the bundle lacks it.
QWidget *ShowAwardMap(QWidget *parent, const AwardResult &result);

} // namespace trafi
