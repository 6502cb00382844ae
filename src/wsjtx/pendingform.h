#pragma once
// "QSO reçus à vérifier": the QSOs WSJT-X or JTDX reported that the logbook
// did not take, with the reason. The operator corrects one and logs it (the
// entry dialog's checks again), or discards it; below, the link's messages.
#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;

namespace trafi::wsjtx {

class LinkService;
struct ReceivedQso;

class TPendingForm : public QWidget {
    Q_OBJECT
public:
    explicit TPendingForm(LinkService *service, QWidget *parent = nullptr);
    int currentIndex() const;
    void select(int index);

    // Handlers, public so that tests drive them.
    void LogBtnClick();
    void DiscardBtnClick();

private:
    void fillList();
    void fillEditor();
    void fillLog();
    ReceivedQso edited() const;

    LinkService *m_service;
    QTableWidget *m_list;
    QLineEdit *m_call, *m_freq, *m_mode, *m_submode, *m_rstSent, *m_rstRcvd, *m_grid, *m_name;
    QDateEdit *m_date;
    QTimeEdit *m_time;
    QLabel *m_reason;
    QPushButton *m_logBtn, *m_discardBtn;
    QPlainTextEdit *m_messages;
};

} // namespace trafi::wsjtx
