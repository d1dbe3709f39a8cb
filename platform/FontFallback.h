// The faces that draw the characters a face lacks. Each character the face
// has no glyph for is looked up once in the installed fonts, as the font
// configuration orders them for that face, and the answer is kept, so that
// measuring and drawing ask the same question and get the same face.
//
// Both the device context (drawing) and the font record (measuring) take
// their glyphs for such characters from here, so a width used for layout is
// always the advance of the glyph actually drawn.
#pragma once

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>

#include <vector>

// The code point at a place of a text and how many UTF-16 units it takes;
// a lone surrogate stands for itself.
char32_t CodePointAt(const QString& text, qsizetype i, qsizetype& units);

// A face as layout measures it: 100 pixels, unhinted, outlines, no kerning
// of its own, at a weight (0: the family's regular) and slant.
QFont MeasuringFont(const QString& family, int weight, bool italic);

class CFontFallback
{
public:
    // A glyph of a fallback face: the face's number among the fallback faces
    // (-1: no installed face draws the character), its glyph index and its
    // advance in the face's own units (the face at one pixel per unit).
    struct Glyph
    {
        int face = -1;
        quint32 index = 0;
        double advance = 0;
    };

    // The fallback faces of one installed family at a weight (0: regular)
    // and slant. The answer belongs to the calling thread, as fonts do, and
    // stays valid while the thread runs.
    static CFontFallback& For(const QString& family, int weight, bool italic);

    // Whether a character the face lacks is looked for elsewhere: control
    // characters and lone surrogates are not.
    static bool Wanted(char32_t c);

    // The glyph that draws the character when the face lacks it.
    Glyph Find(char32_t c);

    // A fallback face at one pixel per font unit, and its units per em.
    const QRawFont& Face(int face) const { return m_faces[size_t(face)].design; }
    double UnitsPerEm(int face) const { return m_faces[size_t(face)].unitsPerEm; }

private:
    CFontFallback(const QString& family, int weight, bool italic);

    struct FallbackFace
    {
        QString key; // family and style, as the font reports them
        QRawFont design;
        double unitsPerEm = 1000;
    };

    QString m_family;
    int m_weight = 0;
    bool m_italic = false;
    std::vector<FallbackFace> m_faces;
    QHash<char32_t, Glyph> m_glyphs;
};
