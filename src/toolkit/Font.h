#pragma once
// Fonts are given as the designer set them: a family and a height in pixels (negative heights in the
// form description are character heights, which is what QFont's pixel size is).
#include <QFont>
#include <QString>

namespace tw {

inline QFont MakeFont(const QString& family, int pixelHeight, bool bold = false)
{
    QFont f(family);
    f.setPixelSize(pixelHeight < 0 ? -pixelHeight : pixelHeight);
    f.setBold(bold);
    // Hinted to whole pixels and not smoothed, as the layout was drawn for: with smoothing the glyphs'
    // advances grow by fractions that add up to a clipped last letter in the tighter captions.
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Windows font names of the layout mapped to metric-compatible free fonts, so the pixel layout holds.
void InstallFontSubstitutes();

} // namespace tw
