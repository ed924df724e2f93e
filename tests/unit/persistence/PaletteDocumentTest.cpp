/*
 * Checks how palette XML is read, edited through handles and written back, and when a file must be
 * left as it is. Parse turns bytes into a document, Palettes() hands out TPalette values that act
 * on that document's elements, and Serialize gives the resulting bytes, which are compared with
 * exact text. ColorsOf and NamesOf reduce a document to plain values for the comparisons. Tests
 * that write files do so in a temporary folder of their own, and TOpenWatch tells which files
 * there were opened. No document is shared between tests, so their order does not matter.
 */
#include "persistence/PaletteDocument.h"
#include "FileHelpers.h"
#include "toolkit/Conversions.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

using tw::EPaletteError;
using tw::TColor;
using tw::TPalette;
using tw::TPaletteDocument;
using twtest::ReadFile;
using twtest::WriteFile;

namespace {

// Goes through the same byte parser for good and bad input, without touching the disk; a document
// that is refused comes out as EPaletteError. The caller owns the result, so a palette taken from
// a temporary, as in Parse(x)->Palettes()[0].Name(), is used while the document still lives.
std::unique_ptr<TPaletteDocument> Parse(const QByteArray& xml)
{
    return TPaletteDocument::LoadFromBytes(xml);
}

// Gathers what ReadColors passes to its callback. If ReadColors throws, the colours gathered so
// far are lost with the local vector, so a test that needs them must pass a callback of its own.
std::vector<TColor> ColorsOf(const TPalette& palette)
{
    std::vector<TColor> colors;
    palette.ReadColors([&](TColor c) { colors.push_back(c); });
    return colors;
}

// Keeps document order and repeats, and a palette without a name appears as an empty string, so
// the list shows position and count as well as names.
QStringList NamesOf(const TPaletteDocument& doc)
{
    QStringList names;
    for (const TPalette& p : doc.Palettes())
        names << p.Name();
    return names;
}

TEST(PaletteDocument, RoundTripIsByteExact)
{
    // LF line ends in, CR LF out; the declaration and the comments outside the root go.
    const QByteArray input = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!-- shipped with the program -->\n"
                             "<Palettes version=\"2\" note=\"a &amp; b &lt; c\">\n"
                             "  <!-- warm\n       colours -->\n"
                             "  <Palette name=\"Warm\">\n"
                             "    <Color COLOR=\"#FF8000\"/>\n"
                             "    text &lt; &gt; &amp; &#13; <![CDATA[raw <cdata> & stuff]]><?note keep?>\n"
                             "    <Color   COLOR = '#FF0000' ></Color>\n"
                             "  </Palette>\n"
                             "  <Palette name=\"Cool\">\n"
                             "    <!-- replaced -->\n"
                             "    <Color COLOR=\"#0000FF\"/>\n"
                             "  </Palette>\n"
                             "</Palettes>\n"
                             "<!-- after the root -->\n";
    const auto doc = Parse(input);
    std::vector<TPalette> palettes = doc->Palettes();
    ASSERT_EQ(palettes.size(), 2u);
    // A TColor holds red in its lowest byte, so the text reads the other way round from the
    // number: #FF8000 has red FF, green 80 and blue 00 and becomes 0x0080FF.
    EXPECT_EQ(ColorsOf(palettes[0]), (std::vector<TColor>{0x0080FF, 0x0000FF}));
    // The vector holds handles and not copies of the content, so storing through palettes[1]
    // changes doc itself and shows in its next Serialize.
    palettes[1].StoreColors({0x0080FF, tw::clBlue});
    const QString awkward = QStringLiteral("Say \"hi\" <now> & go \u00E9\u6F22\U0001F3A8");
    doc->AppendPalette(awkward);

    // Untouched parts keep their layout, while the stored palette loses its old comment and
    // indentation, and the appended one stands right before the root's end tag with no white space
    // added. In the name, quotes, "<" and "&" are escaped but ">" is not, unlike in text. The
    // first 20 characters of the awkward name are spelled out here in escaped form, so mid(20)
    // adds just the accented letter, the Chinese character and the emoji.
    const QByteArray expected =
        "<Palettes version=\"2\" note=\"a &amp; b &lt; c\">\r\n"
        "  <!-- warm\r\n       colours -->\r\n"
        "  <Palette name=\"Warm\">\r\n"
        "    <Color COLOR=\"#FF8000\"></Color>\r\n"
        "    text &lt; &gt; &amp; &#13; <![CDATA[raw <cdata> & stuff]]><?note keep?>\r\n"
        "    <Color COLOR=\"#FF0000\"></Color>\r\n"
        "  </Palette>\r\n"
        "  <Palette name=\"Cool\"><Color COLOR=\"#FF8000\"></Color>"
        "<Color COLOR=\"#0000FF\"></Color></Palette>\r\n"
        "<Palette name=\"Say &quot;hi&quot; &lt;now> &amp; go " +
        awkward.mid(20).toUtf8() +
        "\"></Palette>"
        "</Palettes>\r\n";
    EXPECT_EQ(doc->Serialize(), expected);

    // Reading the output again must give the same names, colours and bytes, so repeated saves do
    // not slowly alter a file.
    const auto again = Parse(expected);
    EXPECT_EQ(NamesOf(*again), (QStringList{"Warm", "Cool", awkward}));
    EXPECT_EQ(ColorsOf(again->Palettes()[1]), (std::vector<TColor>{0x0080FF, tw::clBlue}));
    EXPECT_EQ(again->Serialize(), expected);
}

TEST(PaletteDocument, ColourTexts)
{
    // The first character is skipped whatever it is, then up to three pairs of digits are read as
    // red, green and blue, and what follows the sixth digit is ignored. A short text leaves the
    // last pair short: "#12345" gives 12, 34 and 5, hence 0x053412. With no digits at all the
    // colour is 0.
    const std::pair<const char*, TColor> read[] = {
        {"#FF8000", 0x0080FF},
        {"#ff8000", 0x0080FF},
        {"XFF8000", 0x0080FF},
        {"#FF8000 and more", 0x0080FF},
        {"#12345", 0x053412},
        {"#1234", 0x3412},
        {"#1", 1},
        {"#", 0},
        {"", 0},
    };
    for (const auto& [text, color] : read)
        EXPECT_EQ(TPalette::ColorFromText(text), color) << text;
    // A blank or a sign among the digits is refused too. A lenient number parser could take the
    // pairs " 4", "-1" and "+1" for numbers, and a damaged colour would then pass unnoticed.
    for (const char* bad : {"#GG0000", "#12 456", "#-12345", "#0000+1", "#00\u00E900"})
        EXPECT_THROW(TPalette::ColorFromText(QString::fromUtf8(bad)), tw::EConvertError) << bad;

    // Each part has at least two digits, but the last one is not cut to a byte: it is all that
    // lies above the lower sixteen bits. For 0x01000000 that is 0x100, so the text becomes 00, 00
    // and 100.
    const std::pair<TColor, const char*> written[] = {
        {0x0080FF, "#FF8000"}, {0, "#000000"},           {0xFFFFFF, "#FFFFFF"},
        {0x010203, "#030201"}, {0x01000000, "#0000100"}, {0xFFFFFFFF, "#FFFFFFFF"},
    };
    for (const auto& [color, text] : written)
        EXPECT_EQ(TPalette::ColorToText(color), text) << text;
}

TEST(PaletteDocument, ColoursComeFromAnyChildWithACOLORAttributeAtMostSixteen)
{
    QByteArray xml = "<Palettes><Palette name=\"P\"><!-- note --><Other COLOR=\"#00FF00\"/><NoColor/>text";
    // Together with the Other element this makes eighteen children with a COLOR. The limit of
    // sixteen leaves the lime one and blues 01 to 0F, so the last colour read is 0x0F0000 and
    // numbers 16 and 17 are left out.
    for (int i = 1; i <= 17; ++i)
        xml += "<Color COLOR=\"#0000" + QByteArray::number(i, 16).rightJustified(2, '0') + "\"/>";
    xml += "</Palette></Palettes>";
    const auto doc = Parse(xml);
    TPalette palette = doc->Palettes().at(0);
    const std::vector<TColor> colors = ColorsOf(palette);
    ASSERT_EQ(colors.size(), 16u);
    EXPECT_EQ(colors[0], tw::clLime);
    EXPECT_EQ(colors[1], 0x010000u);
    EXPECT_EQ(colors[15], 0x0F0000u);

    // Storing replaces all the children, not just the colours that were read: the comment, the
    // text, Other, NoColor and the two colours past the limit go as well.
    palette.StoreColors({tw::clRed, tw::clLime, tw::clBlue});
    EXPECT_EQ(doc->Serialize(), "<Palettes><Palette name=\"P\"><Color COLOR=\"#FF0000\"></Color>"
                                "<Color COLOR=\"#00FF00\"></Color><Color COLOR=\"#0000FF\"></Color>"
                                "</Palette></Palettes>\r\n");
}

TEST(PaletteDocument, ANonHexadecimalColourStopsTheReadAfterTheOnesBefore)
{
    const auto doc = Parse("<P><Palette name=\"x\"><Color COLOR=\"#FF0000\"/><Color COLOR=\"#00FF00\"/>"
                           "<Color COLOR=\"#XYZ123\"/><Color COLOR=\"#0000FF\"/></Palette></P>");
    std::vector<TColor> colors;
    // Colours reach the callback one at a time as they are read, so the two before the bad one
    // have been delivered when the exception comes, and the blue one after it never is. A caller
    // that wants all or nothing has to collect them first.
    EXPECT_THROW(doc->Palettes()[0].ReadColors([&](TColor c) { colors.push_back(c); }), tw::EConvertError);
    EXPECT_EQ(colors, (std::vector<TColor>{tw::clRed, tw::clLime}));
}

TEST(PaletteDocument, NamesDuplicatesAndRemoval)
{
    const auto doc = Parse("<Palettes>"
                           "<Palette name=\"A\"/><Palette name=\"B\"/><Palette name=\"A\"/>"
                           "<Group><Palette name=\"Deep\"/></Group>"
                           "<Palette name=\"Deep\"/><Palette/>"
                           "</Palettes>");
    // The handles are taken once and used by index below: 3 is the Deep inside Group, 4 the Deep
    // directly under the root, and 5 the palette without a name.
    std::vector<TPalette> palettes = doc->Palettes();
    ASSERT_EQ(palettes.size(), 6u); // at any depth, in document order
    EXPECT_EQ(palettes[3].Name(), "Deep");
    EXPECT_EQ(palettes[5].Name(), ""); // no name: listed as an empty one

    // Renaming acts on the element found; the name is plain text, not markup.
    palettes[1].SetName("B & <b>");
    EXPECT_EQ(palettes[1].Name(), "B & <b>");
    // There is no name attribute on this element yet, so setting the name has to create it.
    palettes[5].SetName("Named");
    EXPECT_EQ(palettes[5].Name(), "Named");

    doc->RemovePalettes("A"); // both, whatever order they were found in
    EXPECT_EQ(NamesOf(*doc), (QStringList{"B & <b>", "Deep", "Deep", "Named"}));

    // The direct child comes last, so it goes before the nested one stops the removal.
    EXPECT_THROW(doc->RemovePalettes("Deep"), EPaletteError);
    // The exception does not undo what was already removed: the direct child is gone and the
    // nested one stays. A caller that catches it holds a changed document.
    EXPECT_EQ(NamesOf(*doc), (QStringList{"B & <b>", "Deep", "Named"}));

    // A palette without a name neither stops a removal nor is taken by it, unless "" is removed.
    const auto nameless =
        Parse("<P><Palette name=\"Z\"/><Palette/><Palette name=\"\"/><Palette name=\"Z\"/></P>");
    nameless->RemovePalettes("Z");
    EXPECT_EQ(nameless->Serialize(), "<P><Palette></Palette><Palette name=\"\"></Palette></P>\r\n");
    // An absent name and an empty one count as the same here, so both remaining palettes go.
    nameless->RemovePalettes("");
    EXPECT_EQ(nameless->Serialize(), "<P></P>\r\n");
}

// Storing a palette that holds another palette removes that one from the document; a handle on it
// stays safe to use (the sanitizer would see a freed node).
TEST(PaletteDocument, HandlesOutliveTheirElements)
{
    const auto doc = Parse("<P><Palette name=\"x\"><Palette name=\"x\"><Color COLOR=\"#010203\"/></Palette>"
                           "</Palette></P>");
    // Document order puts the outer palette at index 0 and the one nested in it at index 1.
    const std::vector<TPalette> palettes = doc->Palettes();
    // Storing into the outer palette first takes the inner one out of the document. The loop then
    // still reads the inner name and stores into that detached element, which must neither crash
    // nor show in the output.
    for (TPalette p : palettes)
        if (p.Name() == "x")
            p.StoreColors({tw::clRed});
    EXPECT_EQ(doc->Serialize(), "<P><Palette name=\"x\"><Color COLOR=\"#FF0000\"></Color></Palette></P>\r\n");
    // Now the outer element is detached as well, yet both handles still give the name and colours
    // they had.
    doc->RemovePalettes("x");
    EXPECT_EQ(palettes[1].Name(), "x");
    EXPECT_EQ(ColorsOf(palettes[0]), std::vector<TColor>{tw::clRed});
    EXPECT_EQ(doc->Serialize(), "<P></P>\r\n");
}

TEST(PaletteDocument, NamesLeaveOutWhatXmlCannotHold)
{
    const auto doc = Parse("<P/>");
    // U+0001, U+FFFE and the lone surrogate 0xD800 are not allowed in XML and would make the saved
    // file unreadable, so they are dropped. Tab and line feed are allowed, but are written as &#9;
    // and &#10; because a reader turns the raw characters in an attribute into blanks.
    doc->AppendPalette(QString::fromUtf16(u"a\u0001b\tc\nd\uFFFEe") + QChar(0xD800) + "f");
    const QByteArray saved = doc->Serialize();
    EXPECT_EQ(saved, "<P><Palette name=\"ab&#9;c&#10;def\"></Palette></P>\r\n");
    EXPECT_EQ(Parse(saved)->Palettes()[0].Name(), "ab\tc\ndef");
}

TEST(PaletteDocument, ReadsUtf16AndWritesUtf8)
{
    const QString text = QStringLiteral("<Palettes><Palette name=\"Gr\u00FCn \u00E9t\u00E9\">"
                                        "<Color COLOR=\"#00FF00\"/></Palette></Palettes>");
    const QByteArray expected = "<Palettes><Palette name=\"Gr\xC3\xBCn \xC3\xA9t\xC3\xA9\">"
                                "<Color COLOR=\"#00FF00\"></Color></Palette></Palettes>\r\n";
    // Copies the UTF-16 units as they lie in memory, which is low byte first on a little-endian
    // host. The size is given in bytes, two for each unit, because the zero bytes in the data rule
    // out a terminated string.
    const auto utf16le = [](const QString& s) {
        return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    };
    const auto utf16be = [&](const QString& s) {
        QByteArray bytes = utf16le(s);
        // Swaps the two bytes of each unit to get high byte first.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
        return bytes;
    };
    // The encoding has to be recognised from a byte order mark of either order, from UTF-16 bytes
    // that start with a declaration and no mark, from both together, and from a UTF-8 mark. The
    // output is the same UTF-8 for all of them, with neither mark nor declaration.
    const QByteArray inputs[] = {
        "\xFF\xFE" + utf16le(text),
        "\xFE\xFF" + utf16be(text),
        utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + text),
        "\xFF\xFE" + utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + text),
        "\xEF\xBB\xBF" + text.toUtf8(),
    };
    for (const QByteArray& input : inputs) {
        const auto doc = Parse(input);
        EXPECT_EQ(doc->Palettes().at(0).Name(), QStringLiteral("Gr\u00FCn \u00E9t\u00E9"));
        EXPECT_EQ(doc->Serialize(), expected);
    }
}

TEST(PaletteDocument, BadDocumentsAreReadFailures)
{
    // In order: no content, only blanks, an unclosed root, tags that do not match, a second root,
    // an undeclared entity, two XML versions other than 1.0, and bytes that are no XML.
    const char* bad[] = {
        "",
        "   ",
        "<Palettes>",
        "<Palettes><Palette name=\"x\"></Palettes>",
        "<Palettes></Palettes><Second/>",
        "<Palettes>&undeclared;</Palettes>",
        "<?xml version=\"1.1\"?><Palettes/>",
        "<?xml version=\"2.0\"?><Palettes/>",
        "\x01\x02\x03 binary",
    };
    for (const char* xml : bad)
        EXPECT_THROW(Parse(xml), EPaletteError) << xml;
    // Shows that the two versions above are refused for their number and not for having a
    // declaration.
    EXPECT_NO_THROW(Parse("<?xml version=\"1.0\"?><Palettes/>"));

    QTemporaryDir dir;
    // A path that cannot be read as a file, be it missing or a folder, is reported as EFileError,
    // so a caller can tell it from a file with bad content.
    EXPECT_THROW(TPaletteDocument::LoadFromFile(dir.filePath("missing.xml")), tw::EFileError);
    EXPECT_THROW(TPaletteDocument::LoadFromFile(dir.path()), tw::EFileError);
}

// Attribute defaults of a DTD are not applied, and a DTD with nothing the root needs is not written.
TEST(PaletteDocument, NoAttributeIsDefaultedFromTheDtd)
{
    const auto doc = Parse("<!DOCTYPE Palettes [<!ATTLIST Palette name CDATA \"Defaulted\">]>\n"
                           "<Palettes><Palette/></Palettes>");
    // Had the default been applied, the palette would be called "Defaulted", and a save would
    // write into the file a name that its author never put on the element.
    EXPECT_EQ(doc->Palettes().at(0).Name(), "");
    EXPECT_EQ(doc->Serialize(), "<Palettes><Palette></Palette></Palettes>\r\n");
}

// Records which files in a folder are opened while it lives.
class TOpenWatch {
public:
    // Non-blocking, so that the read in Opened fails once the queue is empty and ends its loop
    // instead of waiting for the next event.
    explicit TOpenWatch(const QString& folder) : FFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Watching the folder reports events on the files in it together with their names. Only
        // what happens from here on is seen, so files prepared before the watch was made do not
        // count.
        inotify_add_watch(FFd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~TOpenWatch() { ::close(FFd); }
    // Empties the queue, so each call returns the names seen since the call before it, each name
    // once.
    QStringList Opened()
    {
        QStringList names;
        // The kernel fills the buffer with inotify_event records that are read in place through a
        // cast, so the buffer needs their alignment.
        alignas(inotify_event) char buffer[8192];
        ssize_t n;
        while ((n = ::read(FFd, buffer, sizeof buffer)) > 0) {
            // One read can return several records of different lengths: each is a fixed header
            // followed by len bytes of name, padded with zeros. Events on the folder itself have
            // no name and are passed over.
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len > 0 && !names.contains(QString::fromUtf8(event->name)))
                    names << QString::fromUtf8(event->name);
                p += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int FFd;
};

TEST(PaletteDocument, ExternalEntitiesAndDtdsAreNeverRead)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath("secret.txt");
    WriteFile(secret, "SECRET");
    WriteFile(dir.filePath("evil.dtd"),
              "<!ATTLIST Palette name CDATA \"FROM-DTD\"><!ENTITY inner \"INNER\">");
    WriteFile(dir.filePath("pe.ent"), "<!ENTITY fromPe \"FROM-PE\">");
    // Four ways to reach outside the file: an external DTD, an entity given by path, one given as
    // a file URL, and a parameter entity whose file would declare fromPe. Since pe.ent is not
    // read, fromPe stays undeclared, and its reference must still survive.
    const QByteArray xml = "<!DOCTYPE Palettes SYSTEM \"" + QFile::encodeName(dir.filePath("evil.dtd")) +
                           "\" [\n"
                           "<!ENTITY ext SYSTEM \"" +
                           QFile::encodeName(secret) +
                           "\">\n"
                           "<!ENTITY url SYSTEM \"file://" +
                           QFile::encodeName(secret) +
                           "\">\n"
                           "<!ENTITY % pe SYSTEM \"" +
                           QFile::encodeName(dir.filePath("pe.ent")) +
                           "\">\n"
                           "%pe;\n"
                           "]>\n"
                           "<Palettes><Palette>&ext;&url;&fromPe;</Palette></Palettes>";
    const QString path = dir.filePath("palettes.xml");
    WriteFile(path, xml);

    // Created after the four files are written, so that writing them is not taken for an open by
    // the reader.
    TOpenWatch watch(dir.path());
    const auto doc = TPaletteDocument::LoadFromFile(path);
    EXPECT_EQ(doc->Palettes().at(0).Name(), ""); // the external DTD's default was not applied
    const QByteArray saved = doc->Serialize();
    EXPECT_TRUE(saved.endsWith("<Palettes><Palette>&ext;&url;&fromPe;</Palette></Palettes>\r\n"))
        << saved.constData();
    EXPECT_FALSE(saved.contains("SECRET") || saved.contains("FROM-"));

    // Entities whose text lies outside cannot be written back: the file is never rewritten.
    EXPECT_FALSE(doc->CanRewrite());
    EXPECT_THROW(doc->Save(path), tw::EPaletteKept);
    EXPECT_EQ(ReadFile(path), xml);
    // Asked after the refused save, so it covers loading, serializing and saving. It also empties
    // the queue, so the last check can only be met by the ReadFile just before it.
    const QStringList opened = watch.Opened();
    EXPECT_TRUE(opened.contains("palettes.xml"));
    for (const char* outside : {"secret.txt", "evil.dtd", "pe.ent"})
        EXPECT_FALSE(opened.contains(outside)) << outside;

    // The watch does see an open.
    ReadFile(secret);
    EXPECT_TRUE(watch.Opened().contains("secret.txt"));
}

TEST(PaletteDocument, EntitiesAreNeverExpanded)
{
    // Billion laughs: refused outright rather than expanded.
    QByteArray laughs = "<!DOCTYPE P [\n<!ENTITY lol0 \"lol\">\n";
    // Each level refers ten times to the one below, so lol9 stands for 10^9 copies of "lol", about
    // 3 GB of text from a document of a few hundred bytes.
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&lol" + QByteArray::number(i - 1) + ';';
        laughs += "\">\n";
    }
    laughs += "]>\n";
    // Tried in text and in an attribute value, since a reader handles entities separately in the
    // two places.
    EXPECT_THROW(Parse(laughs + "<P><Palette name=\"x\">&lol9;</Palette></P>"), EPaletteError);
    EXPECT_THROW(Parse(laughs + "<P><Palette name=\"&lol9;\"/></P>"), EPaletteError);

    // A modest entity is kept as a reference, in text and in a name, and written back as one.
    const QByteArray modest = "<!DOCTYPE P [<!ENTITY two \"lol lol\"><!ENTITY red \"#FF0000\">]>\n"
                              "<P><Palette name=\"A &two; B\">&two;<Color COLOR=\"#00FF00\"/></Palette></P>";
    const auto doc = Parse(modest);
    const TPalette palette = doc->Palettes().at(0);
    EXPECT_EQ(palette.Name(), "A &two; B");
    // The entity reference is a child of the palette like any other node without a COLOR, so it is
    // passed over and the colour after it is still found.
    EXPECT_EQ(ColorsOf(palette), std::vector<TColor>{tw::clLime});
    const QByteArray saved = doc->Serialize();
    EXPECT_TRUE(saved.endsWith("<P><Palette name=\"A &two; B\">&two;"
                               "<Color COLOR=\"#00FF00\"></Color></Palette></P>\r\n"))
        << saved.constData();
    EXPECT_FALSE(saved.contains("lol lol lol"));
    EXPECT_LT(saved.size(), 2 * modest.size());
    EXPECT_EQ(Parse(saved)->Palettes().at(0).Name(), "A &two; B");
}

// The copy a save on a worker takes is a document of its own, and every change of content counts in the
// revision (a change it missed would let a merge made from an older copy replace the user's change).
TEST(PaletteDocument, ACloneIsADocumentOfItsOwnAndEveryChangeCounts)
{
    const QByteArray xml = "<r><Palette name=\"A\"><Color COLOR=\"#FF0000\"/></Palette>"
                           "<Palette name=\"B\"/></r>";
    // Differs from xml only in the colour of A, blue instead of red, so replacing A from it is a
    // real change of content.
    const auto source =
        Parse("<r><Palette name=\"A\"><Color COLOR=\"#0000FF\"/></Palette><Palette name=\"B\"/></r>");
    // Holds the calls that change a document, each written so that it does alter the one above. A
    // new editing method belongs in this table, or nothing checks that it counts in the revision.
    const struct {
        const char* What;
        std::function<void(TPaletteDocument&)> Change;
    } changes[] = {
        {"set a name", [](TPaletteDocument& d) { d.Palettes()[0].SetName("Z"); }},
        {"store colours", [](TPaletteDocument& d) { d.Palettes()[0].StoreColors({tw::RGB(0, 255, 0)}); }},
        {"append", [](TPaletteDocument& d) { d.AppendPalette("C"); }},
        {"remove", [](TPaletteDocument& d) { d.RemovePalettes("B"); }},
        {"rename", [](TPaletteDocument& d) { d.RenamePalettes("A", "Z"); }},
        {"discard", [](TPaletteDocument& d) { d.DiscardPalettes("A"); }},
        {"replace", [&](TPaletteDocument& d) { d.ReplacePalettes(*source, "A"); }},
        {"insert", [&](TPaletteDocument& d) { d.InsertPalettesBefore(*source, "B", "A"); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.What);
        // A fresh document for each entry, so that ChangedSinceLoad can only come from the change
        // under test.
        const auto doc = Parse(xml);
        const auto clone = doc->Clone();
        // The clone has the same content but a revision of its own, so a revision noted from one
        // document cannot be mistaken for the state of the other.
        EXPECT_NE(clone->Revision(), doc->Revision());
        const std::uint64_t before = doc->Revision();
        c.Change(*doc);
        EXPECT_NE(doc->Revision(), before);
        EXPECT_TRUE(doc->ChangedSinceLoad());
        EXPECT_FALSE(clone->ChangedSinceLoad());
        // The clone was taken before the change and must still have both names and the red of A,
        // which would fail if the two shared any elements.
        EXPECT_EQ(NamesOf(*clone), (QStringList{"A", "B"}));
        EXPECT_EQ(ColorsOf(clone->Palettes()[0]), std::vector<TColor>{tw::RGB(255, 0, 0)});
    }
}

// Every document read is either written as a fixpoint (write, read, write gives the same palettes and
// the same bytes) or kept: its palettes are shown and the file is never rewritten.
TEST(PaletteDocument, WritingIsAFixpointOrTheFileIsKept)
{
    // The names are expected after the first read and, for a rewritable document, again after it
    // was saved and reloaded.
    struct TCase {
        const char* xml;
        QStringList names;
        bool rewritable;
    };
    const TCase cases[] = {
        // A reference whose entity lives in an external DTD: the reader drops it from the name.
        {"<!DOCTYPE r SYSTEM \"x.dtd\"><r><Palette name=\"Brand &copy; 2024\"/></r>", {"Brand  2024"}, false},
        // An undeclared reference that a parameter entity makes legal.
        {"<!DOCTYPE r [<!ENTITY % p \"\"> %p;]><r>&q;<Palette name=\"A\"/></r>", {"A"}, false},
        // A declared reference, but parameter entities could have changed what it means.
        {"<!DOCTYPE r [<!ENTITY % p \"\"> %p;<!ENTITY e \"x\">]><r>&e;<Palette name=\"A\"/></r>",
         {"A"},
         false},
        // An external entity: its text is not in the file.
        {"<!DOCTYPE r [<!ENTITY e SYSTEM \"e.txt\">]><r><Palette name=\"A\">&e;</Palette></r>", {"A"}, false},
        {"<r xmlns:a=\"x&amp;y&#38;z\" xmlns=\"u&quot;v\"><Palette name=\"A\"/></r>", {"A"}, true},
        {"<!DOCTYPE r [<!ATTLIST r a CDATA \"x&#38;&#60;y\"><!ENTITY e \"&#38;#60;b&#37;&amp;\">"
         "<!ENTITY f 'say \"&e;\"'>]><r>&f;<Palette name=\"A &e;\"/></r>",
         {"A &e;"},
         true},
        // Parameter entities with no reference in the root: the declaration is not written at all.
        {"<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><r><Palette name=\"A\"/></r>", {"A"}, true},
        {"<r>\n<Palette name=\"a&#13;&#10;b\tc\"><Color COLOR=\"#FF0000\"/></Palette>\r\n</r>",
         {"a\r\nb c"}, // a raw tab in a value reads as a blank
         true},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("palettes.xml");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.xml);
        const auto doc = Parse(c.xml);
        EXPECT_EQ(NamesOf(*doc), c.names);
        EXPECT_EQ(doc->CanRewrite(), c.rewritable) << doc->KeptReason().toStdString();
        // A save on a worker writes a copy: it must judge and write the file exactly as the original.
        const auto clone = doc->Clone();
        EXPECT_EQ(clone->KeptReason(), doc->KeptReason());
        EXPECT_EQ(clone->Serialize(), doc->Serialize());
        // The input is put on disk first, so that for a kept document the comparison below shows
        // the refused save left the file byte for byte as it was.
        WriteFile(path, c.xml);
        if (!c.rewritable) {
            EXPECT_FALSE(doc->KeptReason().isEmpty());
            EXPECT_THROW(doc->Save(path), tw::EPaletteKept);
            EXPECT_EQ(ReadFile(path), c.xml);
            continue;
        }
        doc->Save(path);
        // The first save may differ from the input, for example by leaving out an unneeded DTD, so
        // the second save is compared with the first and not with c.xml.
        const QByteArray first = ReadFile(path);
        const auto again = TPaletteDocument::LoadFromFile(path);
        EXPECT_EQ(NamesOf(*again), c.names);
        EXPECT_TRUE(again->CanRewrite());
        again->Save(path);
        EXPECT_EQ(ReadFile(path), first);
    }
}

TEST(PaletteDocument, ATenMegabyteFileRoundTrips)
{
    QByteArray xml = "<Palettes>\r\n";
    int count = 0;
    // The text is built in the form Serialize produces, with CR LF, separate end tags and no
    // declaration, so that the output can be compared with the input directly.
    while (xml.size() < 10 * 1024 * 1024) {
        xml += "  <Palette name=\"Palette " + QByteArray::number(++count) + "\">\r\n";
        for (int i = 0; i < 16; ++i)
            xml += "    <Color COLOR=\"#" +
                   QByteArray::number((count * 16 + i) & 0xFFFFFF, 16).toUpper().rightJustified(6, '0') +
                   "\"></Color>\r\n";
        xml += "  </Palette>\r\n";
    }
    xml += "</Palettes>\r\n";
    const auto doc = Parse(xml);
    const std::vector<TPalette> palettes = doc->Palettes();
    ASSERT_EQ(palettes.size(), std::size_t(count));
    EXPECT_EQ(palettes.back().Name(), "Palette " + QString::number(count));
    // Recomputes the number of the final colour. Its top byte is red, whereas TColor has red at
    // the bottom, so the parts are passed to RGB one by one: 0x00001F would become 0x1F0000.
    const int last = (count * 16 + 15) & 0xFFFFFF; // written as RRGGBB
    EXPECT_EQ(ColorsOf(palettes.back()).back(), tw::RGB(last >> 16, (last >> 8) & 0xFF, last & 0xFF));
    EXPECT_EQ(doc->Serialize(), xml);
}

TEST(PaletteDocument, TheShippedPalettes)
{
    // TINTWISE_SOURCE_DIR must be a string literal supplied by the build, as it is joined with the
    // rest of the path at compile time. The test reads the file in the source tree, not an
    // installed copy.
    const QString path = QStringLiteral(TINTWISE_SOURCE_DIR "/data/palettes.xml");
    const auto doc = TPaletteDocument::LoadFromFile(path);
    const std::vector<TPalette> palettes = doc->Palettes();
    EXPECT_GE(palettes.size(), 5u);
    // First an empty palette for the user's own colours, so that a first start has live chips; then the
    // samples.
    ASSERT_FALSE(palettes.empty());
    EXPECT_TRUE(ColorsOf(palettes.front()).empty()) << palettes.front().Name().toStdString();
    QStringList names;
    for (const TPalette& p : palettes) {
        EXPECT_FALSE(p.Name().isEmpty());
        // Names have to be unique because removal goes by name and takes every palette that bears
        // it.
        EXPECT_FALSE(names.contains(p.Name())) << p.Name().toStdString();
        names << p.Name();
        // Compares addresses, so only the first entry is let off the colour checks, whatever its
        // name; this works because p refers into the vector and is not a copy.
        if (&p == &palettes.front())
            continue;
        const std::vector<TColor> colors = ColorsOf(p);
        EXPECT_GE(colors.size(), 2u) << p.Name().toStdString();
        EXPECT_LE(colors.size(), 16u) << p.Name().toStdString();
    }
    EXPECT_EQ(doc->Serialize(), ReadFile(path)); // as the program writes it: the first save changes nothing
}

} // namespace
