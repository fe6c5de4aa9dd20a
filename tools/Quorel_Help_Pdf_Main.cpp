// QuorelHelpPdf: one help document from its Markdown source, at build time.
//
//   QuorelHelpPdf --picture F1_Eng.png docs/help/F1_Eng.md Help/F1_Eng.pdf
//
// Qt's own Markdown reader lays the text out; the PDF is A4 with a footer
// (document title, page n / pages). The source's image "tab.png" is the
// picture of the tab, given by --picture, and fills the text width.

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>
#include <cstdio>

namespace {

// The picture's name in the Markdown sources.
const QString Picture_Placeholder = QStringLiteral("tab.png");

constexpr int Resolution_Dpi = 300;
// Page margins in millimetres; the footer sits in the bottom margin.
constexpr qreal Margin_Side_Mm = 20, Margin_Top_Mm = 18, Margin_Bottom_Mm = 22;
constexpr qreal Footer_Gap_Mm = 6;
constexpr qreal Body_Point_Size = 10, Footer_Point_Size = 8;

int Fail(const QString& text, int rc = 1)
{
    std::fprintf(stderr, "QuorelHelpPdf: %s\n", qPrintable(text));
    return rc;
}

qreal Mm_To_Device(qreal mm) { return mm / 25.4 * Resolution_Dpi; }

// The first heading's text: the tab's caption.
QString Document_Title(const QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() > 0)
            return block.text().trimmed();
    return QString();
}

// Every use of the placeholder image gets the picture's name and the width
// given, keeping its proportions. Returns how many were found.
int Place_Picture(QTextDocument& doc, const QString& name, const QSizeF& picture, qreal width)
{
    int found = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            if (image.name() != Picture_Placeholder)
                continue;
            image.setName(name);
            image.setWidth(width);
            image.setHeight(width * picture.height() / picture.width());
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
            QTextBlockFormat paragraph;
            paragraph.setTopMargin(4);
            paragraph.setBottomMargin(12);
            cursor.mergeBlockFormat(paragraph);
            ++found;
        }
    }
    return found;
}

// Column widths of a table in percent of the text width. Each column is at
// least as wide as its longest word (set in bold, as headers and names
// are); of the rest, a column of long texts gets more than one of names or
// keys, though not in proportion to the length (the square root of its
// cells' mean length).
QList<QTextLength> Column_Widths(QTextTable* table, const QFontMetricsF& bold, qreal cell_extra, qreal text_width)
{
    const int columns = table->columns();
    QList<qreal> minimum(columns, 0), weight(columns, 0);
    for (int column = 0; column < columns; ++column) {
        qreal characters = 0;
        for (int row = 0; row < table->rows(); ++row) {
            const QTextTableCell cell = table->cellAt(row, column);
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            const QString text = cursor.selectedText();
            characters += text.size();
            for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                minimum[column] = qMax(minimum[column], 1.03 * bold.horizontalAdvance(word) + cell_extra);
        }
        weight[column] = std::sqrt(qMax<qreal>(4, characters / qMax(1, table->rows())));
    }
    // Shares by weight; a column below its minimum is held there and the
    // others share what is left, until every column fits.
    QList<qreal> width(columns, 0);
    QList<bool> held(columns, false);
    for (bool changed = true; changed;) {
        changed = false;
        qreal free_width = text_width, free_weight = 0;
        for (int column = 0; column < columns; ++column) {
            if (held[column])
                free_width -= minimum[column];
            else
                free_weight += weight[column];
        }
        for (int column = 0; column < columns; ++column) {
            if (held[column]) {
                width[column] = minimum[column];
                continue;
            }
            width[column] = free_weight > 0 ? qMax<qreal>(0, free_width) * weight[column] / free_weight : 0;
            if (width[column] < minimum[column]) {
                held[column] = true;
                changed = true;
            }
        }
    }
    qreal total = 0;
    for (const qreal w : width)
        total += w;
    QList<QTextLength> lengths;
    for (const qreal w : width)
        lengths.append(QTextLength(QTextLength::PercentageLength, 100 * w / total));
    return lengths;
}

// Tables: thin grey rules between the cells, some air inside them, the
// header row on grey and repeated on every page, across the text width.
// Lengths count in pixels of 1/96 inch.
void Style_Tables(QTextFrame* frame, const QFontMetricsF& bold, qreal text_width)
{
    constexpr qreal Padding = 3;
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            format.setBorder(1);
            format.setBorderBrush(QColor(0x9A, 0x9A, 0x9A));
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderCollapse(true);
            format.setCellPadding(Padding);
            format.setCellSpacing(0);
            format.setTopMargin(4);
            format.setBottomMargin(10);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            // Padding and rule on both sides, in device units.
            const qreal cell_extra = (2 * Padding + 4) * Resolution_Dpi / 96.0;
            format.setColumnWidthConstraints(Column_Widths(table, bold, cell_extra, text_width));
            format.setHeaderRowCount(1);
            table->setFormat(format);
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(0, column);
                QTextCharFormat cell_format = cell.format();
                cell_format.setBackground(QColor(0xE8, 0xEC, 0xF0));
                cell.setFormat(cell_format);
            }
        }
        Style_Tables(child, bold, text_width);
    }
}

// What the command line names.
struct Arguments
{
    QString source_path, pdf_path, picture_path;
    bool has_picture = false;
};

// Returns -1 to go on, otherwise the exit code.
int Parse_Arguments(Arguments& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes a help document (PDF, A4) from its Markdown source."));
    parser.addHelpOption();
    const QCommandLineOption picture_option(QStringLiteral("picture"),
                                            QStringLiteral("The tab's picture, shown where the source names \"%1\".")
                                                .arg(Picture_Placeholder),
                                            QStringLiteral("png"));
    parser.addOption(picture_option);
    parser.addPositionalArgument(QStringLiteral("source"), QStringLiteral("The Markdown source."));
    parser.addPositionalArgument(QStringLiteral("pdf"), QStringLiteral("The document to write."));
    if (!parser.parse(QCoreApplication::arguments()))
        return Fail(parser.errorText(), 2);
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2)
        return Fail(QStringLiteral("give the Markdown source and the PDF to write (see --help)"), 2);
    arguments.source_path = positional[0];
    arguments.pdf_path = positional[1];
    arguments.has_picture = parser.isSet(picture_option);
    if (arguments.has_picture)
        arguments.picture_path = parser.value(picture_option);
    return -1;
}

void Set_Up_Writer(QPdfWriter& writer)
{
    writer.setResolution(Resolution_Dpi);
    writer.setCreator(QStringLiteral("QuorelGAS"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(Margin_Side_Mm, Margin_Top_Mm, Margin_Side_Mm, Margin_Bottom_Mm),
                                     QPageLayout::Millimeter));
}

QFont Body_Font()
{
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setStyleHint(QFont::SansSerif);
    body.setPointSizeF(Body_Point_Size);
    return body;
}

// The picture as a resource of the document, in place of the placeholder.
// Returns false when the source names no placeholder.
bool Add_Picture(QTextDocument& doc, const QImage& picture, const QString& pdf_path, qreal text_width)
{
    doc.addResource(QTextDocument::ImageResource, QUrl(QFileInfo(pdf_path).completeBaseName() + ".png"),
                    QVariant(picture));
    // Image sizes count in pixels of 1/96 inch, whatever the device.
    // The whole width of the text at most, and never above the
    // picture's own size at 110 dpi.
    const qreal width = qMin(text_width * 96.0 / Resolution_Dpi, picture.width() * 96.0 / 110.0);
    return Place_Picture(doc, QFileInfo(pdf_path).completeBaseName() + ".png", picture.size(), width) != 0;
}

// One page's share of the laid-out text.
void Draw_Body(QPainter& painter, QTextDocument& doc, const QRect& page, qreal text_width, int index)
{
    painter.save();
    const QRectF view(0, index * page.height(), text_width, page.height());
    painter.setClipRect(QRectF(0, 0, text_width, page.height()));
    painter.translate(0, -view.top());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
}

// The footer in the bottom margin: a rule, the title, page n / pages.
void Draw_Footer(QPainter& painter, const QRect& page, qreal text_width, const QFont& font, const QString& title,
                 int index, int pages)
{
    const qreal footer_top = page.height() + Mm_To_Device(Footer_Gap_Mm);
    const QRectF footer(0, footer_top, text_width, Mm_To_Device(Margin_Bottom_Mm - Footer_Gap_Mm - 4));
    painter.setFont(font);
    painter.setPen(QColor(0x50, 0x50, 0x50));
    painter.drawLine(QPointF(0, footer_top - Mm_To_Device(2)), QPointF(text_width, footer_top - Mm_To_Device(2)));
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("QuorelGAS – ") + title);
    painter.drawText(footer, Qt::AlignRight | Qt::AlignTop, QStringLiteral("%1 / %2").arg(index + 1).arg(pages));
}

// Every page with its footer; the exit code.
int Print_Pages(QPdfWriter& writer, QTextDocument& doc, const QRect& page, const QFont& body, const QString& title,
                const QString& pdf_path)
{
    const qreal text_width = page.width();
    const int pages = doc.pageCount();
    QFont footer_font = body;
    footer_font.setPointSizeF(Footer_Point_Size);
    QPainter painter(&writer);
    if (!painter.isActive())
        return Fail(QStringLiteral("cannot draw into %1").arg(pdf_path));
    for (int index = 0; index < pages; ++index) {
        if (index > 0)
            writer.newPage();
        Draw_Body(painter, doc, page, text_width, index);
        Draw_Footer(painter, page, text_width, footer_font, title, index, pages);
    }
    if (!painter.end())
        return Fail(QStringLiteral("cannot finish %1").arg(pdf_path));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Made during the build: no display needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("QuorelHelpPdf"));

    Arguments arguments;
    if (const int rc = Parse_Arguments(arguments); rc >= 0)
        return rc;
    const QString& source_path = arguments.source_path;
    const QString& pdf_path = arguments.pdf_path;

    QFile source(source_path);
    if (!source.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1: %2").arg(source_path, source.errorString()));
    const QString markdown = QString::fromUtf8(source.readAll());

    QImage picture;
    if (arguments.has_picture && !picture.load(arguments.picture_path))
        return Fail(QStringLiteral("cannot read the picture %1").arg(arguments.picture_path));

    QSaveFile out(pdf_path);
    if (!out.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("cannot write %1: %2").arg(pdf_path, out.errorString()));
    QPdfWriter writer(&out);
    Set_Up_Writer(writer);

    QTextDocument doc;
    const QFont body = Body_Font();
    doc.setDefaultFont(body);
    // Laid out in the writer's own units, so text measures as it prints.
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setMarkdown(markdown);
    doc.setDocumentMargin(0);
    const QString title = Document_Title(doc);
    writer.setTitle(title);

    const QRect page = writer.pageLayout().paintRectPixels(Resolution_Dpi);
    const qreal text_width = page.width();
    if (!picture.isNull() && !Add_Picture(doc, picture, pdf_path, text_width))
        return Fail(QStringLiteral("%1 names no \"%2\" picture").arg(source_path, Picture_Placeholder));
    QFont bold_font = body;
    bold_font.setBold(true);
    Style_Tables(doc.rootFrame(), QFontMetricsF(bold_font, &writer), text_width);
    doc.setPageSize(QSizeF(text_width, page.height()));

    if (const int rc = Print_Pages(writer, doc, page, body, title, pdf_path); rc != 0)
        return rc;
    if (!out.commit())
        return Fail(QStringLiteral("cannot write %1: %2").arg(pdf_path, out.errorString()));
    return 0;
}
