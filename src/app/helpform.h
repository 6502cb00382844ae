#pragma once
#include <QString>
#include <QWidget>

class QHelpEngine;
class QLineEdit;
class QListWidget;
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
    // Lists the pages holding every word (any case); their titles.
    QStringList search(const QString &words);

private:
    QHelpEngine *m_engine;
    QTextBrowser *m_browser;
    QLineEdit *m_indexFilter, *m_searchEdit;
    QListWidget *m_results;
    bool m_ready = false;
};

} // namespace trafi
