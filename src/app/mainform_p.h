#pragma once
// Shared by the two halves of the main window: its command table
// (mainactions.cpp) and its start-up, child windows and exit (mainform.cpp).
#include <QColor>
#include <QIcon>
#include <QString>

namespace trafi {

inline const QString kIdleText = QStringLiteral("TRAFILOG, le carnet de trafic du radioamateur");
inline const QString kGridStatusText = QStringLiteral("Afficher la fenêtre principale de la base de données.");
inline const QString kAuthorCredit = QStringLiteral("QX0AA");

// Icons drawn for the tool bar and the window.
QIcon glyphIcon(const QColor &color, const QString &glyph);

} // namespace trafi
