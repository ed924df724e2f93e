/*
 * Has Qt use Liberation Sans where Arial or MS Sans Serif is not installed.
 */
#include "toolkit/Font.h"

namespace tw {

void InstallFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

} // namespace tw
