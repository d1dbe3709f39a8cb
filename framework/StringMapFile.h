// A side file of the program that holds one map of names to texts (number
// sequences, macro scripts, named filters, custom views): "Tabrel" with the
// file's own extension in the program folder. A file that cannot be read
// whole is said once and kept as it is for the session: nothing is written
// over it and it is never removed. So is one that holds two entries of one
// name: the collection holds one of them (the later), and a save would lose
// the other. Writing goes through QSaveFile, so an
// old file is replaced only by a whole new one.
#pragma once

#include "Archive.h"

#include <QString>

class CStringMapFile
{
public:
    // What the messages call the file and its entries.
    struct Texts
    {
        const char* extension; // ".sns"
        const char* what;      // "number sequences": "Your number sequences file ..."
        const char* entry;     // "number sequence": "number sequence 3 has no name"
        const char* lastEntry; // "number sequence": "... data after its last number sequence"
        // What a kept file means for the session; empty: "changes to your
        // <what> are not saved into it".
        const char* keptMeans = "";
        // Whether a name of blanks only counts as no name.
        bool trimNames = false;
        // Whether names that differ only in the case of their letters name
        // one entry (the collection looks its entries up so).
        bool namesIgnoreCase = false;
    };

    explicit CStringMapFile(const Texts& texts) : m_texts(texts) {}

    // Reads the program's own file, or the file of that name in the folder,
    // into the map (entries before damage are kept). A missing file is an
    // empty map. True when the whole file was read.
    bool Load(CStringMap& map, const QString& folder = QString());
    // Reads a file of this kind that is not on the disk (one a package
    // holds) from its bytes, the same way, naming it as shownAs in what is
    // said. Such a map is never saved.
    bool LoadBytes(CStringMap& map, const QByteArray& bytes, const QString& shownAs);
    // Writes the map, or removes the file when the map is empty. Nothing is
    // written before the file has been loaded, nor over a kept file. A
    // failure is shown and the old file stays. A file that holds the map
    // already is not written again.
    bool Save(const CStringMap& map);
    // Whether Save would change the file on disk: it holds other bytes than
    // the map's, or is missing while the map has entries, or is there while
    // the map is empty. A kept file, or one never loaded, is never changed.
    bool HasChanges(const CStringMap& map) const;

    const QString& FilePath() const { return m_filePath; }
    bool IsFileKept() const { return m_fileKept; }
    // The file was read whole, and kept only for holding two entries of one
    // name: the map holds the later of them.
    bool HoldsANameTwice() const { return m_nameTwice; }

private:
    // Reads the map from the device; the file is m_filePath.
    bool Read(CStringMap& map, QIODevice& device, const QString& openError);

    Texts m_texts;
    QString m_filePath;
    bool m_fileKept = false;
    bool m_nameTwice = false;
    bool m_notOnDisk = false;
};
