// Printing a linked sign record by record: before each sign the current
// record of the database link reaches the elements and variables that take
// its fields, and on through the data-path map to everything they feed. The
// sign itself is printed by the print station's own driver, which this one
// wraps.
#pragma once

#include "Seams.h"

#include <functional>

class CDatabaseLink;
class CSignData;

class CRecordPrintDriver : public CPrintRunSeam
{
public:
    explicit CRecordPrintDriver(CPrintRunSeam& signs);

    // Whether the sign is linked to an external database.
    static bool IsLinked();

    // Starts data entry: the data-path map is made again from the sign's
    // lists; a linked sign's whole table or view is opened at its first
    // record, and that record is loaded.
    void Begin();
    // Gives the current record's fields to the elements and variables fed by
    // them, and passes the values on downstream.
    static void LoadRecord();
    // Called after every record loaded here (the data-entry pane shows it).
    void SetRecordLoaded(std::function<void()> loaded) { m_recordLoaded = std::move(loaded); }
    // Called after the data file was read again (the record navigator shows
    // the records anew).
    void SetRecordsReread(std::function<void()> reread) { m_recordsReread = std::move(reread); }
    // The record (from 1) at which the last Print All stopped early; 0 when
    // it ran to the end.
    int StoppedAtRecord() const { return m_stoppedAt; }

    // Print All: one sign per record, first to last. press prints the
    // entered data as the print bar's Print button does; before each press
    // setCopies (when given) receives the record's copies when the link
    // takes them from the data. More than one record asks first. A record
    // whose sign is refused or fails to print ends the run, and the user is
    // told which record it was (not after a cancel of their own). Records
    // whose barcodes cannot be made are named before anything prints, and
    // the user prints them anyway or stops. FALSE when nothing was printed
    // (no record, the user said No) or the run stopped early. toQueue: the
    // run goes to the print queue for that sign, and what its files would
    // change of the records' texts is asked with the other questions,
    // before anything is queued.
    BOOL PrintAllRecords(const std::function<void()>& press,
                         const std::function<void(const QString& copies)>& setCopies = {},
                         const CSignData* toQueue = nullptr);

    // CPrintRunSeam
    BOOL PrintEnteredData(int batch, int copies, int destination, const QString& file,
                          int sheetUsage) override;
    void EndPrintRun() override;
    void AdjustPrintDepth(bool ending) override { m_signs.AdjustPrintDepth(ending); }
    void LeaveDataEntryIfIdle() override { m_signs.LeaveDataEntryIfIdle(); }
    QString CopiesFromData() override;
    bool IsQueueJobPending() const override { return m_signs.IsQueueJobPending(); }
    bool IsQueueAvailable() const override { return m_signs.IsQueueAvailable(); }
    bool IsSignSaved() const override { return m_signs.IsSignSaved(); }

    // Reads every record of the link's open recordset through the sign (load
    // gives the current record to the elements) and names those whose
    // barcodes cannot be made (how many, the first few and the encoder's
    // reason); asks whether to print anyway. Leaves the link at its first
    // record, loaded. true to go on (also when every barcode can be made).
    // Print All over a database link and over a data store both ask it.
    static bool ConfirmBarcodesCanBeMade(CDatabaseLink& link, const std::function<void()>& load);
    // Names the barcodes of the sign as it stands that cannot be made, whose
    // GS1 data breaks the rule of its application identifier, or whose typed
    // check digit the symbol replaces, as ConfirmBarcodesCanBeMade names
    // those of the records, and asks whether to print anyway. Every road
    // that prints one sign asks it first (the Print command, the print
    // station's Print). true to go on.
    static bool ConfirmSignData();
    // Tells how many records of a linked text file the character set it is
    // read with does not read as they were written, and which character
    // set reads them; the user reads the file so from now on, prints it as
    // it is read, or stops. true to go on.
    bool ConfirmCharacterSet();
    // Reads every record of the link through the sign and asks whether the
    // print queue's files may write what Windows-1252 does not hold as
    // "?" (CPrintQueue::AgreeBeforeRun). Leaves the link at its first
    // record. true to go on.
    static bool ConfirmQueueText(CDatabaseLink& link, const CSignData& document);
    // While one lives, the presses of Print are those of a run whose records
    // were checked before it began: each press is not checked again.
    class CCheckedRun
    {
    public:
        CCheckedRun();
        ~CCheckedRun();
        CCheckedRun(const CCheckedRun&) = delete;
        CCheckedRun& operator=(const CCheckedRun&) = delete;
    };

private:
    // Moves to the first record of the open recordset and loads it.
    void StartAtFirstRecord();
    // A data file that changed since it was read is read again before a
    // run prints, and a server's records always are, so that the run prints
    // what the data says now. A file read again is told to the user; false
    // when the run prints from the record shown (fromRecordShown) and that
    // record could not be found again.
    bool RereadBeforeRun(bool fromRecordShown);
    // One that changed while the run printed is read again after it, and
    // the user is told that the signs printed took the earlier data.
    void RereadAfterRun();
    void ShowReread();
    // Whether a linked sign has a record to print; none is told (a sign
    // that is not linked always has), and records read where none could be
    // before are shown.
    bool HasRecordToPrint();

    CPrintRunSeam& m_signs;
    // The last sign printed through PrintEnteredData failed or was stopped.
    bool m_stopped = false;
    int m_stoppedAt = 0;
    std::function<void()> m_recordLoaded;
    std::function<void()> m_recordsReread;
    // Print All is printing: its presses are not runs of their own.
    bool m_inRun = false;
    // Runs of checked records under way (CCheckedRun).
    static int s_checkedRuns;
};
