#pragma once
#include <QMdiArea>
#include <QMainWindow>

namespace trafi {

// Main multiple-document window of trafilog.
class TMAIN : public QMainWindow {
    Q_OBJECT
public:
    explicit TMAIN(QWidget *parent = nullptr);
    QMdiArea *mdiArea() const { return m_mdi; }

private:
    QMdiArea *m_mdi = nullptr;
};

} // namespace trafi
