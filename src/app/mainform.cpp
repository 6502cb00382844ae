#include "app/mainform.h"

namespace trafi {

TMAIN::TMAIN(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MAIN"));
    setWindowTitle(QStringLiteral("TRAFILOG"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    setCentralWidget(m_mdi);
    resize(1100, 750);
}

} // namespace trafi
