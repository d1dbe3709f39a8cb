#include "PrintQueue.h"

#include "AppContext.h"
#include "Codec1252.h"
#include "Element.h"
#include "ElementList.h"
#include "MessageBox.h"
#include "Messages.h"
#include "Paper.h"
#include "PrintLog.h"
#include "Printer.h"
#include "ProfileSession.h"
#include "RegularFile.h"
#include "SignData.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QSysInfo>

#include <utility>

namespace {

constexpr int kLastJobNumber = 9999;
const QString kLineBreak = QStringLiteral("\r\n");

// The value in double quotes, each quote inside doubled.
QString Quoted(QString value)
{
    value.replace(u'"', QStringLiteral("\"\""));
    return u'"' + value + u'"';
}

// Writes the whole text into the file's temporary twin; the file takes its
// name only at Commit.
bool WriteInFull(QSaveFile& file, const QString& text)
{
    // Unbuffered, so that a write the disk does not take fails here and
    // the commit with it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = ToWindows1252(text);
    return file.write(bytes) == bytes.size();
}

} // namespace

CPrintQueue& ThePrintQueue()
{
    return App().Get<CPrintQueue>();
}

CPrintQueue::CPrintQueue()
{
    SetFolder(ReadFolderSetting());
}

void CPrintQueue::SetFolder(const QString& folder)
{
    m_folder = QDir::fromNativeSeparators(folder);
    m_folder.replace(u'\\', u'/');
}

QString CPrintQueue::ReadFolderSetting()
{
    // The queue program's own settings file, where the settings reader keeps
    // it beside the shared one: read only when it is a regular file of a
    // settings file's size (a FIFO there would hold the program at start).
    const QString path = QFileInfo(CProfileSession::FilePath(true)).path() +
                         QStringLiteral("/Corvane/Pellox.ini");
    {
        CRegularFile file;
        if (!OpenRegularFile(path, file, kProfileFileBound))
            return QString();
    }
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(QStringLiteral("Location"));
    // A value the INI reader took for a list had commas in it.
    const QString folder = value.typeId() == QMetaType::QStringList
                               ? value.toStringList().join(QStringLiteral(", "))
                               : value.toString();
    return folder.trimmed();
}

QString CPrintQueue::HostName()
{
    return QSysInfo::machineHostName();
}

BOOL CPrintQueue::BeginJob(const CSignData& document, int copies)
{
    if (m_folder.isEmpty() || m_pending)
        return FALSE;
    // The queue program prints on the sign's printer: its paper is asked
    // about as for a run of the printer's own.
    CPrinter& printer = ThePrinter();
    if (!printer.ConfirmRun(0))
        return FALSE;
    printer.ForgetRunAnswers();
    m_pending = TRUE;
    m_totalCopies = 0;
    m_lines.clear();
    m_losses = CTextLosses();
    m_templatePath = document.GetPathName();
    ThePrintLog().BeginRecord(m_templatePath, copies, CPrintLog::ToQueue);
    return TRUE;
}

BOOL CPrintQueue::AddSign(const CSignData& document, int copies)
{
    if (!m_pending && !BeginJob(document, copies))
        return FALSE;
    m_lines.append(DataLine(copies, &m_losses));
    m_totalCopies += copies;
    ThePrintLog().CountSign();
    return TRUE;
}

bool CPrintQueue::AgreeBeforeRun(const CSignData& document, CTextLosses losses)
{
    m_agreedLosses.clear();
    if (m_folder.isEmpty())
        return true;
    // The job's lines as Submit writes them (its copies are digits).
    const QString templatePath = std::exchange(m_templatePath, document.GetPathName());
    losses.SetSubject(QStringLiteral("Print job"));
    losses.Note(JobFileText());
    m_templatePath = templatePath;
    if (losses.IsEmpty() || !MakeJobName())
        return true;
    if (!AgreeToTextLosses(losses, kSideFileTextLost, m_jobName + QStringLiteral(".TXT")))
        return false;
    m_agreedLosses = losses.Describe();
    return true;
}

void CPrintQueue::Discard()
{
    m_agreedLosses.clear();
    m_pending = FALSE;
    m_totalCopies = 0;
    m_lines.clear();
    m_losses = CTextLosses();
}

QString CPrintQueue::DataHeader()
{
    QString header = QStringLiteral("Copies");
    for (const CElement* element : TheElementList()) {
        if (element->m_dataSource != SOURCE_FIXED)
            header += u',' + element->m_name;
    }
    return header;
}

QString CPrintQueue::DataLine(int copies, CTextLosses* losses)
{
    QString line = QString::number(copies);
    for (const CElement* element : TheElementList()) {
        if (element->m_dataSource == SOURCE_FIXED)
            continue;
        const QString data = element->GetEnteredData();
        if (losses) {
            losses->SetSubject(element->m_name);
            losses->Note(data);
        }
        line += u',' + Quoted(data);
    }
    return line;
}

BOOL CPrintQueue::MakeJobName()
{
    const QString host = HostName();
    if (host.isEmpty())
        return FALSE;
    QString base = m_folder;
    if (!base.endsWith(u'/'))
        base += u'/';
    base += host;

    // Every name in use, read once: "<host>0001.PJD", "<host>0001.TXT" ...
    const QDir folder(m_folder);
    const QStringList used = folder.entryList({host + QStringLiteral("????.*")},
                                              QDir::Files | QDir::Dirs | QDir::Hidden |
                                                  QDir::System | QDir::NoDotAndDotDot);
    QSet<int> taken;
    for (const QString& name : used) {
        bool ok = false;
        const int number = name.mid(host.size(), 4).toInt(&ok);
        if (ok)
            taken.insert(number);
    }
    for (int n = 1; n <= kLastJobNumber; ++n) {
        if (!taken.contains(n)) {
            m_jobName = base + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
            return TRUE;
        }
    }
    return FALSE;
}

QString CPrintQueue::JobFileText()
{
    const auto& userName = App().currentUserName;
    CPrinter& printer = ThePrinter();
    const QStringList lines = {
        m_templatePath,
        userName ? userName() : QString(),
        HostName(),
        printer.GetDeviceName(),
        printer.GetPaperSourceName(),
        ThePaper().GetPaperName(),
        QString::number(m_totalCopies),
    };
    return lines.join(kLineBreak);
}

QString CPrintQueue::DataFileText() const
{
    return (QStringList{DataHeader()} + m_lines).join(kLineBreak);
}

BOOL CPrintQueue::Submit()
{
    if (!m_pending)
        return ThePrinter().EndJob();
    // The queue's files hold Windows-1252 text: what they would change is
    // said first, and a job the user goes back from is not queued.
    if (!MakeJobName())
        return FALSE;
    CTextLosses losses = m_losses;
    losses.SetSubject(QStringLiteral("Print job"));
    losses.Note(JobFileText());
    // Agreed to before the run, the same losses are not asked again.
    if ((losses.IsEmpty() || losses.Describe() != m_agreedLosses) &&
        !AgreeToTextLosses(losses, kSideFileTextLost, m_jobName + QStringLiteral(".TXT"))) {
        Discard();
        return FALSE;
    }

    const QString jobPath = m_jobName + QStringLiteral(".PJD");
    const QString dataPath = m_jobName + QStringLiteral(".TXT");
    const bool withData = !m_lines.isEmpty();

    // Both files are written in full under temporary names before either is
    // given its own; the data file is named first, the job file last.
    QSaveFile data(dataPath);
    QSaveFile job(jobPath);
    // The file that could not be written, and why.
    QString failed;
    QString why;
    const auto fail = [&](const QString& path, const QSaveFile& file) {
        failed = path;
        why = file.errorString();
        if (why.isEmpty() || why == QLatin1String("Unknown error"))
            why = QStringLiteral("the disk may be full");
        return false;
    };
    bool ok = !withData || WriteInFull(data, DataFileText()) || fail(dataPath, data);
    ok = ok && (WriteInFull(job, JobFileText()) || fail(jobPath, job));
    ok = ok && (!withData || data.commit() || fail(dataPath, data));
    if (ok && !job.commit()) {
        fail(jobPath, job);
        QFile::remove(dataPath);
        ok = false;
    }
    if (!ok) {
        data.cancelWriting();
        job.cancelWriting();
        AppMessageBox(FormatPlaceholders(QString::fromLatin1(kJobNotWritten),
                                         {QDir::toNativeSeparators(failed), why}),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }

    m_lines.clear();
    m_losses = CTextLosses();
    m_agreedLosses.clear();
    ThePrintLog().WriteRecord(FALSE);
    m_pending = FALSE;
    return TRUE;
}
