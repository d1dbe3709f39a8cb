// The canvas's pictures of its elements. Each element still draws itself
// through its one Draw, but on the canvas first into a fingerprint of what
// it would paint (CDC::BeginFingerprint): a drawing whose fingerprint was
// seen before is shown from the picture made of it then, moved by whole
// pixels, and only a new one is painted, into a picture of its own. The
// fingerprint holds everything the drawing paints with, its content, the
// scale and where it falls between device pixels, and not where it lies:
// an element moved by whole pixels, or copied, shows the same picture, and
// an element changed in any way paints anew. An element's marks (handles,
// the outline of an element fed by data) are pictures of their own, so
// that selecting elements paints no content again. Printing and previews
// never see these pictures.
#pragma once

#include "DC.h"

#include <QCache>
#include <QImage>
#include <QSet>

class CElement;

class CElementPictures
{
public:
    // Draws the element onto the canvas's context: from pictures where it
    // can, else as it draws itself. clip is the logical rectangle painted.
    void Draw(CDC& dc, CElement& element, const CRect& clip);
    // Forgets what it found of the elements drawn (a new sign is shown);
    // the pictures, which hold no element, stay.
    void ForgetElements() { m_drawnAsTheyAre.clear(); }
    // Forgets every picture.
    void Clear()
    {
        m_pictures.clear();
        m_drawnAsTheyAre.clear();
    }

    // Pictures painted, and drawings shown from a picture, since the
    // program started.
    static qint64 PicturesMade() { return s_made; }
    static qint64 PicturesShown() { return s_shown; }
    // Off: every element draws itself onto the canvas (for comparing).
    static inline bool s_enabled = true;

    // The largest picture kept, in pixels, and the margin around an
    // element's bounds that its picture takes.
    static constexpr qint64 kMaxPicturePixels = 512 * 512;
    static constexpr int kMargin = 2;

private:
    struct Key
    {
        quint64 a;
        quint64 b;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& key, size_t seed = 0) noexcept
        {
            return size_t(key.a ^ (key.b << 1)) ^ seed;
        }
    };
    struct Picture
    {
        QImage image;  // null when the drawing painted nothing
        QPoint offset; // of the picture's corner from the fingerprint's origin
        bool direct = false; // the drawing cannot be shown from a picture
    };
    template <typename DrawOn>
    void Show(CDC& dc, const CElement& element, const CDC::Fingerprint& print,
              const CDC::StateCopy& before, const CRect& clip, const DrawOn& drawOn);
    template <typename DrawOn>
    const Picture* Make(CDC& dc, const CElement& element, const CDC::Fingerprint& print,
                        const CDC::StateCopy& before, const DrawOn& drawOn);

    QCache<Key, Picture> m_pictures{64 * 1024 * 1024};
    // The elements whose drawing was last found unfit for a picture: they
    // draw themselves at once, without a fingerprint first. An element that
    // became fit only misses its picture.
    QSet<const CElement*> m_drawnAsTheyAre;
    static inline qint64 s_made = 0;
    static inline qint64 s_shown = 0;
};
