#include "migrate/toolform.h"

namespace trafi {

TToolForm::TToolForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ToolForm"));
    setWindowTitle(QStringLiteral("TRAFIMIG"));
    resize(700, 500);
}

} // namespace trafi
