#include "persistence/PaletteDocument.h"

#include "persistence/AtomicSave.h"
#include "persistence/XmlNodes.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <climits>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

namespace tw {

namespace {

const char* Chars(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

struct TParserFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// What the parser reported beyond its verdict. Errors end up in the exception's text, not on the
// terminal.
struct TParseNotes {
    QString UndeclaredEntity;
};

void Note(void* userData, xmlErrorPtr error)
{
    // The SAX handlers' user data is the parser context itself.
    const auto* ctxt = static_cast<const xmlParserCtxt*>(userData);
    auto* notes = ctxt ? static_cast<TParseNotes*>(ctxt->_private) : nullptr;
    if (!notes || !error)
        return;
    // An entity the document does not define is not fatal to the parser, but it leaves the reference
    // (or drops it from an attribute) in a way that no write can put back.
    if ((error->code == XML_ERR_UNDECLARED_ENTITY || error->code == XML_WAR_UNDECLARED_ENTITY) &&
        notes->UndeclaredEntity.isEmpty())
        notes->UndeclaredEntity = QString::fromUtf8(error->message ? error->message : "").trimmed();
}

xmlParserInputPtr RefuseEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }

// Appends `text`, putting the replacement that `escape` gives in place of each character it knows
// (null for the others); plain runs go in whole, which keeps a 10 MB file quick.
template <typename TEscape>
void AppendEscaped(QByteArray& out, const char* text, TEscape escape)
{
    const char* run = text;
    for (; *text; ++text) {
        if (const char* replacement = escape(*text)) {
            out.append(run, text - run);
            out += replacement;
            run = text + 1;
        }
    }
    out.append(run, text - run);
}

// Comments, CDATA and processing instructions: each line feed as CR LF, nothing else changed.
void AppendLines(QByteArray& out, const char* text)
{
    AppendEscaped(out, text, [](char c) { return c == '\n' ? "\r\n" : nullptr; });
}

// Where text is written decides which characters go as references.
enum class TPlace { Text, AttributeValue, NamespaceValue };

// What `c` is written as in `place`; null for a character that goes as it is. Line breaks and tabs in a
// value are references too: written raw, the next read would turn them into blanks. A namespace
// declaration's value is held with every ampersand already in reference form ("&#38;"), so an ampersand
// goes as it stands there: escaping it again would add a level at every save.
template <TPlace place>
const char* Escape(char c)
{
    constexpr bool text = place == TPlace::Text;
    switch (c) {
    case '&': return place == TPlace::NamespaceValue ? nullptr : "&amp;";
    case '<': return "&lt;";
    case '>': return text ? "&gt;" : nullptr;
    case '"': return text ? nullptr : "&quot;";
    case '\r': return "&#13;";
    case '\n': return text ? "\r\n" : "&#10;";
    case '\t': return text ? nullptr : "&#9;";
    default: return nullptr;
    }
}

template <TPlace place>
void Append(QByteArray& out, const char* text)
{
    AppendEscaped(out, text, [](char c) { return Escape<place>(c); });
}

// The internal general entities, with their values exactly as the file wrote them: nothing else of
// the document type declaration matters to a reader that neither validates nor defaults attributes.
void AppendDocumentType(QByteArray& out, const xmlDtd* dtd)
{
    out += "<!DOCTYPE ";
    out += Chars(dtd->name);
    out += " [\r\n";
    for (const xmlNode* node = dtd->children; node; node = node->next) {
        if (node->type != XML_ENTITY_DECL)
            continue;
        const auto* entity = reinterpret_cast<const xmlEntity*>(node);
        if (entity->etype != XML_INTERNAL_GENERAL_ENTITY)
            continue;
        const char* value = Chars(entity->orig);
        const char quote = std::strchr(value, '"') ? '\'' : '"';
        out += "<!ENTITY ";
        out += Chars(entity->name);
        out += ' ';
        out += quote;
        AppendLines(out, value);
        out += quote;
        out += ">\r\n";
    }
    out += "]>\r\n";
}

// prefix:name, or name.
void AppendName(QByteArray& out, const xmlNs* ns, const xmlChar* name)
{
    if (ns && ns->prefix) {
        out += Chars(ns->prefix);
        out += ':';
    }
    out += Chars(name);
}

void AppendEntityReference(QByteArray& out, const xmlNode* node)
{
    out += '&';
    out += Chars(node->name);
    out += ';';
}

void AppendAttribute(QByteArray& out, const xmlAttr* attr)
{
    out += ' ';
    AppendName(out, attr->ns, attr->name);
    out += "=\"";
    for (const xmlNode* part = attr->children; part; part = part->next) {
        if (part->type == XML_ENTITY_REF_NODE)
            AppendEntityReference(out, part);
        else
            Append<TPlace::AttributeValue>(out, Chars(part->content));
    }
    out += '"';
}

// Recursion is bounded: the parser refuses documents nested deeper than 256 elements.
void AppendNode(QByteArray& out, const xmlNode* node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
        out += '<';
        AppendName(out, node->ns, node->name);
        for (const xmlNs* ns = node->nsDef; ns; ns = ns->next) {
            out += " xmlns";
            if (ns->prefix) {
                out += ':';
                out += Chars(ns->prefix);
            }
            out += "=\"";
            Append<TPlace::NamespaceValue>(out, Chars(ns->href));
            out += '"';
        }
        for (const xmlAttr* attr = node->properties; attr; attr = attr->next)
            AppendAttribute(out, attr);
        out += '>';
        for (const xmlNode* child = node->children; child; child = child->next)
            AppendNode(out, child);
        out += "</";
        AppendName(out, node->ns, node->name);
        out += '>';
        break;
    case XML_TEXT_NODE: Append<TPlace::Text>(out, Chars(node->content)); break;
    case XML_CDATA_SECTION_NODE:
        out += "<![CDATA[";
        AppendLines(out, Chars(node->content));
        out += "]]>";
        break;
    case XML_COMMENT_NODE:
        out += "<!--";
        AppendLines(out, Chars(node->content));
        out += "-->";
        break;
    case XML_PI_NODE:
        out += "<?";
        out += Chars(node->name);
        if (node->content && *node->content) {
            out += ' ';
            AppendLines(out, Chars(node->content));
        }
        out += "?>";
        break;
    case XML_ENTITY_REF_NODE:
        // Its children are the entity's declaration, not content: never descend.
        AppendEntityReference(out, node);
        break;
    default: break;
    }
}

// Calls `visit` with each entity reference in `root` (in text and in attribute values) until it
// returns false; returns whether every call returned true.
template <typename TVisit>
bool EveryEntityReference(const xmlNode* root, TVisit visit)
{
    const xmlNode* node = root;
    while (node) {
        if (node->type == XML_ENTITY_REF_NODE && !visit(node))
            return false;
        if (node->type == XML_ELEMENT_NODE) {
            for (const xmlAttr* attr = node->properties; attr; attr = attr->next)
                for (const xmlNode* part = attr->children; part; part = part->next)
                    if (part->type == XML_ENTITY_REF_NODE && !visit(part))
                        return false;
            if (node->children) {
                node = node->children;
                continue;
            }
        }
        while (node != root && !node->next)
            node = node->parent;
        node = node == root ? nullptr : node->next;
    }
    return true;
}

bool HoldsEntityReference(const xmlNode* root)
{
    return !EveryEntityReference(root, [](const xmlNode*) { return false; });
}

// Calls `visit` with every element named "Palette" below `root`, at any depth, in document order.
template <typename TNode, typename TVisit>
void EveryPaletteElement(TNode* root, TVisit visit)
{
    TNode* node = root->children;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            if (xml::HasName(node, "Palette"))
                visit(node);
            if (node->children) {
                node = node->children;
                continue;
            }
        }
        while (node->parent != root && !node->next)
            node = node->parent;
        node = node->next;
    }
}

// What a user sees of the palettes: each one's name (or that it has none) and its colour texts.
QByteArrayList Fingerprint(const xmlNode* root)
{
    QByteArrayList print;
    EveryPaletteElement(root, [&](const xmlNode* palette) {
        const xmlAttr* name = xml::FindAttribute(palette, "name");
        QByteArray entry = name ? "N" + xml::AttributeText(name) : QByteArray("-");
        for (const xmlNode* child = palette->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE)
                if (const xmlAttr* color = xml::FindAttribute(child, "COLOR"))
                    entry += '\0' + xml::AttributeText(color);
        print << entry;
    });
    return print;
}

} // namespace

void TPaletteDocument::TDocFree::operator()(_xmlDoc* doc) const { xmlFreeDoc(doc); }
void TPaletteDocument::TNodeFree::operator()(_xmlNode* node) const { xmlFreeNode(node); }

namespace {
std::atomic<std::uint64_t> gRevisions{0};
} // namespace

TPaletteDocument::TPaletteDocument(_xmlDoc* doc) : FDoc(doc) { Touch(); }
TPaletteDocument::~TPaletteDocument() = default;

void TPaletteDocument::Touch() { FRevision = ++gRevisions; }

std::unique_ptr<TPaletteDocument> TPaletteDocument::Clone() const
{
    // The copy has no dictionary of its own to share: nothing in it points into this document.
    xmlDoc* copy = xmlCopyDoc(FDoc.get(), 1);
    if (!copy)
        throw EPaletteError(QStringLiteral("Cannot copy the palettes"));
    std::unique_ptr<TPaletteDocument> clone(new TPaletteDocument(copy));
    clone->FKeptReason = FKeptReason;
    clone->FLoadedPalettes = FLoadedPalettes;
    return clone;
}

std::unique_ptr<TPaletteDocument> TPaletteDocument::LoadFromFile(const QString& fileName)
{
    // Only a plain file: a device or a pipe by that name could be endless.
    if (!QFileInfo(fileName).isFile())
        throw EFileError(QStringLiteral("Cannot open file \"%1\". No such file").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    return LoadFromBytes(bytes);
}

std::unique_ptr<TPaletteDocument> TPaletteDocument::Parse(const QByteArray& bytes, QString& keptReason)
{
    if (bytes.size() > INT_MAX)
        throw EPaletteError(QStringLiteral("The palette file is too large"));
    xmlInitParser();
    const std::unique_ptr<xmlParserCtxt, TParserFree> ctxt(
        xmlCreateMemoryParserCtxt(bytes.constData(), static_cast<int>(bytes.size())));
    if (!ctxt)
        throw EPaletteError(QStringLiteral("Cannot parse the palette file"));
    // No XML_PARSE_NOENT (entities stay references), no DTDLOAD/DTDATTR/DTDVALID (no external DTD, no
    // defaulted attributes), no HUGE (the parser's limits on entity amplification and depth stay on),
    // NONET in case anything still asked for a URL.
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET);
    ctxt->replaceEntities = 0;
    ctxt->loadsubset = 0;
    ctxt->validate = 0;
    ctxt->sax->initialized = XML_SAX2_MAGIC;
    TParseNotes notes;
    ctxt->_private = &notes;
    ctxt->sax->serror = &Note;
    // And should an option slip, the hooks that would fetch an external entity or subset refuse.
    ctxt->sax->resolveEntity = &RefuseEntity;
    ctxt->sax->externalSubset = nullptr;

    xmlParseDocument(ctxt.get());
    std::unique_ptr<xmlDoc, TDocFree> doc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    if (!doc || !ctxt->wellFormed) {
        const xmlError& error = ctxt->lastError;
        const QString message = QString::fromUtf8(error.message ? error.message : "").trimmed();
        throw EPaletteError(QStringLiteral("The palette file is not well-formed XML (line %1): %2")
                                .arg(error.line)
                                .arg(message));
    }
    if (std::strcmp(Chars(doc->version), "1.0") != 0)
        throw EPaletteError(
            QStringLiteral("XML version %1 is not supported").arg(QString::fromUtf8(Chars(doc->version))));
    if (!xmlDocGetRootElement(doc.get()))
        throw EPaletteError(QStringLiteral("The palette file has no root element"));
    std::unique_ptr<TPaletteDocument> result(new TPaletteDocument(doc.release()));
    keptReason = result->FindKeptReason(notes.UndeclaredEntity, ctxt->hasPErefs != 0);
    return result;
}

std::unique_ptr<TPaletteDocument> TPaletteDocument::LoadFromBytes(const QByteArray& bytes)
{
    QString keptReason;
    std::unique_ptr<TPaletteDocument> doc = Parse(bytes, keptReason);
    if (keptReason.isEmpty())
        keptReason = doc->RoundTripProblem(doc->Serialize());
    doc->FKeptReason = keptReason;
    doc->FLoadedPalettes = Fingerprint(doc->Root());
    return doc;
}

bool TPaletteDocument::ChangedSinceLoad() const { return Fingerprint(Root()) != FLoadedPalettes; }

QString TPaletteDocument::FindKeptReason(const QString& parserReason, bool hasParameterEntities) const
{
    if (!parserReason.isEmpty())
        return QStringLiteral("it refers to an entity it does not define (%1)").arg(parserReason);
    const xmlDtd* dtd = FDoc->intSubset;
    QString reason;
    EveryEntityReference(Root(), [&](const xmlNode* ref) {
        if (hasParameterEntities) {
            reason = QStringLiteral("its document type declaration uses parameter entities");
            return false;
        }
        const xmlEntity* entity = dtd ? xmlGetDocEntity(FDoc.get(), ref->name) : nullptr;
        if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY || entity->parent != dtd) {
            reason = QStringLiteral("it refers to the entity \"%1\", whose text is not in the file")
                         .arg(QString::fromUtf8(Chars(ref->name)));
            return false;
        }
        return true;
    });
    return reason;
}

QString TPaletteDocument::RoundTripProblem(const QByteArray& written) const
{
    const QString problem = QStringLiteral("it would not be written back as it is");
    QString keptReason;
    std::unique_ptr<TPaletteDocument> again;
    try {
        again = Parse(written, keptReason);
    } catch (const EPaletteError&) {
        return problem;
    }
    if (!keptReason.isEmpty() || Fingerprint(again->Root()) != Fingerprint(Root()) ||
        again->Serialize() != written)
        return problem;
    return QString();
}

_xmlNode* TPaletteDocument::Root() const { return xmlDocGetRootElement(FDoc.get()); }

std::vector<TPalette> TPaletteDocument::Palettes() const
{
    std::vector<TPalette> palettes;
    EveryPaletteElement(Root(), [&](xmlNode* node) {
        palettes.push_back(TPalette(const_cast<TPaletteDocument&>(*this), node));
    });
    return palettes;
}

TPalette TPaletteDocument::AppendPalette(const QString& name)
{
    std::unique_ptr<xmlNode, TNodeFree> element(
        xmlNewDocNode(FDoc.get(), nullptr, BAD_CAST "Palette", nullptr));
    if (!element)
        throw EPaletteError(QStringLiteral("Cannot add a palette"));
    TPalette palette(*this, element.get());
    palette.SetName(name);
    if (!xmlAddChild(Root(), element.get()))
        throw EPaletteError(QStringLiteral("Cannot add a palette"));
    element.release();
    Touch();
    return palette;
}

void TPaletteDocument::RemovePalettes(const QString& name)
{
    const std::vector<TPalette> palettes = Palettes();
    xmlNode* const root = Root();
    for (auto it = palettes.rbegin(); it != palettes.rend(); ++it) {
        if (it->Name() != name)
            continue;
        if (it->FNode->parent != root)
            throw EPaletteError(
                QStringLiteral("The palette \"%1\" is not a direct child of the root").arg(name));
        Discard(it->FNode);
    }
}

std::vector<_xmlNode*> TPaletteDocument::NamedPalettes(const QString& name) const
{
    std::vector<_xmlNode*> nodes;
    const QByteArray wanted = name.toUtf8();
    for (const TPalette& palette : Palettes()) {
        const xmlAttr* attr = xml::FindAttribute(palette.FNode, "name");
        if ((attr ? xml::AttributeText(attr) : QByteArray()) == wanted)
            nodes.push_back(palette.FNode);
    }
    return nodes;
}

void TPaletteDocument::RenamePalettes(const QString& from, const QString& to)
{
    for (_xmlNode* node : NamedPalettes(from))
        TPalette(*this, node).SetName(to);
}

void TPaletteDocument::InsertCopies(const TPaletteDocument& source, const QString& name, _xmlNode* before)
{
    for (_xmlNode* node : source.NamedPalettes(name)) {
        std::unique_ptr<xmlNode, TNodeFree> copy(xmlDocCopyNode(node, FDoc.get(), 1));
        if (!copy)
            throw EPaletteError(QStringLiteral("Cannot copy the palette \"%1\"").arg(name));
        if (!(before ? xmlAddPrevSibling(before, copy.get()) : xmlAddChild(Root(), copy.get())))
            throw EPaletteError(QStringLiteral("Cannot copy the palette \"%1\"").arg(name));
        copy.release();
        Touch();
    }
}

void TPaletteDocument::ReplacePalettes(const TPaletteDocument& source, const QString& name)
{
    const std::vector<_xmlNode*> own = NamedPalettes(name);
    InsertCopies(source, name, own.empty() ? nullptr : own.front());
    for (_xmlNode* node : own)
        Discard(node);
}

void TPaletteDocument::InsertPalettesBefore(const TPaletteDocument& source, const QString& name,
                                            const QString& before)
{
    const std::vector<_xmlNode*> own = NamedPalettes(before);
    InsertCopies(source, name, own.empty() ? nullptr : own.front());
}

void TPaletteDocument::DiscardPalettes(const QString& name)
{
    for (_xmlNode* node : NamedPalettes(name))
        Discard(node);
}

void TPaletteDocument::Discard(_xmlNode* node)
{
    xmlUnlinkNode(node);
    FDiscarded.push_back(std::unique_ptr<xmlNode, TNodeFree>(node));
    Touch();
}

QByteArray TPaletteDocument::Serialize() const
{
    QByteArray out;
    const xmlNode* root = Root();
    // Entity references need their declarations: without them the file written would not read back.
    if (FDoc->intSubset && HoldsEntityReference(root))
        AppendDocumentType(out, FDoc->intSubset);
    AppendNode(out, root);
    out += "\r\n";
    return out;
}

QByteArray TPaletteDocument::SerializeChecked() const
{
    QByteArray bytes = Serialize();
    const QString problem = RoundTripProblem(bytes);
    if (!problem.isEmpty())
        throw EPaletteError(QStringLiteral("The palettes were not saved because %1.").arg(problem));
    return bytes;
}

QByteArray TPaletteDocument::Save(const QString& fileName, const TFileSystem& fs) const
{
    if (!CanRewrite())
        throw EPaletteKept(QStringLiteral("palettes.xml is kept as it is because %1.").arg(FKeptReason));
    QByteArray bytes = SerializeChecked();
    SaveFileAtomically(fileName, bytes, fs);
    return bytes;
}

} // namespace tw
