#pragma once
// TDM, the data module: owns the one logbook table and its data source for
// the whole run, and the modified mark LogbookModified.
//
//   TDM dm;                                  // TDM::instance() == &dm
//   dm.OpenLogbook(path);                    // throws TableError on a bad file
//   dm.Table()->AppendRecord(values);        // marks the logbook modified
//   dm.Table()->SaveToFile(path); dm.MarkSaved();
//
// Every insert, edit, post and delete calls FileWasModified: on the first
// change since the last save it sets LogbookModified and writes the moment,
// "dd/mm/yyyy hh:mm", to "SaveTime" in section "Divers" through the writer
// the shell installs (default: the per-user settings store).
#include <QObject>
#include <QString>

#include <functional>

namespace trafi {

class TraficTable;
class TraficSource;

class TDM : public QObject {
    Q_OBJECT
public:
    using SaveTimeWriter = std::function<void(const QString &stamp)>;

    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;
    static TDM *instance();

    TraficTable *Table() const { return m_table; }
    TraficSource *Source() const { return m_source; }

    bool LogbookModified() const { return m_modified; }
    void SetLogbookModified(bool on);
    void FileWasModified();
    // Clears the mark and writes the moment to "SaveTime" (after a save).
    void MarkSaved();
    void setSaveTimeWriter(SaveTimeWriter writer) { m_writer = std::move(writer); }
    // Text of now in the program's format, as written to "SaveTime".
    static QString nowText();

    // New empty logbook (9.7 fields, 5 indexes, byNumero), mark cleared.
    void NewLogbook();

    // --- the 9.7 fields ---------------------------------------------------
    // True when the open logbook has them (a 9.6a logbook has not).
    bool IsExtended() const;
    // Adds them to the open 9.6a logbook, null in every record, and marks
    // it modified; nothing when they are there already.
    void UpgradeLogbook();
    // Asks the operator whether to convert (task dialog, backup copy); the
    // windows install it, for every data module. True: go ahead.
    using UpgradeAsker = std::function<bool()>;
    static void setUpgradeAsker(UpgradeAsker asker);
    // Call before storing a value in a 9.7 field: true when the open logbook
    // has them, after the question and the conversion for a 9.6a logbook.
    // False (no logbook, the operator said no, no asker): leave them alone.
    bool RequestExtended();
    // Loads a logbook file; refuses files without the 24 fields. byNumero
    // current, last record current, mark cleared. On error the table is
    // closed and TableError thrown (callers show the incompatible-file warning).
    void OpenLogbook(const QString &path);
    void CloseLogbook();

signals:
    void logbookModifiedChanged(bool modified);

private:
    TraficTable *m_table;
    TraficSource *m_source;
    bool m_modified = false;
    SaveTimeWriter m_writer;
};

} // namespace trafi
