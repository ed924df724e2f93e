// palettes.xml as the reader takes it: whatever it accepts is either kept as it is or written as a
// fixpoint (write, read, write gives the same palettes and the same bytes), also after the edits the
// palette commands make.
#include "FuzzCheck.h"
#include "persistence/PaletteDocument.h"
#include "toolkit/Conversions.h"

#include <cstddef>
#include <cstdint>

namespace {

struct TView {
    QStringList Names;
    QList<std::vector<tw::TColor>> Colors;
    bool operator==(const TView&) const = default;
};

// The palettes as the window shows them; a name or a colour that cannot be read shows as a marker.
TView ViewOf(const tw::TPaletteDocument& doc)
{
    TView view;
    for (const tw::TPalette& palette : doc.Palettes()) {
        try {
            view.Names << palette.Name();
        } catch (const tw::EPaletteError&) {
            view.Names << QStringLiteral("<no name>");
        }
        std::vector<tw::TColor> colors;
        try {
            palette.ReadColors([&](tw::TColor c) { colors.push_back(c); });
        } catch (const tw::EConvertError&) {
            colors.push_back(0xFFFFFFFFu);
        }
        view.Colors << colors;
    }
    return view;
}

void CheckFixpoint(const tw::TPaletteDocument& doc, const QByteArray& written)
{
    const auto again = tw::TPaletteDocument::LoadFromBytes(written);
    FUZZ_CHECK(again->CanRewrite());
    FUZZ_CHECK(ViewOf(*again) == ViewOf(doc));
    FUZZ_CHECK(again->Serialize() == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<tw::TPaletteDocument> doc;
    try {
        doc = tw::TPaletteDocument::LoadFromBytes(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    } catch (const tw::EPaletteError&) {
        return 0;
    }
    if (!doc->CanRewrite()) {
        FUZZ_CHECK(!doc->KeptReason().isEmpty());
        return 0;
    }
    CheckFixpoint(*doc, doc->SerializeChecked());

    // The commands' edits: a new palette named from the input, the first palette stored and renamed.
    const QString name =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size < 40 ? size : 40));
    tw::TPalette added = doc->AppendPalette(name);
    added.StoreColors({0x0080FF, 0x123456});
    std::vector<tw::TPalette> palettes = doc->Palettes();
    palettes.front().StoreColors({0xABCDEF});
    palettes.front().SetName(name.right(7));
    CheckFixpoint(*doc, doc->SerializeChecked());
    return 0;
}
