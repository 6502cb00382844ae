#pragma once
// trafilog's two ADIF commands, "Exporter sous format ADIF" and "Importer un
// fichier ADIF", on the open logbook. Every text, question and file dialog
// goes through the interaction layer, so tests drive them from a script.

#include <QDate>
#include <QString>

#include <functional>

class QWidget;

namespace trafi {
class Interaction;
class TraficTable;
class DxccList;
class TMsgForm;
}

namespace trafi::adif {

struct AdifCommandContext {
    Interaction &ui;
    TraficTable &table;        // the open logbook
    const DxccList &dxcc;
    QWidget *parent = nullptr; // the main window
    QString currentPath;       // full path of the open logbook
    QString currentName;       // its file name
    QString programDir;        // first folder of the file dialogs
    QDate today = QDate::currentDate();
    // The message to the main window (code, value); SendToMain when empty.
    std::function<void(int, qint64)> sendToMain;
    // Converts the 9.6a logbook to 9.7 after asking (TDM::RequestExtended);
    // empty: the import keeps to the logbook's layout.
    std::function<bool()> requestExtended;
    // QSOs of the file this close to one of the logbook (same callsign, band
    // and mode) are offered to be left out; negative: no such question.
    int duplicateMinutes = 10;
};

// Choice of the zero variant, then the writer. Returns the information window
// left open on success (it frees itself when closed), nullptr otherwise.
TMsgForm *ExportMenuClick(AdifCommandContext &ctx);
// The two writers behind the choice.
TMsgForm *ExportZerosBarres(AdifCommandContext &ctx);
TMsgForm *ExportZerosNormaux(AdifCommandContext &ctx);

// Question, file choice, reading into the open logbook, closing texts and the
// new record count to the main window (code 2000). Returns the information
// window left open at the end, nullptr when nothing was imported.
TMsgForm *ImportMenuClick(AdifCommandContext &ctx);

// Registers "ExportMenuClick" and "ImportMenuClick" with the main window's
// command table, working on the data module's logbook and the program's DXCC list.
void RegisterAdifCommands();

} // namespace trafi::adif
