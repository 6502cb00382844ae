/*
 * Builds the about-the-author dialog and the memory line it shows. TotalPhysicalMemoryKb reads the
 * MemTotal line of /proc/meminfo and FormatMemoryKo groups its digits by three with spaces. The
 * constructor draws a round badge holding the callsign, then lays out the text, the memory row and
 * an OK button at a fixed width of 440 pixels.
 */
#include "app/authorform.h"

#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace trafi {

qint64 TotalPhysicalMemoryKb()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    // When /proc/meminfo cannot be opened the result is 0, which the formatter shows as the unit
    // alone.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // Multiline matching lets ^ find the MemTotal line wherever it sits in the file; when no line
    // matches, the result is also 0.
    static const QRegularExpression re(QStringLiteral("^MemTotal:\\s+(\\d+)\\s*kB"),
                                       QRegularExpression::MultilineOption);
    const auto m = re.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

QString FormatMemoryKo(qint64 kb)
{
    QString digits = QString::number(kb);
    if (kb <= 0)
        return QStringLiteral(" Ko"); // "#,###" shows nothing for zero
    // Spaces go in from the right every three digits: for 16318432 (8 digits) the first insert is
    // at 5 and the next at 2, which gives 16 318 432.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(' '));
    return digits + QStringLiteral(" Ko");
}

TAuthorForm::TAuthorForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AuthorForm"));
    setWindowTitle(QStringLiteral("A propos de l'auteur..."));
    QPixmap pm(72, 72);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(110, 70, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(4, 4, 64, 64));
        p.setPen(Qt::white);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        // The callsign stays inside the circle whatever the font.
        const QString call = QStringLiteral("QX0AA");
        // Shrinks the font one pixel at a time from 20 until the text is at most 52 pixels wide,
        // inside the 64-pixel circle; if no size fits, the loop ends at 7 pixels.
        for (int px = 20; px > 6; --px) {
            f.setPixelSize(px);
            if (QFontMetrics(f).horizontalAdvance(call) <= 52)
                break;
        }
        p.setFont(f);
        p.drawText(QRect(0, 0, 72, 72), Qt::AlignCenter, call);
    }
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image"));
    picture->setPixmap(pm);
    picture->setAlignment(Qt::AlignTop);
    auto *text = new QLabel(QStringLiteral(
        "<b>TRAFILOG</b> est écrit par QX0AA, radioamateur passionné de DX et de télégraphie, "
        "pour tenir son propre carnet de trafic.<br><br>"
        "Vos remarques et vos idées sont les bienvenues : elles font avancer le programme d'une "
        "version à l'autre.<br><br>73 et bon trafic !"), this);
    text->setObjectName(QStringLiteral("AuthorText"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    auto *memTitle = new QLabel(QStringLiteral("Mémoire disponible pour Windows®:"), this);
    memTitle->setObjectName(QStringLiteral("MemTitle"));
    auto *mem = new QLabel(FormatMemoryKo(TotalPhysicalMemoryKb()), this);
    mem->setObjectName(QStringLiteral("MemLabel"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(text);
    auto *memRow = new QHBoxLayout;
    memRow->addWidget(memTitle);
    memRow->addWidget(mem, 1);
    texts->addLayout(memRow);
    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(texts, 1);
    auto *root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(ok, 0, Qt::AlignRight);
    // A fixed width with a word-wrapped text label makes a longer text grow the dialog in height,
    // not in width.
    setFixedWidth(440);
}

} // namespace trafi
