/*
 * Reads back the PDFs written by tests by running poppler's pdftotext and pdfinfo as child
 * processes and parsing their output. havePdfTools lets a test skip when pdftotext cannot run;
 * pdfText returns the layout text, pdfPages the page count, and pdfWords each word with its page
 * and box. A failure comes back as empty text, -1 or an empty list rather than as an error.
 */
#pragma once
// Reading back the PDF files of the tests with poppler's command-line tools.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QList>

namespace trafi::testing {

inline bool havePdfTools()
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    // When the program cannot be started, waitForFinished returns false, so a missing tool gives
    // false here.
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit;
}

// Text of a PDF (all pages, layout kept), empty when the tool fails.
inline QString pdfText(const QString &path, const QStringList &extra = {})
{
    QProcess p;
    QStringList args = extra;
    // The trailing "-" sends the text to standard output, which is read back below instead of a
    // file.
    args << QStringLiteral("-layout") << QStringLiteral("-enc") << QStringLiteral("UTF-8") << path
         << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    // Output without a "Pages:" line also gives -1, the same as a failed run.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One word of a page with its box in PDF points (1/72 inch, from top left).
struct PdfWord {
    int page = 0;
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

inline QList<PdfWord> pdfWords(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QList<PdfWord> words;
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return words;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // Starts at -1 so that the first <page> tag brings it to 0: pages are counted from zero.
    int page = -1;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("<page ")))
            ++page;
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch())
            words.append({page, m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                          m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

// 72 points and 25.4 mm per inch: 210 mm gives about 595.3 pt.
inline double mmToPt(double mm) { return mm * 72.0 / 25.4; }

} // namespace trafi::testing
