// The hand-off to the print-queue program: instead of printing, signs with
// their data are collected into one queue job, which is then dropped into
// the queue program's folder as a job file ("<job>.PJD": template, user,
// computer, printer, paper source, paper and total copies) and a data file
// ("<job>.TXT": a header and one line per queued sign with its copies and
// the data of its data-linked elements).
//
// The queue program picks up a job by its job file, so the data file is put
// in place first and the job file last, each written in full before it is
// given its name; a job that cannot be written leaves no file behind.
#pragma once

#include "TextLosses.h"
#include "Types.h"

#include <QString>
#include <QStringList>

class CSignData;

class CPrintQueue
{
public:
    // Reads the queue folder from the shared settings.
    CPrintQueue();

    // Told when a job's files could not be written: the file, and why.
    static constexpr const char* kJobNotWritten =
        "The print job could not be written to the print queue: the file %1 could not be "
        "saved (%2). Nothing was queued.";

    // The queue folder; empty when the queue program is not installed.
    const QString& GetFolder() const { return m_folder; }
    bool IsAvailable() const { return !m_folder.isEmpty(); }
    // A backslash in the folder is taken as a separator.
    void SetFolder(const QString& folder);
    // The folder as the queue program records it: organisation "Corvane",
    // application "Pellox", key "Location".
    static QString ReadFolderSetting();

    // Starts collecting a job; FALSE when there is no queue folder or a job
    // is already being collected.
    BOOL BeginJob(const CSignData& document, int copies);
    // Adds the sign's data line (starting a job when none is pending);
    // FALSE when no job could be started.
    BOOL AddSign(const CSignData& document, int copies);
    // Writes the pending job's files. FALSE when they could not be written:
    // nothing is left in the folder, the job stays pending with its lines,
    // and the user is told which file and why (kJobNotWritten). Text the files cannot hold is named first, field by field;
    // declined, the job is forgotten unwritten (FALSE). With no job
    // pending, ends the printer's job instead.
    BOOL Submit();
    // Forgets the pending job without writing it.
    void Discard();

    BOOL IsPending() const { return m_pending; }
    int GetTotalCopies() const { return m_totalCopies; }
    const QStringList& GetLines() const { return m_lines; }
    // The full path of the last job without extension: the folder, the
    // computer name and a four-digit number.
    const QString& GetJobName() const { return m_jobName; }

    // Chooses the next free job name; FALSE when the computer name cannot be
    // read or every number up to 9999 is in use.
    BOOL MakeJobName();
    // The texts of the two files, lines separated by CR LF.
    QString JobFileText();
    QString DataFileText() const;
    // The header of the data file for the sign's elements.
    static QString DataHeader();

    // The computer name written into job files and job names.
    static QString HostName();

    // Notes what the sign's data line, as it stands, would lose in the files.
    static void NoteDataLosses(CTextLosses* losses) { DataLine(1, losses); }
    // Before a run of the sign's records to the queue: asks whether the
    // files may write what Windows-1252 does not hold of the records' data
    // (noted by NoteDataLosses, record by record) and of the job's own
    // lines; declined, false and nothing is queued. The job of that run is
    // not asked again when it is handed over.
    bool AgreeBeforeRun(const CSignData& document, CTextLosses losses);

private:
    // The sign's data line; what its fields lose in the files is noted.
    static QString DataLine(int copies, CTextLosses* losses = nullptr);

    QString m_folder;
    BOOL m_pending = FALSE;
    int m_totalCopies = 0;
    QString m_jobName;
    QString m_templatePath;
    QStringList m_lines;
    CTextLosses m_losses; // of the lines
    // What the user agreed the files lose, asked before the run.
    QString m_agreedLosses;
};

// The application's print queue.
CPrintQueue& ThePrintQueue();
