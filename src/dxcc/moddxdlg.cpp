/*
 * Edits the DXCC list in place through a modal dialog, with a list of prefixes on the left and
 * eight fields on the right. Clicking a line or typing a prefix looks the prefix up among the
 * lines, copies that record into the fields and sets which of Ajouter, Modifier and Supprimer can
 * be used. The code treats row k of the line list as record k of the DxccList, so adds and deletes
 * change both at the same index. The m_filling flag silences the two signal handlers while the
 * code itself changes the fields or the current line. Terminer asks whether to write the file,
 * then accepts the dialog.
 */
#include "dxcc/moddxdlg.h"

#include "dxcc/dxccedit.h"
#include "dxcc/dxcclist.h"
#include "dxcc/dxcctexts.h"
#include "ui/interaction.h"
#include "ui/shellstate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace trafi {

namespace {

const QString kQuestion = QStringLiteral("Question");
const QString kInputError = QStringLiteral("Erreur dans la saisie...\n\rVérifiez vos données !");

// Upper-cases the text in place on every edit and accepts anything, so the field never refuses a
// keystroke: typing "ea8" shows "EA8".
class UpperValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Builds a named line edit owned by parent. A maxLength of 0 keeps Qt's default limit. The
// validator is parented to the edit, so it is deleted along with it.
QLineEdit *field(QWidget *parent, const char *name, int maxLength, bool upper)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (upper)
        e->setValidator(new UpperValidator(e));
    return e;
}

// setAutoDefault(false) keeps these buttons from becoming the dialog's default, so pressing Enter
// in a field does not press them.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TModDxDlg::TModDxDlg(DxccList &list, QWidget *parent) : QDialog(parent), m_list(list)
{
    setObjectName(QStringLiteral("TModDxDlg"));
    setWindowTitle(QStringLiteral("Modifier la liste du Dxcc"));
    // This is the file OkBtnClick writes. setFilePath can replace it at any time before Terminer
    // is pressed.
    m_path = dxccFilePath(State().ProgramDir);

    m_lines = new QListWidget(this);
    m_lines->setObjectName(QStringLiteral("ListePrefixe"));
    m_lines->setFixedWidth(80);
    m_prefix = field(this, "Prefixe", 5, true);
    m_country = field(this, "Contree", 0, false);
    m_cq = field(this, "ZoneCQ", 2, true);
    m_itu = field(this, "ZoneITU", 2, true);
    m_wac = field(this, "ZoneWAC", 2, true);
    m_lat = field(this, "Lati", 0, false);
    m_lon = field(this, "Longi", 0, false);
    m_adif = field(this, "ADIFID", 0, false);
    for (QLineEdit *e : {m_prefix, m_cq, m_itu, m_wac, m_lat, m_lon, m_adif})
        e->setMaximumWidth(52);

    m_add = button(this, "AddBtn", QStringLiteral("Ajouter"), QStringLiteral("Ajouter un préfixe à la liste"));
    m_modify = button(this, "ModifyBtn", QStringLiteral("Modifier"), QStringLiteral("Modifier un préfixe"));
    m_delete = button(this, "DeleteBtn", QStringLiteral("&Supprimer"), QStringLiteral("Supprimer un préfixe"));
    m_ok = button(this, "OkBtn", QStringLiteral("&Terminer"), QStringLiteral("Accepter et sauvegarder"));
    m_cancel = button(this, "CancelBtn", QStringLiteral("Abandon"), QStringLiteral("Annuler les modifications"));
    // The three edit buttons start off. ListePrefixeClick and PrefixeChange are the only places
    // that turn them on.
    m_add->setEnabled(false);
    m_modify->setEnabled(false);
    m_delete->setEnabled(false);

    auto *note = new QLabel(QStringLiteral("Entrez le nom de la contrée (sous sa forme anglaise pour remplir la "
                                           "demande du DXCC). Remplissez tous les champs."),
                            this);
    note->setObjectName(QStringLiteral("NoteLabel"));
    note->setWordWrap(true);

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(3);
    auto lab = [this](const QString &t) { return new QLabel(t, this); };
    g->addWidget(lab(QStringLiteral("Préfixe")), 0, 0);
    g->addWidget(m_prefix, 0, 1);
    g->addWidget(lab(QStringLiteral("Contrée du Dxcc")), 0, 2, 1, 2, Qt::AlignRight);
    g->addWidget(m_country, 1, 0, 1, 6);
    g->addWidget(lab(QStringLiteral("CQ")), 2, 0);
    g->addWidget(m_cq, 2, 1);
    g->addWidget(lab(QStringLiteral("ITU")), 2, 2);
    g->addWidget(m_itu, 2, 3);
    g->addWidget(lab(QStringLiteral("WAC")), 2, 4);
    g->addWidget(m_wac, 2, 5);
    g->addWidget(lab(QStringLiteral("LAT")), 3, 0);
    g->addWidget(m_lat, 3, 1);
    g->addWidget(lab(QStringLiteral("LONG")), 3, 2);
    g->addWidget(m_lon, 3, 3);
    g->addWidget(lab(QStringLiteral("ADIF")), 3, 4);
    g->addWidget(m_adif, 3, 5);
    g->addWidget(note, 4, 0, 1, 6);

    auto *edit = new QHBoxLayout;
    edit->addWidget(m_add);
    edit->addWidget(m_modify);
    edit->addWidget(m_delete);
    auto *close = new QHBoxLayout;
    close->addStretch(1);
    close->addWidget(m_ok);
    close->addWidget(m_cancel);
    auto *right = new QVBoxLayout;
    right->addLayout(g);
    right->addStretch(1);
    right->addLayout(edit);
    right->addLayout(close);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->addWidget(m_lines);
    lay->addLayout(right, 1);
    resize(367, 207);

    {
        // Rows are later used directly as record indexes by fillFromRecord and DeleteBtnClick. The
        // blocker keeps this first fill from emitting currentRowChanged.
        const QSignalBlocker block(m_lines);
        m_lines->addItems(m_list.prefixes());
    }

    // Ignores negative rows, which mean an empty selection, and rows set by the code itself while
    // m_filling is true.
    connect(m_lines, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling && row >= 0)
            ListePrefixeClick(row);
    });
    // Only the operator's edits reach PrefixeChange. Text written while m_filling is true does
    // not.
    connect(m_prefix, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            PrefixeChange();
    });
    connect(m_add, &QPushButton::clicked, this, &TModDxDlg::AddBtnClick);
    connect(m_modify, &QPushButton::clicked, this, &TModDxDlg::ModifyBtnClick);
    connect(m_delete, &QPushButton::clicked, this, &TModDxDlg::DeleteBtnClick);
    connect(m_ok, &QPushButton::clicked, this, &TModDxDlg::OkBtnClick);
    // Abandon closes the dialog with reject and writes no file.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TModDxDlg::~TModDxDlg() = default;

// The order follows DxccEditFields: cq and itu come before lat and lon, then wac and adif. This
// differs from the on-screen grid, so keep setFields in the same order.
DxccEditFields TModDxDlg::fields() const
{
    return {m_prefix->text(), m_country->text(), m_cq->text(), m_itu->text(),
            m_lat->text(),    m_lon->text(),     m_wac->text(), m_adif->text()};
}

void TModDxDlg::setFields(const DxccEditFields &f)
{
    m_prefix->setText(f.prefix);
    m_country->setText(f.country);
    m_cq->setText(f.cq);
    m_itu->setText(f.itu);
    m_lat->setText(f.lat);
    m_lon->setText(f.lon);
    m_wac->setText(f.wac);
    m_adif->setText(f.adif);
}

void TModDxDlg::clearFields()
{
    // An empty DxccEditFields blanks all eight fields. m_filling is not set here, so the prefix
    // field's change reaches PrefixeChange.
    setFields({});
}

void TModDxDlg::fillFromRecord(int i)
{
    // Out-of-range indexes leave the fields untouched. m_filling stops the write to the prefix
    // field from re-running PrefixeChange.
    if (i < 0 || i >= m_list.count())
        return;
    m_filling = true;
    setFields(editFieldsOf(m_list.at(i)));
    m_filling = false;
}

// All three buttons go on first. PrefixeChange then turns Ajouter off again if the shown prefix is
// found among the lines.
void TModDxDlg::ListePrefixeClick(int line)
{
    m_add->setEnabled(true);
    m_modify->setEnabled(true);
    m_delete->setEnabled(true);
    fillFromRecord(line);
    // The prefix just shown is looked up as if typed.
    PrefixeChange();
}

void TModDxDlg::PrefixeChange()
{
    // Collects the lines from the widget rather than the list, so the lookup sees exactly what is
    // shown. A negative index means no line has this prefix, so only Ajouter stays useful.
    QStringList lines;
    lines.reserve(m_lines->count());
    for (int i = 0; i < m_lines->count(); ++i)
        lines << m_lines->item(i)->text();
    const int i = prefixLine(lines, m_prefix->text());
    if (i < 0) {
        m_add->setEnabled(true);
        m_modify->setEnabled(false);
        m_delete->setEnabled(false);
        return;
    }
    // Selects the found line under m_filling, which keeps currentRowChanged from calling
    // ListePrefixeClick; that would call back into this method.
    m_filling = true;
    m_lines->setCurrentRow(i);
    m_filling = false;
    // fillFromRecord writes the record's own prefix into the field. If that differs from what was
    // typed, the typed text and the cursor position are put back so typing continues where it was.
    const QString typed = m_prefix->text();
    fillFromRecord(i);
    // The operator's own text stays in the prefix field.
    m_filling = true;
    if (m_prefix->text() != typed) {
        const int cursor = m_prefix->cursorPosition();
        m_prefix->setText(typed);
        m_prefix->setCursorPosition(cursor);
    }
    m_filling = false;
    m_add->setEnabled(false);
    m_modify->setEnabled(true);
    m_delete->setEnabled(true);
}

// Converts the fields through recordFromEditFields. An empty result means some field could not be
// converted, and the input error is shown instead.
bool TModDxDlg::storeInto(int i)
{
    const std::optional<TPAYSDXCC> r = recordFromEditFields(fields());
    if (!r) {
        // Nothing stored: the record stays whole.
        UI().warning(this, QStringLiteral("Attention !"), kInputError);
        return false;
    }
    m_list.replace(i, *r);
    return true;
}

// If the prefix is already listed, Ajouter becomes a confirmed modify of that record. Otherwise
// the new record is appended to both the list and the lines, keeping row k on record k, and the
// fields are emptied for the next entry.
void TModDxDlg::AddBtnClick()
{
    QStringList lines;
    for (int k = 0; k < m_lines->count(); ++k)
        lines << m_lines->item(k)->text();
    const int i = prefixLine(lines, m_prefix->text());
    if (i >= 0) {
        if (UI().question(this, kQuestion,
                          QStringLiteral("Ce préfixe est déjà dans la liste...\n\rSouhaitez vous le modifier ?")))
            storeInto(i);
        return;
    }
    if (!UI().question(this, kQuestion, QStringLiteral("Ajouter ce préfixe ?")))
        return;
    const std::optional<TPAYSDXCC> r = recordFromEditFields(fields());
    if (!r) {
        UI().warning(this, QStringLiteral("Attention !"), kInputError);
        return;
    }
    m_list.append(*r);
    m_lines->addItem(r->FPFX);
    clearFields();
}

void TModDxDlg::ModifyBtnClick()
{
    // Uses the current line as the record index, not a lookup of the prefix field. The range check
    // covers a line with no matching record.
    const int i = m_lines->currentRow();
    if (i < 0 || i >= m_list.count())
        return;
    if (!UI().question(this, kQuestion, QStringLiteral("Modifier ce préfixe ?")))
        return;
    storeInto(i);
}

void TModDxDlg::DeleteBtnClick()
{
    const int i = m_lines->currentRow();
    if (i < 0 || i >= m_list.count())
        return;
    if (!UI().question(this, kQuestion, QStringLiteral("Supprimer ce préfixe ?")))
        return;
    // Removes the record and its line at the same index so later rows still match their records.
    // Clearing the current row under m_filling keeps ListePrefixeClick from refilling the fields
    // that are emptied next.
    m_list.removeAt(i);
    m_filling = true;
    delete m_lines->takeItem(i);
    m_lines->setCurrentRow(-1);
    m_filling = false;
    clearFields();
}

void TModDxDlg::OkBtnClick()
{
    // The dialog is accepted even if the save is declined or fails. The in-memory list keeps the
    // edits either way; only the file is left unwritten. The error text comes from DxccList::save.
    if (UI().question(this, dxccSaveQuestionTitle(), dxccSaveQuestion())) {
        QString error;
        if (!m_list.save(m_path, &error))
            UI().error(this, QStringLiteral("Attention !"), error);
    }
    accept();
}

} // namespace trafi
