// The per-user profile files, opened once for a run of reads or writes.
//
// Outside a session every profile read or write opens its file afresh, and
// every write is put on disk at once. While a session lives, each file (the
// program's own and the shared one) is parsed once, when it is first needed,
// and written once, when the outermost session ends: loading or saving a
// whole table of settings is then linear in the size of the profile.
// Sessions nest; only the outermost one writes.
//
// Every write is checked: when a file could not be written (a full disk, a
// read-only file) the old file stays as it was and the user is told once.
// A file the profile reader could not read completely (a line or section it
// cannot parse) is never written: what it holds beyond the readable part
// would be lost. The user is told once which file it is. A file that is no
// regular file, or larger than any settings file a person makes
// (kProfileFileBound), is not read at all, nor written: the program goes on
// without it, and the user is told once why. So is a link to a file that is
// not there. The shared file may hold the user table: where it cannot be
// read, the programs do not start (see UserList.h).
#pragma once

#include <QString>
#include <memory>

class QSettings;

class CProfileSession
{
public:
    CProfileSession();
    // The outermost session writes what changed (see Flush).
    ~CProfileSession();
    CProfileSession(const CProfileSession&) = delete;
    CProfileSession& operator=(const CProfileSession&) = delete;

    // Writes the files changed in the session so far; FALSE when one could
    // not be written (the user has been told).
    bool Flush();

    // The file's path: the shared one or the program's own.
    static QString FilePath(bool shared);
    // Whether the file can be read at all; one that is not there can. FALSE
    // (and *why says what keeps it from being read) for one that is no
    // regular file, cannot be opened or is larger than its bound. Nothing is
    // said to the user, and the file is not opened by the settings reader.
    static bool CanBeRead(bool shared, QString* why = nullptr);

    // --- the profile layer's own use ---------------------------------------

    // The open file of the running session (opened on first use), or null
    // when no session runs.
    static QSettings* SessionFile(bool shared);
    // A file opened afresh, for a read or write outside a session.
    static std::unique_ptr<QSettings> OpenFile(bool shared);
    // Whether the file may take writes: FALSE for a file that could not be
    // read completely (the user is told once).
    static bool MayWrite(QSettings& settings);
    // Notes a change to the session's file, written when the session ends.
    static void MarkChanged(bool shared);
    // Puts the file on disk and checks that it was written; FALSE (and the
    // user told once) when it was not.
    static bool Write(QSettings& settings);
    // How many times a profile file was put on disk in this process: each
    // write outside a session, and each file a session wrote.
    static int FilesWritten();

    // The messages, with the file's path in place of %1 (and, for a file
    // that is not read at all or not written, why in place of %2).
    static const char* const kCannotWrite;
    static const char* const kDamaged;
    static const char* const kNotRead;
};
