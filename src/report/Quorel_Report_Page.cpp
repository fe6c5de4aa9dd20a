// The report's page furniture: the first page's header with the workshop, the footer, comments and signatures.

#include "report/Quorel_Report_Parts.h"

#include "config/Quorel_Config_Texts.h"

#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>

namespace Report_Parts {

namespace {

// Page units, tenths of a millimetre: the workshop box's width at the header's right.
constexpr double Workshop_W = 620;

// The name comes first when it is set, then each address line trimmed; blank lines are dropped,
// and the list may be empty.
QStringList Workshop_Texts(const Report_Facts& facts)
{
    QStringList lines;
    if (!facts.Workshop_Name.isEmpty())
        lines << facts.Workshop_Name;
    for (const QString& line : facts.Workshop_Lines)
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

} // namespace

double Header_Height(const Report_Facts& facts)
{
    // At least four lines are reserved, so an unnamed workshop still leaves room for a stamp: two
    // lines of text get a four-line box, six lines get six.
    const double lines = std::max<qsizetype>(4, Workshop_Texts(facts).size());
    return Box_Title_H + lines * Line_Height(Body_Font()) + 30;
}

void Paint_First_Header(QPainter& p, const Report_Facts& facts)
{
    // The box uses the same height as Header_Height, so it matches the space the caller lays out
    // for the header.
    const double h = Header_Height(facts);
    // The title and the car on the left.
    p.setPen(Ink);
    p.setFont(Title_Font());
    // The title column is what remains to the left of the workshop box and the column gap.
    const double title_w = Body_W - Workshop_W - Column_Gap;
    p.drawText(QRectF(Margin_X, Body_Top, title_w, Line_Height(Title_Font())), Qt::AlignLeft | Qt::AlignTop,
               Elided(Title_Font(), T("Report_Title", "Installation report"), title_w));
    p.setFont(Heading_Font());
    const double car_y = Body_Top + Line_Height(Title_Font()) + 20;
    p.drawText(QRectF(Margin_X, car_y, title_w, Line_Height(Heading_Font())), Qt::AlignLeft | Qt::AlignTop,
               Elided(Heading_Font(), T("GroupBox_CFG_Car", "Car") + QStringLiteral(": ") + facts.Car_Num, title_w));
    // The workshop's box, room for a stamp when nothing names it.
    const QRectF box(Margin_X + Body_W - Workshop_W, Body_Top, Workshop_W, h);
    Paint_Box_Title(p, box, T("Report_Workshop", "Workshop"));
    double y = box.top() + Box_Title_H + 10;
    const QStringList lines = Workshop_Texts(facts);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Only the first line is bold, and only when it is the name; with no name, the first
        // address line stays in body font.
        const QFont& font = i == 0 && !facts.Workshop_Name.isEmpty() ? Bold_Font() : Body_Font();
        p.setFont(font);
        p.setPen(Ink);
        p.drawText(QRectF(box.left() + Cell_Pad, y, box.width() - 2 * Cell_Pad, Line_Height(font)),
                   Qt::AlignLeft | Qt::AlignTop, Elided(font, lines[i], box.width() - 2 * Cell_Pad));
        y += Line_Height(font);
    }
    p.setPen(QPen(Rule, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
}

void Paint_Page_Frame(QPainter& p, const Report_Facts& facts, int page, int pages)
{
    p.setFont(Small_Font());
    p.setPen(QPen(Rule, 2));
    // The footer: a rule 12 units above Footer_Y, then three equal thirds for the title with the
    // program, the car, and the page count on the right.
    p.drawLine(QPointF(Margin_X, Footer_Y - 12), QPointF(Margin_X + Body_W, Footer_Y - 12));
    p.setPen(Ink);
    const double h = Line_Height(Small_Font());
    const double third = Body_W / 3;
    p.drawText(QRectF(Margin_X, Footer_Y, third, h), Qt::AlignLeft | Qt::AlignTop,
               Elided(Small_Font(), T("Report_Title", "Installation report") + QStringLiteral(" \u00B7 ") + facts.Program,
                      third));
    p.drawText(QRectF(Margin_X + third, Footer_Y, third, h), Qt::AlignHCenter | Qt::AlignTop,
               Elided(Small_Font(), facts.Car_Num, third));
    p.drawText(QRectF(Margin_X + 2 * third, Footer_Y, third, h), Qt::AlignRight | Qt::AlignTop,
               T("Report_Page", "Page") + QStringLiteral(" %1 / %2").arg(page).arg(pages));
}

QStringList Comment_Lines(const QString& comments)
{
    QStringList lines;
    const QString shown = Comments_Shown(comments);
    // CRLF is tried first, so a Windows line end counts as one break, not as an empty paragraph
    // between two.
    for (QString paragraph : shown.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        if (paragraph.trimmed().isEmpty()) {
            // A blank paragraph keeps exactly one empty line, so spacing between paragraphs
            // survives.
            lines << QString();
            continue;
        }
        // QTextLayout breaks each paragraph at the body width less both cell paddings; each line's
        // text range is copied out as one string.
        QTextLayout layout(paragraph, Body_Font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(Body_W - 2 * Cell_Pad);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    // Trailing empty lines are removed, so no blank rows are printed at the end; leading ones are
    // kept.
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

// The signature lines sit 180 units below the heading, with a caption line beneath each within the
// remaining height.
double Signature_Height() { return Heading_Height() + 260; }

void Paint_Signatures(QPainter& p, const QRectF& rect)
{
    Paint_Heading(p, QRectF(rect.left(), rect.top(), rect.width(), Heading_Height()),
                  T("Report_Signatures", "Signatures"));
    const QString captions[3] = {T("Report_Sign_Installer", "Installer"), T("Report_Sign_Customer", "Customer"),
                                 T("Date", "Date")};
    // Three equal columns with two gaps between them fill rect's width.
    const double w = (rect.width() - 2 * Column_Gap) / 3;
    const double line_y = rect.top() + Heading_Height() + 180;
    for (int i = 0; i < 3; ++i) {
        const double x = rect.left() + i * (w + Column_Gap);
        p.setPen(QPen(Ink, 3));
        p.drawLine(QPointF(x, line_y), QPointF(x + w, line_y));
        p.setFont(Body_Font());
        p.drawText(QRectF(x, line_y + 10, w, Line_Height(Body_Font())), Qt::AlignLeft | Qt::AlignTop,
                   Elided(Body_Font(), captions[i], w));
    }
}

} // namespace Report_Parts
