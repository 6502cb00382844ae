// Award map builder: turns shapes into a bitmap where every shape is one closed
// area of a single colour bounded by 1-pixel lines, so that a flood fill from
// its anchor colours exactly that area.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

struct AreaShape {
    QString code;        // anchor code; empty = drawn greyed, without anchor
    QPainterPath path;   // in picture pixels
};

struct AreaAnchor {
    QString code;
    QPoint pos;
};

struct AreaOptions {
    QSize size;
    int minPart = 40;     // smaller detached pieces (islets) are dropped
    int lakeMin = 80;     // smaller enclosed holes are given to the land around
    QVector<QPainterPath> decorations;   // dashed frames etc., drawn in the background
};

struct AreaResult {
    QImage image;                 // Indexed8
    QVector<AreaAnchor> anchors;  // in shape order
    QStringList warnings;
};

AreaResult buildAreaMap(const QVector<AreaShape> &shapes, const AreaOptions &opt);

// Palette indexes of the picture.
enum AreaColour { AreaBorder = 0, AreaInside = 1, AreaBackground = 2, AreaLake = 3, AreaGrey = 4 };
