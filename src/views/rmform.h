#pragma once
// TRMForm, "Navigateur (Recherches et modifications)": one record at a
// time, its search and its edits.
#include <QList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDataWidgetMapper;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace trafi {

class TraficSource;
class TraficTable;

// "Navigateur (Recherches et modifications)": the open logbook one QSO at a
// time as data-aware controls over the shared data source, a navigator, the
// sort order, a free-text search and the compaction.
class TRMForm : public QWidget {
    Q_OBJECT
public:
    // Navigator buttons, in their order.
    enum NavButton { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };

    TRMForm(TraficTable &table, TraficSource *source, QWidget *parent = nullptr);
    ~TRMForm() override;

    QDataWidgetMapper *mapper() const { return m_mapper; }
    QToolButton *navButton(NavButton b) const { return m_nav[b]; }

    void navigate(NavButton b);
    void ClassGroupClick(int item);
    void TrouveEditChange();
    void SearchBtnClick();
    void PackBtnClick();
    // Writes the controls into the edited record and posts it; false (with
    // the message shown) when a control holds a value the field refuses.
    bool postEdits();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class RecordDelegate;
    struct Binding {
        QWidget *widget;
        int field;
    };
    void bind(QWidget *w, int field);
    void userChanged(int field);
    void writeField(const Binding &b);
    void showCurrent();
    void clearControls();
    void updateNavigator();
    void countryChanged();

    TraficTable &m_table;
    TraficSource *m_source;
    QDataWidgetMapper *m_mapper;
    QList<Binding> m_bindings;
    int m_loading = 0;
    bool m_closed = false;
    bool m_hasHit = false;
    qint64 m_hit = 0;

    QLineEdit *m_call = nullptr;
    QComboBox *m_pays = nullptr;
    QLineEdit *m_cq = nullptr, *m_itu = nullptr, *m_wac = nullptr;
    QButtonGroup *m_class = nullptr;
    QLineEdit *m_find = nullptr;
    QGroupBox *m_dirBox = nullptr;
    QButtonGroup *m_dir = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_pack = nullptr;
    QToolButton *m_nav[10] = {};
};

} // namespace trafi
