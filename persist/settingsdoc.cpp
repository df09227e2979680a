// persist/settingsdoc.cpp — Kolvane.xml built with libxml2's tree API and read back with a parser
// that stops at the first sign of a DTD, so no entity is ever declared, expanded or fetched.
#include "persist/settingsdoc.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace
{

void initLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

const xmlChar *xml(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

// XML 1.0 has no way to write most C0 controls, U+FFFE, U+FFFF or an unpaired surrogate, not even
// as a character reference; a file holding one would not load again, so they are left out.
QString xmlCharactersOnly(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        const ushort u = c.unicode();
        const bool allowed =
            u == 0x09 || u == 0x0A || u == 0x0D || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed)
            out += c;
    }
    return out;
}

xmlNodePtr addText(xmlNodePtr parent, const QByteArray &name, const QString &text)
{
    // Always a text child, even an empty one: the element then has content and is written as
    // <name></name>; XML_SAVE_NO_EMPTY below makes sure of it as well.
    const QByteArray utf8 = xmlCharactersOnly(text).toUtf8();
    return xmlNewTextChild(parent, nullptr, xml(name.constData()), xml(utf8.constData()));
}

// The child element of that name, made at the end of the parent's children the first time it is asked for.
xmlNodePtr container(xmlNodePtr parent, const QByteArray &name)
{
    for (xmlNodePtr child = parent->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char *>(child->name))
            return child;
    return xmlNewChild(parent, nullptr, xml(name.constData()), nullptr);
}

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
struct BufferFree {
    void operator()(xmlBufferPtr buffer) const { xmlBufferFree(buffer); }
};
struct ParserFree {
    void operator()(xmlParserCtxtPtr ctxt) const { xmlFreeParserCtxt(ctxt); }
};

} // namespace

QByteArray buildSettingsDocument(const SettingsValues &values)
{
    initLibxml();
    std::unique_ptr<xmlDoc, DocFree> doc(xmlNewDoc(xml("1.0")));
    xmlNodePtr root = xmlNewDocNode(doc.get(), nullptr, xml("Kolvane"), nullptr);
    xmlDocSetRootElement(doc.get(), root);

    for (const SettingRow &row : settingRows()) {
        const QString text = row.print(values);
        if (row.onlyWhenSet && text == row.missing)
            continue;
        const QList<QByteArray> steps = QByteArray(row.path).split('/');
        xmlNodePtr parent = root;
        for (int i = 0; i + 1 < steps.size(); ++i)
            parent = container(parent, steps.at(i));
        addText(parent, steps.last(), text);
    }

    // With the output encoding named, libxml2 escapes only & < > and CR and writes everything else
    // as UTF-8 bytes; an element holding text is not indented inside, so line breaks stay as typed.
    std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
    // The default scheme grows the buffer by each chunk written, which copies a long text over and over.
    xmlBufferSetAllocationScheme(buffer.get(), XML_BUFFER_ALLOC_DOUBLEIT);
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_EMPTY);
    if (!save)
        throw Failure(QStringLiteral("cannot write the settings document"));
    const long written = xmlSaveDoc(save, doc.get());
    xmlSaveClose(save);
    if (written < 0)
        throw Failure(QStringLiteral("cannot write the settings document"));
    return QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buffer.get())),
                      xmlBufferLength(buffer.get()));
}

namespace
{

// What the parser reported, kept per parse so nothing goes to stderr and nothing is shared.
struct ParseReport {
    bool doctype = false;
    QString firstError;
};

ParseReport *reportOf(void *ctx)
{
    return static_cast<ParseReport *>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

// Called as soon as "<!DOCTYPE name ..." has been read, before any declaration inside it.
void refuseDoctype(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *)
{
    reportOf(ctx)->doctype = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void refuseEntityDecl(void *ctx, const xmlChar *, int, const xmlChar *, const xmlChar *, xmlChar *)
{
    reportOf(ctx)->doctype = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

xmlParserInputPtr refuseResolve(void *ctx, const xmlChar *, const xmlChar *)
{
    reportOf(ctx)->doctype = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
    return nullptr;
}

void keepFirstError(void *ctx, xmlErrorPtr error)
{
    ParseReport *report = reportOf(ctx);
    if (!report->firstError.isEmpty() || !error || error->level < XML_ERR_ERROR)
        return;
    const QString text = QString::fromUtf8(error->message ? error->message : "unknown error").simplified();
    report->firstError = QStringLiteral("line %1: %2").arg(error->line).arg(text);
}

bool isWanted(const QString &path)
{
    for (const SettingRow &row : settingRows())
        if (path == QLatin1String(row.path))
            return true;
    return false;
}

// Elements below this depth hold no setting and are not walked.
int deepestPath()
{
    static const int deepest = [] {
        int most = 0;
        for (const SettingRow &row : settingRows())
            most = qMax(most, QByteArray(row.path).count('/') + 1);
        return most;
    }();
    return deepest;
}

// QString::fromUtf8 may drop a U+FEFF at the start as if it were a byte-order mark (Qt 5 does); text
// that starts with one (a send text, say) must keep it, so those are decoded here.
QString fromUtf8Exact(const char *utf8, int size)
{
    static const char BOM[] = "\xEF\xBB\xBF";
    QString text;
    while (size >= 3 && std::memcmp(utf8, BOM, 3) == 0) {
        text += QChar(0xFEFF);
        utf8 += 3;
        size -= 3;
    }
    return text + QString::fromUtf8(utf8, size);
}

QString fromUtf8Exact(const xmlChar *utf8)
{
    const char *text = reinterpret_cast<const char *>(utf8);
    return fromUtf8Exact(text, int(qstrlen(text)));
}

QString qualifiedName(xmlNodePtr node)
{
    const QString local = fromUtf8Exact(node->name);
    if (node->ns && node->ns->prefix)
        return fromUtf8Exact(node->ns->prefix) + QLatin1Char(':') + local;
    return local;
}

// Text and CDATA up to the first child element; comments and processing instructions are skipped.
QString ownText(xmlNodePtr element)
{
    QByteArray text;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            break;
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content)
            text += reinterpret_cast<const char *>(child->content);
    }
    return fromUtf8Exact(text.constData(), text.size());
}

// Depth first in document order, so the first element on a path is the one recorded.
void collect(xmlNodePtr parent, const QString &parentPath, int depth, SettingsRead &read)
{
    if (depth > deepestPath())
        return;
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        const QString path = parentPath.isEmpty() ? qualifiedName(child)
                                                  : parentPath + QLatin1Char('/') + qualifiedName(child);
        if (isWanted(path) && !read.contains(path))
            read.insert(path, ownText(child));
        collect(child, path, depth + 1, read);
    }
}

} // namespace

SettingsRead readSettingsElements(const QByteArray &bytes)
{
    if (bytes.size() > SETTINGS_DOCUMENT_LIMIT)
        throw Failure(QStringLiteral("settings document too large (%1 bytes, at most %2)")
                          .arg(bytes.size())
                          .arg(SETTINGS_DOCUMENT_LIMIT));
    if (bytes.isEmpty())
        throw Failure(QStringLiteral("settings document is empty"));
    initLibxml();

    std::unique_ptr<xmlParserCtxt, ParserFree> ctxt(
        xmlCreateMemoryParserCtxt(bytes.constData(), bytes.size()));
    if (!ctxt || !ctxt->sax)
        throw Failure(QStringLiteral("cannot create an XML parser"));
    // No NOENT and no DTDLOAD: entities are never substituted and no external subset is read. HUGE
    // lifts the 10 MB cap on one text node, so any send text we saved loads again; the size check
    // above is the bound instead, and with no DTD there is nothing to amplify.
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    ParseReport report;
    ctxt->_private = &report;
    // This context's own handler table: no global state is touched, so parses may run side by side.
    ctxt->sax->internalSubset = refuseDoctype;
    ctxt->sax->externalSubset = refuseDoctype;
    ctxt->sax->entityDecl = refuseEntityDecl;
    ctxt->sax->resolveEntity = refuseResolve;
    ctxt->sax->serror = keepFirstError;

    xmlParseDocument(ctxt.get());
    std::unique_ptr<xmlDoc, DocFree> doc(ctxt->myDoc);
    ctxt->myDoc = nullptr;

    if (report.doctype)
        throw Failure(QStringLiteral("settings document holds a document type declaration"));
    if (!doc || !ctxt->wellFormed)
        throw Failure(
            QStringLiteral("settings document is not well-formed XML: %1")
                .arg(report.firstError.isEmpty() ? QStringLiteral("unreadable") : report.firstError));
    if (doc->intSubset || doc->extSubset)
        throw Failure(QStringLiteral("settings document holds a document type declaration"));
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (!root)
        throw Failure(QStringLiteral("settings document has no root element"));

    SettingsRead read;
    collect(root, QString(), 1, read);
    return read;
}

SettingsValues parseSettingsDocument(const QByteArray &bytes)
{
    const SettingsRead read = readSettingsElements(bytes);
    SettingsValues values;
    for (const SettingRow &row : settingRows()) {
        const auto it = read.constFind(QLatin1String(row.path));
        row.parse(values, it == read.constEnd() ? row.missing : it.value());
    }
    return values;
}
