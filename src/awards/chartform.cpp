/*
 * Shows ready-made traffic counts as a bar chart whose bars are either the twelve bands or the
 * eight mode classes. The constructor builds the chart view and a two-button group; a click passes
 * the button id to showBars, which throws away the chart's series and axes and builds new ones
 * with one bar set per bar, a percentage in each legend line and a hover hint. barHovered keeps
 * the hint under the pointer and shows it as a tooltip. The window's position is read from
 * settings on the first show and written on the first close, which also tells the main window that
 * the chart is gone.
 */
#include "awards/chartform.h"

#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"
#include "ui/placement.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLegendMarker>
#include <QLocale>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QButtonGroup>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

namespace trafi {

TChartForm::TChartForm(const ChartCounts &counts, QWidget *parent)
    : QWidget(parent), m_counts(counts)
{
    setObjectName(QStringLiteral("TChartForm"));
    setWindowTitle(QStringLiteral("Graphique du trafic par bande ou par mode"));
    // The widget is deleted once closed, so closeEvent runs its store-and-notify work at most once
    // per chart, guarded by m_closed.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignLeft);
    chart->setAnimationOptions(QChart::NoAnimation);
    QFont tf = chart->titleFont();
    tf.setBold(true);
    tf.setPointSize(12);
    chart->setTitleFont(tf);
    m_view = new QChartView(chart, this);
    m_view->setObjectName(QStringLiteral("BandModeChart"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMouseTracking(true);

    auto *box = new QGroupBox(QStringLiteral(" Bilan par "), this);
    box->setObjectName(QStringLiteral("BilanGroup"));
    auto *bl = new QHBoxLayout(box);
    m_group = new QButtonGroup(this);
    const char *items[] = {"Bande", "Mode"};
    for (int i = 0; i < 2; ++i) {
        auto *r = new QRadioButton(QLatin1String(items[i]), box);
        r->setObjectName(QStringLiteral("BilanGroup%1").arg(i));
        m_group->addButton(r, i);
        bl->addWidget(r);
    }
    bl->addStretch();
    // The button ids 0 and 1 become showBars' byMode argument directly, so the order of items
    // decides which view is which.
    connect(m_group, &QButtonGroup::idClicked, this, &TChartForm::showBars);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_view, 1);
    lay->addWidget(box);
    // The chart opens on the band view with its button checked.
    m_group->button(0)->setChecked(true);
    showBars(0);
    resize(820, 560);
}

QChart *TChartForm::chart() const
{
    return m_view->chart();
}

void TChartForm::showBars(int byMode)
{
    // idClicked is emitted only for a click, not for setChecked, so calling showBars from code
    // only moves the check mark and cannot re-enter this method.
    if (m_group->checkedId() != byMode)
        m_group->button(byMode)->setChecked(true);
    QChart *c = chart();
    // removeAllSeries deletes the old series and its bar sets, and with them the hover
    // connections; m_series is replaced just below.
    c->removeAllSeries();
    // The chart gives a removed axis back to us: delete it.
    for (QAbstractAxis *a : c->axes()) {
        c->removeAxis(a);
        delete a;
    }
    // The old bars are gone, so no hint can still be showing.
    m_hint.clear();

    m_series = new QBarSeries;
    m_series->setObjectName(QStringLiteral("BandModeSeries"));
    m_series->setLabelsVisible(true);
    m_series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    m_series->setBarWidth(0.95);

    QList<std::pair<const ChartBar *, int>> bars;
    if (byMode) {
        for (int i = 0; i < kChartModeBars; ++i)
            bars.append({&ChartModeBars()[size_t(i)], m_counts.modes[size_t(i)]});
    } else {
        for (int i = 0; i < kChartBandBars; ++i)
            bars.append({&ChartBandBars()[size_t(i)], m_counts.bands[size_t(i)]});
    }
    // The sum is kept in 64 bits so twelve large int counts cannot overflow it; top is the tallest
    // bar, used for the axis range.
    qint64 total = 0;
    int top = 0;
    for (const auto &b : bars) {
        total += b.second;
        top = std::max(top, b.second);
    }
    // One set per bar: each bar keeps its own colour and legend line.
    for (const auto &b : bars) {
        // Example: counts 30, 10 and 0 give 75.0 %, 25.0 % and 0.0 %, written in French style as
        // "75,0 %"; when every count is 0, total is 0 and every bar shows 0.0 instead of dividing
        // by zero.
        const double percent = total > 0 ? 100.0 * b.second / double(total) : 0.0;
        auto *set = new QBarSet(b.first->label + QStringLiteral("  ")
                                + QLocale(QLocale::French).toString(percent, 'f', 1)
                                + QStringLiteral(" %"));
        set->setObjectName(b.first->label);
        set->append(b.second);
        set->setColor(b.first->colour);
        set->setBorderColor(Qt::black);
        set->setLabelColor(Qt::black);
        const QString hint = b.first->hint(b.second);
        // The hint text is built once here and captured by value, so each bar set reports its own
        // count's wording.
        connect(set, &QBarSet::hovered, this, [this, hint](bool on, int) { barHovered(on, hint); });
        m_series->append(set);
    }
    c->addSeries(m_series);
    auto *x = new QBarCategoryAxis;
    // A single empty category puts all sets side by side in one group, each set holding one value.
    x->append(QString());
    x->setVisible(false);
    c->addAxis(x, Qt::AlignBottom);
    m_series->attachAxis(x);
    auto *y = new QValueAxis;
    // The 12 % headroom leaves room for the labels drawn above the bars, e.g. a top of 50 gives a
    // range of 0 to 56; the floor of 1.0 keeps a valid range when every count is 0.
    y->setRange(0, std::max(1.0, top * 1.12));
    y->setVisible(false);
    c->addAxis(y, Qt::AlignLeft);
    m_series->attachAxis(y);
    c->setTitle(byMode ? QStringLiteral("BILAN DU TRAFIC PAR MODE")
                       : QStringLiteral("BILAN DU TRAFIC PAR BANDE"));
}

void TChartForm::barHovered(bool on, const QString &hint)
{
    // Leaving a bar stores an empty hint, which is what currentHint reports when the pointer is on
    // no bar.
    m_hint = on ? hint : QString();
    QString shown = m_hint;
    // Hint texts may use CR LF line ends; the tooltip gets plain LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (on)
        QToolTip::showText(QCursor::pos(), shown, m_view);
    else
        QToolTip::hideText();
}

namespace {
// Names the settings keys for the chart's position and the default of 50, 50 used when none is
// stored.
Placement chartPlacement()
{
    Placement p;
    p.left = QStringLiteral("ChartLeft");
    p.top = QStringLiteral("ChartTop");
    p.defLeft = 50;
    p.defTop = 50;
    return p;
}
} // namespace

QWidget *TChartForm::frame()
{
    // Inside an MDI sub-window it is the sub-window that moves, so its position is the one
    // restored and stored.
    return qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
}

void TChartForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the first show restores the position; later shows keep wherever the window is now.
    if (m_placed)
        return;
    m_placed = true;
    try {
        Settings s;
        RestorePlacement(frame(), chartPlacement(), s);
    } catch (const SettingsError &) {
        // A settings read failure only warns; the window stays where it opened.
        UI().warning(this, SettingsErrorTitle, SettingsReadErrorText);
    }
}

void TChartForm::closeEvent(QCloseEvent *e)
{
    // The position is stored and the main window told only on the first close, even if closeEvent
    // runs again.
    if (!m_closed) {
        m_closed = true;
        try {
            Settings s;
            StorePlacement(frame(), chartPlacement(), s);
        } catch (const SettingsError &) {
            UI().warning(this, SettingsErrorTitle, SettingsWriteErrorText);
        }
        SendToMain(MainCode::CloseChart);
    }
    e->accept();
}

} // namespace trafi
