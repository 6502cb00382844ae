/*
 * Builds the menu captions and start commands of the user's programs, and the two dialogs that add
 * and remove them. StartUserProgram picks by file: a desktop entry has its Exec command started
 * from the home folder, a runnable file is started detached from its own folder, and anything else
 * goes to the desktop's default handler. TAddPrgForm browses drives, folders and files through a
 * type filter and proposes a caption for the chosen file. TDelPrgForm only lists captions and
 * emits deleteRequested with a row; the deletion and the later removeEntry call belong to its
 * user.
 */
#include "app/programforms.h"

#include "ui/shellstate.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace trafi {

QString ProgramCaptionFor(const QString &fileName)
{
    // Only a Windows or desktop-entry extension goes: "trafimig" stays whole.
    for (const QLatin1String ext : {QLatin1String(".exe"), QLatin1String(".desktop")})
        if (fileName.endsWith(ext, Qt::CaseInsensitive))
            return fileName.left(fileName.size() - ext.size());
    return fileName;
}

QString DesktopEntryCommand(const QByteArray &entry)
{
    // Only Exec= lines inside the [Desktop Entry] group count; each group header turns this on or
    // off, so an Exec= line of another group is skipped, and the first matching line wins.
    bool inEntry = false;
    for (const QByteArray &raw : entry.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            inEntry = line == "[Desktop Entry]";
        else if (inEntry && line.startsWith("Exec=")) {
            // Example: "Exec=foo --x %U" gives "foo --x": the field code is removed and the result
            // trimmed; "100%%" becomes "100%".
            QString cmd = QString::fromUtf8(line.mid(5));
            // Field codes stand for files or URLs that we do not pass.
            static const QRegularExpression codes(QStringLiteral("%[fFuUdDnNickvm]"));
            cmd.remove(codes);
            cmd.replace(QLatin1String("%%"), QLatin1String("%"));
            return cmd.trimmed();
        }
    }
    // Empty when there is no such group or line; StartUserProgram then gets no parts and returns
    // false.
    return QString();
}

bool StartUserProgram(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return false;
    if (path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // splitCommand keeps quoted text together, so a program path with spaces stays one part;
        // the first part is the program, the rest its arguments.
        const QStringList parts = QProcess::splitCommand(DesktopEntryCommand(f.readAll()));
        return !parts.isEmpty() && QProcess::startDetached(parts.first(), parts.mid(1), QDir::homePath());
    }
    // Reached only for files that are not desktop entries, so an executable desktop entry still
    // goes through its Exec line.
    if (fi.isFile() && fi.isExecutable())
        return QProcess::startDetached(fi.absoluteFilePath(), {}, fi.absolutePath());
    // Anything else opens with its usual program (a text file in the editor).
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

namespace {
struct FileType {
    const char *label;
    const char *mask; // "exec": files that can be run, and desktop entries
};
#ifdef Q_OS_WIN
// The label is shown in the filter box and the mask stored as that item's data; fillLists reads
// the mask back to pick the files.
const FileType kTypes[] = {
    {"Fichiers executables (*.exe)", "*.exe"},
    {"Fichiers Texte (*.txt)", "*.txt"},
    {"Tous les fichiers (*.*)", "*"},
};
#else
const FileType kTypes[] = {
    {"Programmes (exécutables, *.desktop)", "exec"},
    {"Fichiers Texte (*.txt)", "*.txt"},
    {"Tous les fichiers (*.*)", "*"},
};
#endif
} // namespace

TAddPrgForm::TAddPrgForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddPrgForm"));
    setWindowTitle(QStringLiteral("Ajouter un programme au menu"));
    m_drives = new QComboBox(this);
    m_drives->setObjectName(QStringLiteral("DriveCombo"));
    // One entry per root that Qt reports; on Unix that is only the root folder.
    for (const QFileInfo &d : QDir::drives())
        m_drives->addItem(d.absolutePath());
    m_dirs = new QListWidget(this);
    m_dirs->setObjectName(QStringLiteral("DirList"));
    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("FileList"));
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("FilterCombo"));
    for (const FileType &t : kTypes)
        m_filter->addItem(QString::fromUtf8(t.label), QString::fromLatin1(t.mask));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLine"));
    m_status->setFrameShape(QFrame::StyledPanel);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("NameEdit"));
    m_name->setToolTip(QStringLiteral("Modifier le nom tel qu'il \nsera affiché dans le menu"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OkBtn"));
    auto *cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));

    connect(m_drives, &QComboBox::textActivated, this, &TAddPrgForm::setFolder);
    // Joins the clicked name, ".." included, to the current folder to step into it or up.
    connect(m_dirs, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *it) {
        setFolder(QDir(m_folder).absoluteFilePath(it->text()));
    });
    // Fires on clicks and on selectFile; an empty name, as when the list is cleared, is ignored,
    // so m_path keeps the last chosen file.
    connect(m_files, &QListWidget::currentTextChanged, this, [this](const QString &name) {
        if (name.isEmpty())
            return;
        m_path = QDir(m_folder).absoluteFilePath(name);
        m_status->setText(QDir::toNativeSeparators(m_path));
        // The proposed caption replaces any name typed before.
        m_name->setText(ProgramCaptionFor(name));
        updateOk();
    });
    // A new file type refills both lists for the same folder.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { fillLists(); });
    connect(m_name, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *left = new QVBoxLayout;
    left->addWidget(m_drives);
    left->addWidget(m_dirs, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_files, 1);
    right->addWidget(m_filter);
    auto *lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addLayout(right, 1);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Modifier le nom ?"), this));
    nameRow->addWidget(m_name, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *root = new QVBoxLayout(this);
    root->addLayout(lists, 1);
    root->addWidget(m_status);
    root->addLayout(nameRow);
    root->addLayout(buttons);
    resize(520, 400);

    // Starts in the program folder kept in the shell state, or in the home folder when none is
    // kept.
    const QString start = State().ProgramDir.isEmpty() ? QDir::homePath() : State().ProgramDir;
    setFolder(start);
    // OK starts disabled, since no file is chosen yet.
    updateOk();
}

void TAddPrgForm::setFolder(const QString &path)
{
    m_folder = QDir(path).absolutePath();
    fillLists();
}

void TAddPrgForm::fillLists()
{
    QDir dir(m_folder);
    m_dirs->clear();
    // ".." comes first in every folder, a root included.
    m_dirs->addItem(QStringLiteral(".."));
    m_dirs->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    m_files->clear();
    const QString mask = m_filter->currentData().toString();
    // The "exec" mask lists the runnable files plus each .desktop entry once, then sorts the
    // merged list without regard to case; any other mask is a plain name pattern.
    if (mask == QLatin1String("exec")) {
        QStringList names = dir.entryList(QDir::Files | QDir::Executable, QDir::Name | QDir::IgnoreCase);
        for (const QString &d : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files))
            if (!names.contains(d))
                names << d;
        names.sort(Qt::CaseInsensitive);
        m_files->addItems(names);
    } else {
        m_files->addItems(dir.entryList({mask}, QDir::Files, QDir::Name | QDir::IgnoreCase));
    }
}

// On a match, making the item current fires the currentTextChanged handler, which sets path,
// status line and caption as a click would.
bool TAddPrgForm::selectFile(const QString &name)
{
    const auto items = m_files->findItems(name, Qt::MatchExactly);
    if (items.isEmpty())
        return false;
    m_files->setCurrentItem(items.first());
    return true;
}

QString TAddPrgForm::programName() const
{
    return m_name->text();
}

void TAddPrgForm::updateOk()
{
    // OK needs a caption longer than three characters and a chosen file: "Log" keeps it disabled,
    // "Logs" enables it.
    m_ok->setEnabled(m_name->text().size() > 3 && !m_path.isEmpty());
}

TDelPrgForm::TDelPrgForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DelPrgForm"));
    setWindowTitle(QStringLiteral("Supprimer un programme..."));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ProgList"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLine"));
    m_status->setFrameShape(QFrame::StyledPanel);
    auto *cancel = new QPushButton(QStringLiteral("Abandonner"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_delete = new QPushButton(QStringLiteral("Supprimer"), this);
    m_delete->setObjectName(QStringLiteral("DeleteBtn"));
    m_delete->setEnabled(false);
    // Row is -1 when nothing is selected: the button is then disabled and the status line cleared.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        m_delete->setEnabled(row >= 0);
        m_status->setText(row >= 0 ? m_list->item(row)->text() : QString());
    });
    // Only emits; the list changes when the owner calls removeEntry.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_list->currentRow() >= 0)
            emit deleteRequested(m_list->currentRow());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_delete);
    auto *root = new QVBoxLayout(this);
    root->addWidget(m_list, 1);
    root->addWidget(m_status);
    root->addLayout(buttons);
    resize(360, 300);
}

void TDelPrgForm::setPrograms(const QStringList &captions)
{
    m_list->clear();
    m_list->addItems(captions);
}

void TDelPrgForm::removeEntry(int i)
{
    // takeItem hands the item over, so it is deleted here; the button then follows whatever row is
    // current afterwards.
    delete m_list->takeItem(i);
    m_delete->setEnabled(m_list->currentRow() >= 0);
}

} // namespace trafi
