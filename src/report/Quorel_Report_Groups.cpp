// The report's group boxes of captions and values, and its headings.

#include "report/Quorel_Report_Parts.h"

#include <QFontMetricsF>

#include <algorithm>

namespace Report_Parts {

namespace {

// The caption column is as wide as the widest caption in the body font (plus its indent), with
// padding and slack, capped at 60% of the width: width 1000 and widest 700 give 600. It is 0 when
// no row has caption text, and then the values take the whole width.
double Caption_Width(const Report_Group& group, double width)
{
    const QFontMetricsF metrics(Body_Font());
    double widest = 0;
    for (const Report_Row& row : group.Rows)
        widest = std::max(widest, metrics.horizontalAdvance(row.Caption) + (row.Indented ? Indent : 0));
    if (widest <= 0)
        return 0;
    return std::min(widest + 2 * Cell_Pad + 2 * Measure_Slack, width * 0.6);
}

// The parts are joined with three spaces and the unit follows after one space; this flat form is
// used for wrapped rows.
QString Row_Value(const Report_Row& row)
{
    QStringList parts;
    for (const Report_Part& part : row.Parts)
        parts << part.Text;
    QString text = parts.join(QStringLiteral("   "));
    if (!row.Unit.isEmpty())
        text += QLatin1Char(' ') + row.Unit;
    return text;
}

// Where the parts of a row go: each part's text with its unit, its line and
// its offset; a part that does not fit behind the one before starts a line.
struct Placed_Part
{
    QString Text;
    bool Enabled = true;
    int Line = 0;
    double X = 0;
};
std::vector<Placed_Part> Place_Parts(const Report_Row& row, double width)
{
    const QFontMetricsF metrics(Body_Font());
    const double space = metrics.horizontalAdvance(QStringLiteral("   "));
    std::vector<Placed_Part> placed;
    double x = 0;
    int line = 0;
    for (size_t k = 0; k < row.Parts.size(); ++k) {
        Placed_Part part{row.Parts[k].Text, row.Parts[k].Enabled, line, x};
        if (k + 1 == row.Parts.size() && !row.Unit.isEmpty())
            part.Text += QLatin1Char(' ') + row.Unit;
        const double w = metrics.horizontalAdvance(part.Text);
        if (k > 0 && x + space + w > width) {
            ++line;
            x = 0;
        } else if (k > 0) {
            x += space;
        }
        part.Line = line;
        part.X = x;
        x += w;
        placed.push_back(part);
    }
    return placed;
}

double Row_Height(const Report_Row& row, double caption_w, double width)
{
    if (caption_w <= 0)
        caption_w = -Cell_Pad;   // the value takes the whole width
    // The room beside the caption column, less padding on both sides and slack.
    const double value_w = width - caption_w - 2 * Cell_Pad - Measure_Slack;
    double h = Line_Height(Body_Font());
    // Wrapped rows are measured as one free text; other rows by the number of lines their placed
    // parts use.
    if (row.Wrapped)
        h = std::max(h, Wrapped_Height(Body_Font(), value_w, Free_Text(Row_Value(row))));
    else if (const std::vector<Placed_Part> parts = Place_Parts(row, value_w); !parts.empty())
        h = std::max(h, (parts.back().Line + 1) * Line_Height(Body_Font()));
    // A caption wider than its column wraps.
    if (caption_w > 0)
        h = std::max(h, Wrapped_Height(Body_Font(),
                                       caption_w - 2 * Cell_Pad - Measure_Slack - (row.Indented ? Indent : 0),
                                       row.Caption));
    // Row_Pad is added above and below the row.
    return h + 2 * Row_Pad;
}

} // namespace

// Uses the same Caption_Width and Row_Height as Paint_Group, so the measured height matches the
// painted rows; the painted frame stops at the last row, and the extra 4 lies below it.
double Group_Height(const Report_Group& group, double width)
{
    const double caption_w = Caption_Width(group, width);
    double h = Box_Title_H;
    for (const Report_Row& row : group.Rows)
        h += Row_Height(row, caption_w, width);
    return h + 4;
}

void Paint_Box_Title(QPainter& p, const QRectF& rect, const QString& title)
{
    // The bar spans the full width at Box_Title_H and is filled; the title is elided to fit inside
    // the padding.
    const QRectF bar(rect.left(), rect.top(), rect.width(), Box_Title_H);
    p.fillRect(bar, Title_Fill);
    p.setFont(Bold_Font());
    p.setPen(Ink);
    p.drawText(bar.adjusted(Cell_Pad, 0, -Cell_Pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
               Elided(Bold_Font(), title, bar.width() - 2 * Cell_Pad));
}

void Paint_Group(QPainter& p, const QRectF& rect, const Report_Group& group)
{
    Paint_Box_Title(p, rect, group.Title);
    const double caption_w = Caption_Width(group, rect.width());
    double y = rect.top() + Box_Title_H;
    p.setFont(Body_Font());
    for (size_t i = 0; i < group.Rows.size(); ++i) {
        const Report_Row& row = group.Rows[i];
        const double h = Row_Height(row, caption_w, rect.width());
        // A rule is drawn between rows, never above the first one.
        if (i > 0) {
            p.setPen(QPen(Rule, 1.5));
            p.drawLine(QPointF(rect.left() + Cell_Pad, y), QPointF(rect.right() - Cell_Pad, y));
        }
        const double indent = row.Indented ? Indent : 0;
        p.setPen(Ink);
        if (caption_w > 0)
            p.drawText(QRectF(rect.left() + Cell_Pad + indent, y + Row_Pad, caption_w - 2 * Cell_Pad - indent,
                              h - 2 * Row_Pad),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.Caption);
        // Values start just right of the caption column, or at the padding when there is none.
        const double value_left = caption_w > 0 ? caption_w + Cell_Pad : Cell_Pad;
        const QRectF value(rect.left() + value_left, y + Row_Pad, rect.width() - value_left - Cell_Pad,
                           h - 2 * Row_Pad);
        if (row.Wrapped) {
            p.drawText(value, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Free_Text(Row_Value(row)));
        } else {
            // Each part in its own colour; the unit goes with the last.
            const double line_h = Line_Height(Body_Font());
            // Parts are placed within the value width minus slack, as Row_Height measures them.
            // Each part is elided to the room left before the box's right edge.
            for (const Placed_Part& part : Place_Parts(row, value.width() - Measure_Slack)) {
                const double x = value.left() + part.X;
                const double room = value.right() - x;
                p.setPen(part.Enabled ? Ink : Grey_Ink);
                p.drawText(QRectF(x, value.top() + part.Line * line_h, room, line_h), Qt::AlignLeft | Qt::AlignTop,
                           Elided(Body_Font(), part.Text, room));
            }
        }
        y += h;
    }
    // The frame is drawn last, around the title and all rows, with a thicker pen than the rules
    // between rows.
    p.setPen(QPen(Rule, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect.left(), rect.top(), rect.width(), y - rect.top()));
}

// The height covers the text line and 20 more units, enough to hold the rule drawn 6 below the
// text line.
double Heading_Height() { return Line_Height(Heading_Font()) + 20; }

void Paint_Heading(QPainter& p, const QRectF& rect, const QString& text)
{
    p.setFont(Heading_Font());
    p.setPen(Ink);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop, Elided(Heading_Font(), text, rect.width()));
    p.setPen(QPen(Ink, 3));
    const double y = rect.top() + Line_Height(Heading_Font()) + 6;
    p.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
}

} // namespace Report_Parts
