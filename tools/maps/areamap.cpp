/*
 * Turns filled shapes into a five-colour indexed picture in which each shape is one area with a
 * single inside, separated from every other area and from water by 1-pixel lines. A Grid first
 * holds labels (0 background, -1 lake, i + 1 for shapes[i]) that are repaired step by step: gaps
 * closed, stray parts dropped, moved or joined, enclosed holes given to land or lakes. The lines
 * are then drawn into a second Grid of colour indexes, thin necks are widened and the lines
 * redrawn, and the inside of each coded shape gets an anchor point. pieces (4-connected flood
 * fill) and bridge (3-pixel causeway) serve several steps, which must run in this order since each
 * reads what the one before left.
 */
#include "areamap.h"

#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <queue>

namespace {

// Row-major storage; at() does not check bounds, so callers test inside() first.
struct Grid {
    int w = 0, h = 0;
    std::vector<int> v;
    Grid(int w_, int h_, int fill) : w(w_), h(h_), v(size_t(w_) * h_, fill) {}
    int &at(int x, int y) { return v[size_t(y) * w + x]; }
    int at(int x, int y) const { return v[size_t(y) * w + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// Offsets of the four neighbours: right, left, down, up.
const int dx4[4] = {1, -1, 0, 0};
const int dy4[4] = {0, 0, 1, -1};

// Connected pieces (4-connectivity) of the pixels for which pred(x, y) holds.
template <class Pred>
std::vector<std::vector<QPoint>> pieces(const Grid &g, Pred pred)
{
    std::vector<std::vector<QPoint>> out;
    // A pixel is marked when pushed, not when popped, so it enters the stack once and belongs to
    // exactly one piece.
    std::vector<char> seen(g.v.size(), 0);
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            if (seen[size_t(y) * g.w + x] || !pred(x, y))
                continue;
            std::vector<QPoint> piece;
            // An explicit stack instead of recursion, so a large region cannot exhaust the call
            // stack.
            std::vector<QPoint> stack{QPoint(x, y)};
            seen[size_t(y) * g.w + x] = 1;
            while (!stack.empty()) {
                QPoint p = stack.back();
                stack.pop_back();
                piece.push_back(p);
                for (int k = 0; k < 4; ++k) {
                    int nx = p.x() + dx4[k], ny = p.y() + dy4[k];
                    if (!g.inside(nx, ny) || seen[size_t(ny) * g.w + nx] || !pred(nx, ny))
                        continue;
                    seen[size_t(ny) * g.w + nx] = 1;
                    stack.push_back(QPoint(nx, ny));
                }
            }
            out.push_back(std::move(piece));
        }
    return out;
}

// Paints a 3-pixel-wide causeway of label `lab` from a to b over the background.
void bridge(Grid &g, QPoint a, QPoint b, int lab, bool steal = false)
{
    // n is the larger axis distance, so n + 1 centres are at most one pixel apart and the 3 × 3
    // brush leaves no gap. Worked: from (0,0) to (4,2), n = 4 and t = 0.25 gives the centre (1,1).
    int n = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    for (int i = 0; i <= n; ++i) {
        double t = n ? double(i) / n : 0;
        int cx = int(std::lround(a.x() + t * (b.x() - a.x())));
        int cy = int(std::lround(a.y() + t * (b.y() - a.y())));
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox) {
                int x = cx + ox, y = cy + oy;
                // Only background is painted over, or other shapes as well with steal; lakes (-1)
                // are never painted.
                if (g.inside(x, y) && (g.at(x, y) == 0 || (steal && g.at(x, y) > 0)))
                    g.at(x, y) = lab;
            }
    }
}

} // namespace

AreaResult buildAreaMap(const QVector<AreaShape> &shapes, const AreaOptions &opt)
{
    AreaResult res;
    const int W = opt.size.width(), H = opt.size.height();

    // 1. Rasterise every shape with its own colour, no antialiasing.
    QImage ids(W, H, QImage::Format_RGB32);
    // Black is label 0; shape i is painted with the value i + 1 in the low 24 bits, read back
    // below with the alpha masked off.
    ids.fill(0);
    {
        QPainter p(&ids);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < shapes.size(); ++i) {
            QPainterPath path = shapes[i].path;
            // Odd-even filling makes inner rings of a path into holes.
            path.setFillRule(Qt::OddEvenFill);
            p.fillPath(path, QColor::fromRgb(QRgb(0xFF000000u | unsigned(i + 1))));
        }
    }
    Grid g(W, H, 0);
    for (int y = 0; y < H; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(ids.constScanLine(y));
        for (int x = 0; x < W; ++x)
            g.at(x, y) = int(line[x] & 0xFFFFFF);
    }

    // 2. Close hairline gaps between neighbours (shared edges that do not match exactly).
    for (int pass = 0; pass < 2; ++pass) {
        // next is written from the old grid, so one pass cannot feed on its own changes; the
        // second pass sees pixels filled by the first. Only a pixel with shapes on both sides
        // horizontally, or else vertically, is filled, and it takes the left or upper label. The
        // frame rows and columns are not touched.
        Grid next = g;
        for (int y = 1; y < H - 1; ++y)
            for (int x = 1; x < W - 1; ++x) {
                if (g.at(x, y) != 0)
                    continue;
                int l = g.at(x - 1, y), r = g.at(x + 1, y), u = g.at(x, y - 1), d = g.at(x, y + 1);
                if (l > 0 && r > 0)
                    next.at(x, y) = l;
                else if (u > 0 && d > 0)
                    next.at(x, y) = u;
            }
        g = next;
    }

    // 3. One piece per shape: drop islets, join larger detached parts by a causeway.
    for (int lab = 1; lab <= shapes.size(); ++lab) {
        // At most 8 rounds per shape; parts are sorted by size, so parts[0] is the main piece.
        for (int round = 0; round < 8; ++round) {
            auto parts = pieces(g, [&](int x, int y) { return g.at(x, y) == lab; });
            if (parts.size() <= 1)
                break;
            std::sort(parts.begin(), parts.end(), [](auto &a, auto &b) { return a.size() > b.size(); });
            bool joined = false;
            for (size_t k = 1; k < parts.size(); ++k) {
                // Parts under minPart become background again.
                if (int(parts[k].size()) < opt.minPart) {
                    for (QPoint p : parts[k])
                        g.at(p.x(), p.y()) = 0;
                    continue;
                }
                // An enclave inside another area goes to that area.
                std::map<int, int> around;
                for (QPoint p : parts[k])
                    for (int d = 0; d < 4; ++d) {
                        int nx = p.x() + dx4[d], ny = p.y() + dy4[d];
                        // Counts every neighbouring label other than this shape's own, background
                        // and lakes included.
                        if (g.inside(nx, ny) && g.at(nx, ny) != lab) ++around[g.at(nx, ny)];
                    }
                auto most = std::max_element(around.begin(), around.end(),
                                              [](auto &a, auto &b) { return a.second < b.second; });
                // When a shape is the most frequent neighbour, the part goes to it; when
                // background or lake wins, the part is joined to the main piece instead.
                if (most != around.end() && most->first > 0) {
                    for (QPoint p : parts[k])
                        g.at(p.x(), p.y()) = most->first;
                    continue;
                }
                if (joined)
                    continue;   // distances change once a piece is joined
                // Nearest pair between this part and the main one.
                long best = LONG_MAX;
                QPoint a, b;
                for (QPoint p : parts[k])
                    for (QPoint q : parts[0]) {
                        // Squared distance in long, so large pictures do not overflow; the search
                        // compares every pixel of the part with every pixel of the main piece.
                        long d = long(p.x() - q.x()) * (p.x() - q.x()) + long(p.y() - q.y()) * (p.y() - q.y());
                        if (d < best) { best = d; a = p; b = q; }
                    }
                bridge(g, a, b, lab);
                joined = true;
            }
            if (!joined)
                break;
        }
    }

    // 4. Holes not reachable from the picture's edge: small ones become land, large ones lakes.
    {
        // Background pieces after step 3; those touching the frame are open sea and stay
        // background.
        auto holes = pieces(g, [&](int x, int y) { return g.at(x, y) == 0; });
        for (auto &hole : holes) {
            bool edge = std::any_of(hole.begin(), hole.end(), [&](QPoint p) {
                return p.x() == 0 || p.y() == 0 || p.x() == W - 1 || p.y() == H - 1;
            });
            if (edge)
                continue;
            if (int(hole.size()) >= opt.lakeMin) {
                for (QPoint p : hole)
                    g.at(p.x(), p.y()) = -1;
                continue;
            }
            std::map<int, int> votes;
            for (QPoint p : hole)
                for (int k = 0; k < 4; ++k) {
                    int nx = p.x() + dx4[k], ny = p.y() + dy4[k];
                    if (g.inside(nx, ny) && g.at(nx, ny) > 0)
                        ++votes[g.at(nx, ny)];
                }
            // Ties go to the smallest label, since the map runs in ascending order and only a
            // larger count replaces the owner. A hole with no shape around it keeps -1 and becomes
            // a lake.
            int owner = -1, most = 0;
            for (auto [lab, n] : votes)
                if (n > most) { most = n; owner = lab; }
            for (QPoint p : hole)
                g.at(p.x(), p.y()) = owner;
        }
    }

    Grid colour(W, H, AreaBackground);
    auto drawLines = [&]() {
        // 5. Lines, 1 pixel wide. Coasts and lake shores are drawn on the water side,
        // so that a thin cape or causeway keeps its inside; between two areas the line
        // goes into the larger one, so that a thin neck of the smaller one stays open.
        // Any two pixels of different areas are then apart by a line pixel, which
        // neither a 4- nor an 8-connected fill can cross.
        std::vector<long> area(shapes.size() + 1, 0);
        // Pixel counts are taken again on each call, since widening changes the grid between
        // calls.
        for (int v : g.v)
            if (v > 0) ++area[v];
        // Equal areas are settled by the higher label, so between any two shapes exactly one side
        // draws the line.
        auto larger = [&](int a, int b) { return area[a] != area[b] ? area[a] > area[b] : a > b; };
        colour = Grid(W, H, AreaBackground);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int lab = g.at(x, y);
                bool line = false;
                for (int oy = -1; oy <= 1 && !line; ++oy)
                    for (int ox = -1; ox <= 1 && !line; ++ox) {
                        if (!g.inside(x + ox, y + oy)) continue;
                        int k = g.at(x + ox, y + oy);
                        if (k == lab || k <= 0) continue;
                        // Only a shape neighbour can make a line. A water pixel next to land
                        // becomes one; a shape pixel only when it is the larger of the two.
                        // Worked: areas of 500 and 300 pixels side by side put the line on the
                        // 500-pixel side.
                        line = lab <= 0 || larger(lab, k);
                    }
                // Shape pixels on the frame become lines, so every area is closed at the picture's
                // edge.
                if (lab > 0 && (x == 0 || y == 0 || x == W - 1 || y == H - 1))
                    line = true;
                if (line)
                    colour.at(x, y) = AreaBorder;
                else if (lab == 0)
                    colour.at(x, y) = AreaBackground;
                else if (lab < 0)
                    colour.at(x, y) = AreaLake;
                else
                    colour.at(x, y) = shapes[lab - 1].code.isEmpty() ? AreaGrey : AreaInside;
            }
        // Water cut off from the open sea by the lines: lake if large, line colour if a speck.
        {
            // Background pieces in the colour grid that do not reach the frame: from 8 pixels on
            // they are lakes, smaller ones line colour.
            auto water = pieces(colour, [&](int x, int y) { return colour.at(x, y) == AreaBackground; });
            for (auto &w : water) {
                bool edge = std::any_of(w.begin(), w.end(), [&](QPoint p) {
                    return p.x() == 0 || p.y() == 0 || p.x() == W - 1 || p.y() == H - 1;
                });
                if (edge) continue;
                for (QPoint p : w)
                    colour.at(p.x(), p.y()) = int(w.size()) >= 8 ? AreaLake : AreaBorder;
            }
            // Lakes under a quarter of lakeMin become line colour, e.g. under 10 pixels when
            // lakeMin is 40.
            auto lakes = pieces(colour, [&](int x, int y) { return colour.at(x, y) == AreaLake; });
            for (auto &w : lakes)
                if (int(w.size()) < opt.lakeMin / 4)
                    for (QPoint p : w) colour.at(p.x(), p.y()) = AreaBorder;
        }
    };
    // A neck too thin to keep an inside (a pixel or two wide) is widened over its
    // neighbours, then the lines are drawn again.
    for (int round = 0; round < 6; ++round) {
        drawLines();
        bool widened = false;
        for (int lab = 1; lab <= shapes.size(); ++lab) {
            // Inside pieces of a shape are its non-line pixels; more than one means the lines have
            // cut it.
            auto parts = pieces(g, [&](int x, int y) { return g.at(x, y) == lab && colour.at(x, y) != AreaBorder; });
            if (parts.size() <= 1) continue;
            std::sort(parts.begin(), parts.end(), [](auto &a, auto &b) { return a.size() > b.size(); });
            for (size_t k = 1; k < parts.size(); ++k) {
                // Cut-off pieces of 12 pixels or less are left to step 6, which turns them into
                // lines.
                if (parts[k].size() <= 12) continue;
                long best = LONG_MAX;
                QPoint a, b;
                for (QPoint p : parts[k])
                    for (QPoint q : parts[0]) {
                        long d = long(p.x() - q.x()) * (p.x() - q.x()) + long(p.y() - q.y()) * (p.y() - q.y());
                        if (d < best) { best = d; a = p; b = q; }
                    }
                // steal lets the causeway take pixels of neighbouring shapes. Only one causeway
                // per shape per round, because the pieces change once the grid does.
                bridge(g, a, b, lab, true);
                widened = true;
                break;
            }
        }
        if (!widened) break;
    }

    // 6. One inside piece per shape (slivers cut off by the lines become line pixels), anchor.
    for (int lab = 1; lab <= shapes.size(); ++lab) {
        // Uses the colour grid of the last drawLines call, so the pieces match the lines that are
        // drawn.
        auto parts = pieces(g, [&](int x, int y) {
            return g.at(x, y) == lab && colour.at(x, y) != AreaBorder;
        });
        if (parts.empty()) {
            res.warnings << QStringLiteral("%1: no inside left").arg(shapes[lab - 1].code);
            continue;
        }
        std::sort(parts.begin(), parts.end(), [](auto &a, auto &b) { return a.size() > b.size(); });
        for (size_t k = 1; k < parts.size(); ++k) {
            // Only pieces over 12 pixels are reported; all extra pieces become line pixels either
            // way.
            if (parts[k].size() > 12)
                res.warnings << QStringLiteral("%1: inside piece of %2 px cut off")
                                    .arg(shapes[lab - 1].code).arg(parts[k].size());
            for (QPoint p : parts[k])
                colour.at(p.x(), p.y()) = AreaBorder;
        }
        // Shapes with no code are filled grey and get no anchor.
        if (shapes[lab - 1].code.isEmpty())
            continue;
        // Anchor: the inside point farthest from the lines (ties: nearest the centre).
        Grid dist(W, H, 0);
        for (QPoint p : parts[0])
            dist.at(p.x(), p.y()) = INT_MAX / 2;
        std::queue<QPoint> q;
        // Inside pixels next to a non-inside pixel or to the frame are the BFS seeds with distance
        // 1.
        for (QPoint p : parts[0]) {
            for (int k = 0; k < 4; ++k) {
                int nx = p.x() + dx4[k], ny = p.y() + dy4[k];
                if (!dist.inside(nx, ny) || dist.at(nx, ny) == 0) {
                    dist.at(p.x(), p.y()) = 1;
                    q.push(p);
                    break;
                }
            }
        }
        while (!q.empty()) {
            QPoint p = q.front();
            q.pop();
            for (int k = 0; k < 4; ++k) {
                int nx = p.x() + dx4[k], ny = p.y() + dy4[k];
                // Only pixels of the piece hold values above 0, so the search never leaves the
                // piece.
                if (dist.inside(nx, ny) && dist.at(nx, ny) > dist.at(p.x(), p.y()) + 1) {
                    dist.at(nx, ny) = dist.at(p.x(), p.y()) + 1;
                    q.push(QPoint(nx, ny));
                }
            }
        }
        double cx = 0, cy = 0;
        for (QPoint p : parts[0]) { cx += p.x(); cy += p.y(); }
        cx /= parts[0].size();
        cy /= parts[0].size();
        QPoint best = parts[0].front();
        double bestScore = -1e18;
        for (QPoint p : parts[0]) {
            // Distance counts 1000 times more than nearness to the centroid. Worked: at distance
            // 5, a pixel 3 px from the centre scores 4997 and beats one 10 px away at 4990. Exact
            // ties keep the earlier pixel.
            double score = dist.at(p.x(), p.y()) * 1000.0 - std::hypot(p.x() - cx, p.y() - cy);
            if (score > bestScore) { bestScore = score; best = p; }
        }
        res.anchors.push_back({shapes[lab - 1].code, best});
    }

    // 7. Decorations only on the background, then the indexed picture.
    if (!opt.decorations.isEmpty()) {
        // A grayscale mask of dashed 1-pixel paths, 4 on and 4 off.
        QImage deco(W, H, QImage::Format_Grayscale8);
        deco.fill(0);
        QPainter p(&deco);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const QPainterPath &path : opt.decorations) {
            QPen pen(Qt::white, 1, Qt::DashLine);
            pen.setDashPattern({4, 4});
            p.setPen(pen);
            p.drawPath(path);
        }
        p.end();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (deco.constScanLine(y)[x] && g.at(x, y) == 0)
                    colour.at(x, y) = AreaBorder;
    }

    // The colour grid's values are used directly as indexes into this five-entry table.
    QImage out(W, H, QImage::Format_Indexed8);
    out.fill(0);   // also clears the row padding, which the BMP writer copies
    out.setColorTable({qRgb(0x20, 0x20, 0x20), qRgb(255, 255, 255), qRgb(0xFB, 0xF4, 0xC0),
                       qRgb(0xB8, 0xD8, 0xF0), qRgb(0xC8, 0xC8, 0xC8)});
    for (int y = 0; y < H; ++y) {
        uchar *line = out.scanLine(y);
        for (int x = 0; x < W; ++x)
            line[x] = uchar(colour.at(x, y));
    }
    res.image = out;
    return res;
}
