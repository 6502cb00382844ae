#pragma once
#include <QDialog>

namespace trafi {

// Total physical memory in kilobytes (0 when unknown).
qint64 TotalPhysicalMemoryKb();
// "#,###" followed by " Ko": 16318432 -> "16 318 432 Ko".
QString FormatMemoryKo(qint64 kb);

// Modal window about the program's author.
class TAuthorForm : public QDialog {
    Q_OBJECT
public:
    explicit TAuthorForm(QWidget *parent = nullptr);
};

} // namespace trafi
