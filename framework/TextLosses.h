// What writing a Windows-1252 file would change of the text given to it: the
// characters the encoding lacks (written as "?"), noted under what they
// belong to ("Text1", "Title", a price format's name). Every writer of such
// a file notes them as it converts, and asks before the file is written, so
// that nothing the user typed is changed without a word.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class CTextLosses
{
public:
    struct Loss
    {
        QString subject;
        QString characters; // each once, in the order met, surrogate pairs whole
    };

    // What the texts noted next belong to.
    void SetSubject(const QString& subject) { m_subject = subject; }
    const QString& Subject() const { return m_subject; }

    // The text in Windows-1252, noting what it lacks under the subject.
    QByteArray Convert(const QString& text);
    // Notes what the text would lose, without converting it.
    void Note(const QString& text);

    bool IsEmpty() const { return m_losses.empty(); }
    const std::vector<Loss>& Losses() const { return m_losses; }
    // "Text1: Ł, ź; Picture1's file name: Ω"
    QString Describe() const;

private:
    QString m_subject;
    std::vector<Loss> m_losses;
};

// Asks whether a file is written although it would change text: true when
// nothing is lost or the user agreed. The question is a message with %1 for
// the file's name and %2 for what is lost; answered No, the caller leaves
// the file as it was.
bool AgreeToTextLosses(const CTextLosses& losses, const char* question, const QString& path);

// The question for a side file of the program.
extern const char* const kSideFileTextLost;
