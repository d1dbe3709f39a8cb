// Files that cost far more than their size: a metafile of 28 kilobytes that
// draws for minutes, sparse workbooks whose few values stand in a wide
// sheet, and a plain text file of a million records, each linked as a sign
// links it (the file loaded into memory and its records read). Each case
// runs in a child process of its own, so that its peak memory is its own:
// the seconds the work took and the child's peak resident memory.
#include "AppContext.h"
#include "DatabaseLink.h"
#include "MessageBox.h"
#include "PictureBitmap.h"
#include "Metafiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <functional>

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

namespace {

struct CChildRun
{
    bool ran = false;
    // What the work gave (a count, a result code).
    qint64 result = 0;
    double seconds = 0;
    double peakMb = 0;
};

// Runs the work in a child process: its result, the seconds it took and
// the child's peak memory.
CChildRun RunInChild(const std::function<qint64()>& work)
{
    CChildRun run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (child == 0) {
        ::close(fds[0]);
        QElapsedTimer clock;
        clock.start();
        const qint64 result = work();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const bool sent = ::write(fds[1], &result, sizeof result) == sizeof result &&
                          ::write(fds[1], &seconds, sizeof seconds) == sizeof seconds;
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    const bool got = ::read(fds[0], &run.result, sizeof run.result) == sizeof run.result &&
                     ::read(fds[0], &run.seconds, sizeof run.seconds) == sizeof run.seconds;
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.ran = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    return run;
}

void Report(benchmark::State& state, const CChildRun& run)
{
    state.SetIterationTime(run.seconds);
    state.counters["seconds"] = run.seconds;
    state.counters["peak_mb"] = run.peakMb;
    state.counters["result"] = double(run.result);
}

// A picture of the metafile placed on a sign: decoded under the picture's
// time bound, which stops it.
void BM_SlowMetafile(benchmark::State& state)
{
    EnsureGuiApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slow.wmf"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the metafile");
            return;
        }
        file.write(SlowMetafile(int(state.range(0))));
    }
    state.counters["file_kb"] = double(QFileInfo(path).size()) / 1024.0;
    for (auto _ : state) {
        const CChildRun run = RunInChild([&] {
            CPictureBitmap::ClearCache();
            CPictureBitmap bitmap;
            return qint64(bitmap.Load(path));
        });
        if (!run.ran)
            state.SkipWithError("the picture was not loaded");
        Report(state, run);
    }
}
BENCHMARK(BM_SlowMetafile)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// A workbook of one sheet: a header of two cells in columns A and IU, then
// one value in column IU on each of so many rows.
QString WriteSparseWorkbook(const QString& path, int records)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return QString();
    QByteArray parts[3];
    parts[0] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
               "<sheets><sheet name=\"Far\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    parts[1] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<Relationships "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" "
               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
               "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    QByteArray& sheet = parts[2];
    sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<dimension ref=\"A1:IU1048576\"/><sheetData><row r=\"1\"><c r=\"A1\" "
            "t=\"inlineStr\"><is><t>Code</t></is></c><c r=\"IU1\" t=\"inlineStr\"><is><t>Far</t>"
            "</is></c></row>";
    for (int r = 2; r < records + 2; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\"><c r=\"IU" + n + "\"><v>" + n + "</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    const char* names[3] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                            "xl/worksheets/sheet1.xml"};
    for (int i = 0; i < 3; ++i)
        zip_file_add(zip, names[i],
                     zip_source_buffer(zip, parts[i].constData(), zip_uint64_t(parts[i].size()), 0),
                     ZIP_FL_OVERWRITE);
    return zip_close(zip) == 0 ? path : QString();
}

// Links the file as a sign links it: the table loaded, its records read;
// the records read, or -1.
qint64 LinkFile(int type, const QString& path, const QString& table)
{
    CTestHome home;
    CAppContext context;
    CMessageResponder messages;
    CDatabaseLink& link = TheDatabaseLink();
    link.SetDatabaseType(type);
    link.m_textHeader = TRUE;
    if (!link.Connect(path, TRUE))
        return -1;
    link.m_linkKind = 0;
    if (!link.OpenTable(table))
        return -1;
    const qint64 records = link.OpenRecordset();
    return messages.Count() == 0 ? records : -1;
}

void BM_LinkSparseWorkbook(benchmark::State& state)
{
    EnsureGuiApp();
    QTemporaryDir dir;
    const int records = int(state.range(0));
    const QString path =
        WriteSparseWorkbook(dir.filePath(QStringLiteral("sparse%1.xlsx").arg(records)), records);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the workbook");
        return;
    }
    state.counters["file_kb"] = double(QFileInfo(path).size()) / 1024.0;
    for (auto _ : state) {
        const CChildRun run =
            RunInChild([&] { return LinkFile(kDatabaseTypeExcel, path, QStringLiteral("Far$")); });
        if (!run.ran || run.result != records)
            state.SkipWithError("the workbook did not link whole");
        Report(state, run);
    }
}
BENCHMARK(BM_LinkSparseWorkbook)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

// A plain text file of records "Id,Name,Code,Price".
void BM_LinkLargeCsv(benchmark::State& state)
{
    EnsureGuiApp();
    QTemporaryDir dir;
    const int records = int(state.range(0));
    const QString path = dir.filePath(QStringLiteral("records%1.csv").arg(records));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the records");
            return;
        }
        QByteArray bytes = "Id,Name,Code,Price\r\n";
        for (int i = 1; i <= records; ++i)
            bytes += QByteArray::number(i) + ",Item number " + QByteArray::number(i) + ",TAB" +
                     QByteArray::number(1000000000 + i) + "," + QByteArray::number(i % 1000) +
                     ".95\r\n";
        file.write(bytes);
    }
    state.counters["file_kb"] = double(QFileInfo(path).size()) / 1024.0;
    for (auto _ : state) {
        const CChildRun run =
            RunInChild([&] { return LinkFile(kDatabaseTypeText, path, QString()); });
        if (!run.ran || run.result != records)
            state.SkipWithError("the records did not link whole");
        Report(state, run);
    }
}
BENCHMARK(BM_LinkLargeCsv)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

} // namespace
