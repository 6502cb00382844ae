// Texts shown about Dxcc.dta by the two programs, in one place because the shell, the
// migration tool and the list editor all show them.
#pragma once

#include <QString>

namespace trafi {

enum class DxccProgram { Trafilog, Trafimig };

// The warning shown before the program ends when Dxcc.dta is missing or unreadable.
struct DxccMissingFileTexts {
    QString title;           // task dialog title
    QString instruction;     // main instruction
    QString content;         // content
    QString expandedText;    // expandable explanation
    QString expandCaption;   // "En savoir plus"
    QString collapseCaption; // "Cacher l'info"
    QString boxCaption;      // plain message box caption, where no task dialog exists
    QString boxText;         // plain message box text
};
DxccMissingFileTexts dxccMissingFileTexts(DxccProgram program);

// The list editor's confirmation before writing the file (Yes/No, No by default).
QString dxccSaveQuestion();      // "Modifier le fichier Dxcc.dta ?"
QString dxccSaveQuestionTitle(); // "Question"

} // namespace trafi
