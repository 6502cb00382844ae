/*
 * Builds the splash and about window: a frameless fixed-size dialog whose picture is painted in
 * code, with a panel of labels on top and a single-shot timer. As a splash the timer starts at
 * once and only sets m_fired after 2.5 s; as an about box it is not started and the picture gets a
 * close hint. A mouse press closes the window, by accept when modal and by hiding otherwise.
 */
#include "app/splashform.h"

#include "ui/shellstate.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

namespace trafi {

QString SplashVersionLine()
{
    // The fixed version text followed by whatever ProgramVersionNumbers returns.
    return QStringLiteral("Version 9.6a - Build ") + ProgramVersionNumbers();
}

// A night sky over an antenna with its waves.
static QPixmap splashPicture(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Vertical gradient: dark blue at the top, lighter blue at 70 % of the height, orange at the
    // bottom.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(8, 24, 64));
    sky.setColorAt(0.7, QColor(30, 80, 150));
    sky.setColorAt(1, QColor(230, 140, 60));
    p.fillRect(pm.rect(), sky);
    // The mast top sits at 78 % of the width and 28 % of the height; three lines from the ground
    // at 92 % meet there, and four cross bars shrink downward, e.g. the first spans 60 px at 20 px
    // below the top.
    const QPointF top(size.width() * 0.78, size.height() * 0.28);
    const qreal ground = size.height() * 0.92;
    p.setPen(QPen(QColor(20, 20, 30), 3));
    p.drawLine(QPointF(top.x(), ground), top);
    p.drawLine(QPointF(top.x() - 40, ground), top);
    p.drawLine(QPointF(top.x() + 40, ground), top);
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(top.x() - 30 + i * 4, top.y() + 20 + i * 12),
                   QPointF(top.x() + 30 - i * 4, top.y() + 20 + i * 12));
    for (int r = 1; r <= 4; ++r) {
        p.setPen(QPen(QColor(255, 255, 255, 200 - r * 40), 2));
        // Ring r has radius 22·r around the mast top; Qt angles are in sixteenths of a degree, so
        // the two 50° arcs start at 20° and 110°, one each side, and alpha falls from 160 to 40.
        const QRectF arc(top.x() - r * 22, top.y() - r * 22, r * 44, r * 44);
        p.drawArc(arc, 20 * 16, 50 * 16);
        p.drawArc(arc, 110 * 16, 50 * 16);
    }
    p.setPen(QColor(255, 255, 255, 180));
    // Forty stars placed by fixed multiples modulo the width and half the height, so the sky is
    // the same on every run.
    for (int i = 0; i < 40; ++i)
        p.drawPoint(QPointF((i * 73) % size.width(), (i * 37) % int(size.height() * 0.5)));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(44);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(24, 20, size.width(), 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("TRAFILOG"));
    f.setPixelSize(15);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRectF(26, 72, size.width(), 24), Qt::AlignLeft,
               QStringLiteral("Le carnet de trafic du radioamateur"));
    return pm;
}

TSplashForm::TSplashForm(QWidget *parent, bool about)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("A propos de TRAFILOG"));
    const QSize size(520, 320);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image"));
    picture->setPixmap(splashPicture(size));
    picture->setGeometry(QRect(QPoint(0, 0), size));
    if (about)
        picture->setToolTip(QStringLiteral("Cliquez sur l'image pour fermer..."));

    auto *panel = new QWidget(this);
    panel->setGeometry(20, 150, size.width() - 40, size.height() - 160);
    // The panel lets mouse events through, so a click on a text reaches the dialog and closes it
    // like a click on the picture.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
    m_version = new QLabel(QStringLiteral("Version..."), panel);
    m_version->setObjectName(QStringLiteral("LBVersion"));
    m_version->setText(SplashVersionLine());
    auto *hello = new QLabel(QStringLiteral("Bienvenue cher OM..."), panel);
    hello->setObjectName(QStringLiteral("LBBienvenue"));
    QFont hf = hello->font();
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    hf.setItalic(true);
    hello->setFont(hf);
    auto *legal = new QLabel(QStringLiteral(
        "© Norvane Software. Ce programme est distribué gratuitement aux radioamateurs, sans "
        "aucune garantie. Sa copie est libre à condition de ne rien modifier et de ne pas le vendre."),
        panel);
    legal->setObjectName(QStringLiteral("LBLegal"));
    legal->setWordWrap(true);
    QFont lf = legal->font();
    lf.setPointSizeF(lf.pointSizeF() * 0.85);
    legal->setFont(lf);
    auto *l = new QVBoxLayout(panel);
    l->addWidget(m_version);
    l->addWidget(hello);
    l->addStretch(1);
    l->addWidget(legal);
    setFixedSize(size);
    // Centred on the primary screen's available area; with no screen the window stays where it is.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("SplashTimer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(2500);
    // The timer only records that it fired; it does not close the window.
    connect(m_timer, &QTimer::timeout, this, [this] { m_fired = true; });
    if (!about)
        m_timer->start();
}

void TSplashForm::mousePressEvent(QMouseEvent *e)
{
    // A click on the picture or a text closes the window.
    e->accept();
    // A modal run ends with Accepted; a shown non-modal splash is only hidden, not destroyed.
    if (isModal())
        accept();
    else
        hide();
}

} // namespace trafi
