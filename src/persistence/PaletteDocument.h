#pragma once
// palettes.xml in memory: an owning wrapper over a libxml2 document that reads and writes the file as
// the program always has, and never reads anything but the file itself.
#include "persistence/FileSystem.h"
#include "persistence/Palette.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace tw {

class TPaletteDocument {
public:
    // Parses the file. Throws EFileError when it cannot be read and EPaletteError when it is not
    // well-formed XML 1.0. UTF-8 and UTF-16 are read, with or without a declaration. Whitespace,
    // comments, CDATA sections and entity references are kept as they are; no entity is expanded, no
    // external DTD or entity is read, nothing is fetched, no attribute is defaulted from a DTD.
    static std::unique_ptr<TPaletteDocument> LoadFromFile(const QString& fileName);
    static std::unique_ptr<TPaletteDocument> LoadFromBytes(const QByteArray& bytes);

    ~TPaletteDocument();
    TPaletteDocument(const TPaletteDocument&) = delete;
    TPaletteDocument& operator=(const TPaletteDocument&) = delete;

    // A document of its own with the same content and the same judgement of the file as read, so that a
    // save can go on with it on another thread while this one changes.
    std::unique_ptr<TPaletteDocument> Clone() const;
    // Changes with every change of the content, and differs between documents: equal revisions mean the
    // same document, unchanged.
    std::uint64_t Revision() const { return FRevision; }

    // Every element named "Palette" below the root, at any depth, in document order.
    std::vector<TPalette> Palettes() const;
    // Appends a new "Palette" element with the attribute "name" to the root.
    TPalette AppendPalette(const QString& name);
    // Going from the last palette to the first, removes each one named `name` from the root. Throws
    // EPaletteError at a palette of that name that is not a direct child of the root; those removed until
    // then stay removed.
    void RemovePalettes(const QString& name);
    // Sets the name of every palette named `from` to `to`.
    void RenamePalettes(const QString& from, const QString& to);
    // Puts copies of `source`'s palettes named `name` where this document's first palette named `name`
    // stands, and takes out every palette of that name here; with none here, the copies go at the end of
    // the root.
    void ReplacePalettes(const TPaletteDocument& source, const QString& name);
    // Puts copies of `source`'s palettes named `name` before this document's first palette named
    // `before`, or at the end of the root when there is none.
    void InsertPalettesBefore(const TPaletteDocument& source, const QString& name, const QString& before);
    // Takes out every palette named `name`, wherever it stands.
    void DiscardPalettes(const QString& name);

    // The root element and everything in it, as palettes.xml holds it: UTF-8 without a byte-order mark
    // or declaration, CR LF line ends, one CR LF after the root's end tag. Only when the root holds entity
    // references does a document type declaration go first, holding the internal entities as they were
    // written: without them the file written would no longer read back.
    QByteArray Serialize() const;
    // Serialize(), checked by reading it back: the same palettes (names and colour texts) and, written
    // again, the same bytes. Throws EPaletteError when that does not hold.
    QByteArray SerializeChecked() const;

    // False when the file as read holds something this writer cannot reproduce (an entity it does not
    // define, parameter entities, or anything that does not survive a write and a read): its palettes
    // can be shown, but writing it would change or lose what the user has.
    bool CanRewrite() const { return FKeptReason.isEmpty(); }
    // Why the file is kept as it is; empty when it can be rewritten.
    QString KeptReason() const { return FKeptReason; }
    // Whether a palette's name or colours differ from the file as read.
    bool ChangedSinceLoad() const;

    // Writes SerializeChecked() to `fileName` in one step and returns what it wrote. Throws EPaletteKept
    // for a document that must not be rewritten, EPaletteError when the check fails, EFileError when the
    // file cannot be written; in every case the file is left as it was.
    QByteArray Save(const QString& fileName, const TFileSystem& fs = TFileSystem()) const;

private:
    friend class TPalette;
    struct TDocFree {
        void operator()(_xmlDoc* doc) const;
    };
    struct TNodeFree {
        void operator()(_xmlNode* node) const;
    };

    explicit TPaletteDocument(_xmlDoc* doc);
    // Parses without judging whether the result can be rewritten; `keptReason` gets what the parser
    // found that rules a rewrite out.
    static std::unique_ptr<TPaletteDocument> Parse(const QByteArray& bytes, QString& keptReason);
    // Null when the document survives a write and a read unchanged; otherwise what went wrong.
    QString RoundTripProblem(const QByteArray& written) const;
    QString FindKeptReason(const QString& parserReason, bool hasParameterEntities) const;
    _xmlNode* Root() const;
    // The palettes named `name`, in document order (those without a name count as named "").
    std::vector<_xmlNode*> NamedPalettes(const QString& name) const;
    // Copies of `source`'s palettes named `name`, put before `before` or, when it is null, at the root's end.
    void InsertCopies(const TPaletteDocument& source, const QString& name, _xmlNode* before);
    // Takes `node` out of the tree but keeps it until the document goes, so no handle ever dangles.
    void Discard(_xmlNode* node);
    void Touch();

    std::unique_ptr<_xmlDoc, TDocFree> FDoc;
    QString FKeptReason;
    QByteArrayList FLoadedPalettes;
    std::uint64_t FRevision = 0;
    // Declared after FDoc so that it is freed first: a node needs its document's dictionary to be freed.
    std::vector<std::unique_ptr<_xmlNode, TNodeFree>> FDiscarded;
};

} // namespace tw
