#pragma once
// The progress window of an exchange with an online service: the step in
// words, the bytes received and "Annuler". It follows one THttpFetch at a
// time (or anything that reports bytes); the caller closes it when its last
// step is done.
//
//   auto *form = new TServiceProgressForm(QStringLiteral("Téléchargement LoTW"), parentWidget);
//   form->setStep(QStringLiteral("Téléchargement des confirmations LoTW…"));
//   form->follow(fetch);   // "Annuler" cancels the fetch
//   form->show();
#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace trafi {

class THttpFetch;

class TServiceProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TServiceProgressForm(const QString &title, QWidget *parent = nullptr);

    void setStep(const QString &text);
    // total -1: unknown (the bar only moves).
    void setBytes(qint64 received, qint64 total);
    // Shows its progress; "Annuler" cancels it.
    void follow(THttpFetch *fetch);

signals:
    // "Annuler" (or the window closed) while an exchange runs.
    void cancelRequested();

protected:
    void reject() override;

private:
    QLabel *m_step;
    QLabel *m_bytes;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    QPointer<THttpFetch> m_fetch;
};

}  // namespace trafi
