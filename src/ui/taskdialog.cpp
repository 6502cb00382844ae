/*
 * Builds a modal message dialog from a TaskDialogInfo: an optional icon, a large instruction,
 * plain content, command links, foldable details, a verification check box, standard buttons and a
 * rich-text footer. Every link and button ends in choose(), which records its id and closes the
 * dialog; the caller then reads that id and the check box. The size is worked out from the content
 * once everything is built, and again each time the details fold or unfold.
 */
#include "ui/taskdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace trafi {

// Fills the common fields only; links, details, footer and the verification box are set on the
// struct afterwards, the details through addDetails.
TaskDialogInfo taskInfo(const QString &title, const QString &instruction, const QString &content, MsgIcon icon,
                        QMessageBox::StandardButtons buttons)
{
    TaskDialogInfo info;
    info.title = title;
    info.instruction = instruction;
    info.content = content;
    info.icon = icon;
    info.buttons = buttons;
    return info;
}

void addDetails(TaskDialogInfo &info, const QString &text, const QString &expandCaption, const QString &collapseCaption)
{
    info.expandedText = text;
    info.expandCaption = expandCaption;
    info.collapseCaption = collapseCaption;
}

// Every value other than Warning, Error and Question maps to the information picture; None does
// not reach here, as the constructor skips the icon for it.
static QStyle::StandardPixmap pixmapFor(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Warning: return QStyle::SP_MessageBoxWarning;
    case MsgIcon::Error: return QStyle::SP_MessageBoxCritical;
    case MsgIcon::Question: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_MessageBoxInformation;
    }
}

TTaskDialog::TTaskDialog(const TaskDialogInfo &info, QWidget *parent)
    : QDialog(parent), m_expandCaption(info.expandCaption), m_collapseCaption(info.collapseCaption)
{
    setObjectName(QStringLiteral("TaskDialog"));
    setWindowTitle(info.title);
    setModal(true);

    auto *top = new QHBoxLayout;
    if (info.icon != MsgIcon::None) {
        auto *icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("Icon"));
        icon->setPixmap(style()->standardIcon(pixmapFor(info.icon)).pixmap(32, 32));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon);
    }
    auto *texts = new QVBoxLayout;
    auto *instruction = new QLabel(info.instruction, this);
    instruction->setObjectName(QStringLiteral("Instruction"));
    // Plain text, so markup characters in the instruction and content show as typed.
    instruction->setTextFormat(Qt::PlainText);
    QFont f = instruction->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    instruction->setFont(f);
    instruction->setStyleSheet(QStringLiteral("color: #003399;"));
    instruction->setWordWrap(true);
    texts->addWidget(instruction);
    auto *content = new QLabel(info.content, this);
    content->setObjectName(QStringLiteral("Content"));
    content->setTextFormat(Qt::PlainText);
    content->setWordWrap(true);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(content);

    for (const TaskLink &l : info.links) {
        auto *b = new QCommandLinkButton(l.caption, l.note, this);
        b->setObjectName(QStringLiteral("Link%1").arg(l.id));
        // Each link reports its own id, which lands in the same result id as the standard button
        // values.
        connect(b, &QPushButton::clicked, this, [this, id = l.id] { choose(id); });
        // defaultId may name a link or a standard button; the matching one becomes the default.
        if (info.defaultId == l.id)
            b->setDefault(true);
        texts->addWidget(b);
    }

    if (!info.expandedText.isEmpty()) {
        m_expandBtn = new QPushButton(this);
        m_expandBtn->setObjectName(QStringLiteral("ExpandButton"));
        m_expandBtn->setFlat(true);
        m_expandBtn->setCursor(Qt::PointingHandCursor);
        m_expandBtn->setStyleSheet(QStringLiteral("text-align: left; color: #0645ad;"));
        m_expanded = new QLabel(info.expandedText, this);
        m_expanded->setObjectName(QStringLiteral("ExpandedText"));
        m_expanded->setTextFormat(Qt::PlainText);
        m_expanded->setWordWrap(true);
        m_expanded->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(m_expandBtn, 0, Qt::AlignLeft);
        texts->addWidget(m_expanded);
        connect(m_expandBtn, &QPushButton::clicked, this, [this] { setExpanded(!isExpanded()); });
        // The details start folded, which also gives the button its first caption.
        setExpanded(false);
    }
    top->addLayout(texts, 1);

    auto *root = new QVBoxLayout(this);
    root->addLayout(top);
    auto *bottom = new QHBoxLayout;
    if (!info.verificationText.isEmpty()) {
        m_verify = new QCheckBox(info.verificationText, this);
        m_verify->setObjectName(QStringLiteral("Verification"));
        m_verify->setChecked(info.verificationChecked);
        bottom->addWidget(m_verify);
    }
    bottom->addStretch(1);
    if (info.buttons != QMessageBox::NoButton) {
        auto *box = new QDialogButtonBox(this);
        box->setObjectName(QStringLiteral("Buttons"));
        // Walks each single-bit standard button value in ascending order and adds a button for
        // every flag set; the box then lays them out by role.
        for (int sb = QMessageBox::FirstButton; sb <= QMessageBox::LastButton; sb <<= 1) {
            if (!(info.buttons & sb))
                continue;
            QPushButton *b = box->addButton(QDialogButtonBox::StandardButton(sb));
            b->setObjectName(QStringLiteral("Button%1").arg(sb));
            if (info.defaultId == sb)
                b->setDefault(true);
            // The button's value, such as QMessageBox::Yes, becomes the result id.
            connect(b, &QPushButton::clicked, this, [this, sb] { choose(sb); });
        }
        bottom->addWidget(box);
    }
    root->addLayout(bottom);
    if (!info.footer.isEmpty()) {
        auto *footer = new QLabel(info.footer, this);
        footer->setObjectName(QStringLiteral("Footer"));
        // The footer is the program's own link text, never outside text.
        footer->setTextFormat(Qt::RichText);
        footer->setOpenExternalLinks(true);
        footer->setWordWrap(true);
        root->addWidget(footer);
    }
    // Done after every widget is in the root layout, since fitToContent uses layout().
    fitToContent();
}

void TTaskDialog::fitToContent()
{
    // Word-wrapped texts and command links are as tall as the width lets
    // them be: choose the width, then take the height the layout needs for it.
    QLayout *l = layout();
    l->activate();
    // Width is the layout's hint bounded to kMinimumWidth..kPreferredWidth, and the height is what
    // the word-wrapped labels need at that width; the minimum size is set too, so the dialog
    // cannot shrink below its full text.
    const int width = qBound(kMinimumWidth, l->totalSizeHint().width(), kPreferredWidth);
    const int height = l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
    setMinimumSize(width, height);
    resize(width, height);
}

bool TTaskDialog::verificationChecked() const
{
    return m_verify && m_verify->isChecked();
}

bool TTaskDialog::isExpanded() const
{
    // False when there are no details; isHidden answers correctly before the dialog is shown.
    return m_expanded && !m_expanded->isHidden();
}

void TTaskDialog::setExpanded(bool on)
{
    if (!m_expanded)
        return;
    m_expanded->setVisible(on);
    m_expandBtn->setText((on ? QStringLiteral("\u25B2 ") : QStringLiteral("\u25BC "))
                         + (on ? m_collapseCaption : m_expandCaption));
    // The constructor calls setExpanded before the root layout exists, so the fit is skipped then
    // and done at the constructor's end.
    if (layout())
        fitToContent();
}

void TTaskDialog::choose(int id)
{
    m_resultId = id;
    // Cancel and No end the dialog as rejected and every other id, links included, as accepted;
    // the exact id is kept in m_resultId either way.
    done(id == QMessageBox::Cancel || id == QMessageBox::No ? Rejected : Accepted);
}

} // namespace trafi
