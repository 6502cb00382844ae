#pragma once
// "Mise à jour de la liste du DXCC": a country file (from the disk or downloaded), what it
// would change in the DXCC list, and the change written after a backup copy.
#include "dxcc/ctymerge.h"

#include <QDialog>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

class QCheckBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;

class QPushButton;
class QTreeWidget;

namespace trafi {

class DxccList;

class TCtyForm : public QDialog {
    Q_OBJECT
public:
    // directory: where Dxcc.dta and DxccCall.dta are written (the program's folder).
    TCtyForm(DxccList &list, const QString &directory, QWidget *parent = nullptr);
    ~TCtyForm() override;

    // Reads a country file and shows what it would change; false when it is none.
    bool loadBytes(const QByteArray &bytes, const QString &source);
    bool loadFile(const QString &path);
    void FileBtnClick();
    // Starts the download of the address field (or stops the one running).
    void DownloadBtnClick();
    bool downloading() const { return m_reply != nullptr; }
    void ApplyClick();

    const CtyMerge &merge() const { return m_merge; }
    QString statusText() const;

    // Section titles of the preview, with their counts ("Préfixes ajoutés (5)").
    QStringList sectionTitles() const;

    // French text of a failed download.
    static QString downloadErrorText(int networkError, int httpStatus, const QString &systemText);

signals:
    // The list was written and replaced: windows that show it refill.
    void listChanged();

private:
    void replan();
    void fillTree();
    void setStatus(const QString &text, bool error = false);
    void downloadFinished();

    DxccList &m_list;
    QString m_directory;
    CtyFile m_file;
    bool m_loaded = false;
    CtyMerge m_merge;
    QLineEdit *m_fileEdit;
    QLineEdit *m_address;
    QPushButton *m_fileBtn;
    QPushButton *m_downloadBtn;
    QLabel *m_status;
    QTreeWidget *m_tree;
    QCheckBox *m_removeMissing;
    QPushButton *m_apply;
    QNetworkAccessManager *m_net;
    QPointer<QNetworkReply> m_reply;
    bool m_tooBig = false;
};

} // namespace trafi
