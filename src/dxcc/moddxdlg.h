#pragma once
// The DXCC list editor ("Modifier la liste du Dxcc").
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace trafi {

class DxccList;
struct DxccEditFields;

// "Modifier la liste du Dxcc": adds, changes and deletes prefixes of the
// DXCC list in memory (live at once everywhere); "&Terminer" writes Dxcc.dta.
class TModDxDlg : public QDialog {
    Q_OBJECT
public:
    explicit TModDxDlg(DxccList &list, QWidget *parent = nullptr);
    ~TModDxDlg() override;

    void ListePrefixeClick(int line);
    void PrefixeChange();
    void AddBtnClick();
    void ModifyBtnClick();
    void DeleteBtnClick();
    void OkBtnClick();

    DxccEditFields fields() const;
    void setFields(const DxccEditFields &f);
    void clearFields();
    // Where OkBtnClick writes (default: Dxcc.dta beside the program).
    void setFilePath(const QString &path) { m_path = path; }

private:
    void fillFromRecord(int i);
    // Stores the fields into record i; false (nothing stored) on a bad code.
    bool storeInto(int i);

    DxccList &m_list;
    QString m_path;
    bool m_filling = false;
    QListWidget *m_lines;
    QLineEdit *m_prefix, *m_country, *m_cq, *m_itu, *m_wac, *m_lat, *m_lon, *m_adif;
    QPushButton *m_add, *m_modify, *m_delete, *m_ok, *m_cancel;
};

} // namespace trafi
