#pragma once
#include <QString>
#include <QWidget>

class QHelpEngine;
class QTextBrowser;

namespace trafi {

// The program's help: a Qt Help collection beside the program.
QString HelpCollectionFileName(); // "TRAFILOG.qhc"
// Shows the help window at its start page (one window for the whole run).
void ShowHelp(QWidget *parent, const QString &collectionFile);

class THelpForm : public QWidget {
    Q_OBJECT
public:
    THelpForm(const QString &collectionFile, QWidget *parent = nullptr);
    ~THelpForm() override;
    bool isReady() const { return m_ready; }
    void showStartPage();
    QTextBrowser *browser() const { return m_browser; }

private:
    QHelpEngine *m_engine;
    QTextBrowser *m_browser;
    bool m_ready = false;
};

} // namespace trafi
