#pragma once
#include "print/report.h"

#include <QWidget>

namespace trafi::print {

// The sketch of a sheet of labels ("Etiquette"): the A4 page, its margins in
// red, the column and row lines in black.
class LabelSketch : public QWidget {
    Q_OBJECT
public:
    explicit LabelSketch(QWidget *parent = nullptr);
    void setSheet(const LabelGeometry &g, int rows);
    const LabelGeometry &geometry() const { return m_geo; }
    int rows() const { return m_rows; }
    // Times the sheet was drawn (each change redraws it).
    int paintCount() const { return m_paints; }
    QSize sizeHint() const override { return QSize(160, 226); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    LabelGeometry m_geo;
    int m_rows = 0;
    int m_paints = 0;
};

} // namespace trafi::print
