#pragma once
#include <QMainWindow>

namespace trafi {

// The one window of trafimig.
class TToolForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TToolForm(QWidget *parent = nullptr);
};

} // namespace trafi
