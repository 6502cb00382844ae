/*
 * Builds a stay-on-top information dialog for long operations: a bold instruction over a wrapped
 * content text, a progress bar and a close button. Callers fill in the texts and call showNow() to
 * centre and paint it. They then drive the bar with setPosition() or stepIt() and call refresh()
 * from their loop so the window repaints. Closing it by any means deletes it.
 */
#include "ui/msgform.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace trafi {

TMsgForm::TMsgForm(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MsgForm"));
    setWindowTitle(QStringLiteral("Information"));
    // With this flag the button's close() also deletes the dialog, so a caller must not use its
    // pointer once the user has closed it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    m_instruction = new QLabel(this);
    m_instruction->setObjectName(QStringLiteral("Instruction"));
    m_instruction->setTextFormat(Qt::PlainText);
    QFont f = m_instruction->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    m_instruction->setFont(f);
    m_instruction->setStyleSheet(QStringLiteral("color: #003399;"));
    m_content = new QLabel(this);
    m_content->setObjectName(QStringLiteral("Content"));
    m_content->setTextFormat(Qt::PlainText);
    m_content->setWordWrap(true);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_ok = new QPushButton(QStringLiteral("Parfait"), this);
    m_ok->setObjectName(QStringLiteral("OkBtn"));
    connect(m_ok, &QPushButton::clicked, this, &QWidget::close);

    auto *texts = new QVBoxLayout;
    texts->addWidget(m_instruction);
    texts->addWidget(m_content);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(texts, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_bar, 1);
    bottom->addWidget(m_ok);
    auto *root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(bottom);
    setMinimumWidth(420);
}

void TMsgForm::setInstruction(const QString &text) { m_instruction->setText(text); }
void TMsgForm::setContent(const QString &text) { m_content->setText(text); }
QString TMsgForm::instruction() const { return m_instruction->text(); }
QString TMsgForm::content() const { return m_content->text(); }
void TMsgForm::setRange(int min, int max) { m_bar->setRange(min, max); }
void TMsgForm::setPosition(int value) { m_bar->setValue(value); }

void TMsgForm::stepIt()
{
    // Steps by 5 and wraps past the maximum: with range 0..100, 98 becomes 103 and then 0 + 3 = 3.
    int v = m_bar->value() + 5;
    if (v > m_bar->maximum()) // wraps like a stepping progress bar
        v = m_bar->minimum() + (v - m_bar->maximum());
    m_bar->setValue(v);
}

void TMsgForm::showNow()
{
    // The size is settled first, so rect().center() used for centring matches the window as shown.
    adjustSize();
    // Centres on the parent's top-level window, else on the primary screen's free area, else on an
    // 800x600 area.
    const QRect area = parentWidget() ? parentWidget()->window()->geometry()
                       : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 800, 600);
    move(area.center() - rect().center());
    show();
    raise();
    refresh();
}

void TMsgForm::refresh()
{
    // User input is held back, so clicks made during a long loop do not run handlers in the middle
    // of it; painting and other events are still handled.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace trafi
