// The report's calibration map: the graph as the Calibration tab draws it, and the table of its points.

#include "report/Quorel_Report_Parts.h"

#include "calibration/Quorel_Calibration_Colours.h"
#include "calibration/Quorel_Calibration_Editor.h"
#include "calibration/Quorel_Calibration_Map.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPolygonF>

#include <algorithm>
#include <utility>

namespace Report_Parts {

namespace {

// The graph's colours, as the Calibration tab draws them.
using Calibration_Colours::Face;
using Calibration_Colours::Magenta;
using Calibration_Colours::Mint;
using Calibration_Colours::Point_Yellow;
using Calibration_Colours::Yellow;

} // namespace

// Everything is drawn in the tab's design pixels, W by H, scaled so the whole image fills rect;
// the scale is not uniform when rect's shape differs from W:H. save() and restore() bracket every
// transform and clip change, so the caller's painter comes back as it was, and the outer frame is
// then drawn in the caller's own units.
void Paint_Map(QPainter& p, const QRectF& rect, const Calibration_Map& map, bool grid)
{
    using E = Calibration_Editor;
    const int W = E::Image_Width, H = E::Image_Height;
    const int plot_w = E::Plot_Width, plot_h = E::Plot_Height;
    p.save();
    p.translate(rect.topLeft());
    p.scale(rect.width() / W, rect.height() / H);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, W, H), Face);
    // The yellow band runs from 20 px below the plot to the image's bottom and holds the petrol
    // scale.
    p.fillRect(QRectF(0, plot_h + 20, W, H - (plot_h + 20)), Yellow);

    // Title: Diagram Petrol - Factor, each word on its colour.
    QFont title_font = Body_Font();
    title_font.setPixelSize(13);
    title_font.setBold(true);
    p.setFont(title_font);
    const QFontMetricsF title(title_font);
    const std::pair<QString, QColor> parts[] = {
        {T("Diagram", "Diagram") + QLatin1Char(' '), Face},
        {T("Petrol", "Petrol"), Yellow},
        {QStringLiteral(" - "), Face},
        {T("Factor", "Factor"), Mint},
    };
    double title_width = 0;
    for (const auto& [text, colour] : parts)
        title_width += title.horizontalAdvance(text);
    // The run of words is centred on the image, then moved 10 px right.
    double x = (W - title_width) / 2 + 10;
    p.setPen(Ink);
    for (const auto& [text, colour] : parts) {
        // Each box is exactly as wide as its text's advance, so the coloured fills touch with no
        // gap; every word is written in Ink.
        const QRectF box(x, 2, title.horizontalAdvance(text), title.height());
        p.fillRect(box, colour);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
        x += box.width();
    }

    // Petrol scale under the plot, in ms; factor scale on both sides.
    QFont scale_font = Body_Font();
    scale_font.setPixelSize(11);
    p.setFont(scale_font);
    const QFontMetricsF scale(scale_font);
    for (int ms = 0; ms <= 25; ms += 5) {
        const QString text = QString::number(ms);
        // X_Of takes the unit of Petrol_Time, which the table divides by 1000 to show
        // milliseconds, so ms * 1000 places each label; the labels run 0, 5, … 25, each in a 40 px
        // box centred on its position.
        const double centre = E::Plot_Left + E::X_Of(ms * 1000);
        p.drawText(QRectF(centre - 20, plot_h + 22, 40, scale.height()), Qt::AlignHCenter | Qt::AlignTop, text);
    }
    p.drawText(QRectF(W - 60, plot_h + 22, 56, scale.height()), Qt::AlignRight | Qt::AlignTop, T("Dim_MS_Short", "ms"));
    // The mint bands left and right of the plot carry the factor labels.
    p.fillRect(QRectF(0, E::Plot_Top, E::Plot_Left, plot_h), Mint);
    p.fillRect(QRectF(plot_w + E::Plot_Left, E::Plot_Top, W - (plot_w + E::Plot_Left), plot_h), Mint);
    const QLocale locale = QLocale::system();
    for (int f = 2000; f <= 18000; f += 2000) {
        // Factors are in ten-thousandths: 2000 shows as "0.20" and 18000 as "1.80", with the
        // system locale's decimal mark.
        const QString text = locale.toString(f / 10000.0, 'f', 2);
        const double middle = E::Plot_Top + E::Y_Of(f);
        // The same label is written in both side bands, at the same height.
        for (double left : {0.0, double(plot_w + E::Plot_Left)})
            p.drawText(QRectF(left, middle - scale.height() / 2, E::Plot_Left, scale.height()), Qt::AlignCenter, text);
    }

    // The plot.
    p.translate(E::Plot_Left, E::Plot_Top);
    // After the translate the plot starts at 0,0, so X_Of and Y_Of give positions directly.
    const QRectF plot(0, 0, plot_w, plot_h);
    p.fillRect(plot, Face);
    // The clip keeps the grid, curve and markers inside the plot.
    p.setClipRect(plot);
    if (grid) {
        p.setPen(QPen(Ink, 0.6, Qt::DotLine));
        // Vertical lines every 1000 units, that is every millisecond, and horizontal lines every
        // 2000 factor units; the lines at the plot's edges are left out.
        for (int t = 1000; t < 25000; t += 1000)
            p.drawLine(QPointF(E::X_Of(t), 0), QPointF(E::X_Of(t), plot_h));
        for (int f = 2000; f < 20000; f += 2000)
            p.drawLine(QPointF(0, E::Y_Of(f)), QPointF(plot_w, E::Y_Of(f)));
    }
    // A loaded map is drawn as it stands; points far outside stay outside.
    auto at = [&map](int k) {
        // Each coordinate is bounded to -1000..2000 px, so extreme values still give bounded
        // points; whatever falls outside the plot is hidden by the clip.
        const double px = std::clamp(double(E::X_Of(map.Petrol_Time[size_t(k)])), -1000.0, 2000.0);
        const double py = std::clamp(double(E::Y_Of(map.Factor[size_t(k)])), -1000.0, 2000.0);
        return QPointF(px, py);
    };
    QPolygonF curve;
    // The vertices follow the map's point order, and the polyline joins them in that order, not
    // sorted by time.
    for (int k = 0; k < Calibration_Map::Point_Count; ++k)
        curve << at(k);
    p.setPen(QPen(Magenta, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(curve);
    // Markers come after the curve so they sit on top of it: an Ink ring of radius 6, then a thick
    // yellow dot.
    for (const QPointF& centre : curve) {
        p.setPen(QPen(Ink, 2));
        p.drawEllipse(centre, 6, 6);
        p.setPen(QPen(Point_Yellow, 4));
        p.drawEllipse(centre, 2, 2);
    }
    // Clipping is turned off first so the plot's border stroke is not cut along the clip edge.
    p.setClipping(false);
    p.setPen(QPen(Ink, 1));
    p.drawRect(plot);
    p.restore();
    // The frame is drawn after restore(), in the caller's coordinates, so its pen width is in page
    // units.
    p.setPen(QPen(Ink, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
}

Table Map_Table(const Calibration_Map& map)
{
    const QLocale locale = QLocale::system();
    Table table;
    table.Font = Small_Font();
    // There are Point_Count + 1 columns, each at most Body_W / (Point_Count + 2) wide, so the
    // table stays within the body width.
    table.Column_Max = Body_W / (Calibration_Map::Point_Count + 2);
    QStringList points{T("Report_Point", "Point")};
    QStringList petrol{T("Petrol", "Petrol") + QStringLiteral(", ") + T("Dim_MS_Short", "ms")};
    QStringList factor{T("Factor", "Factor")};
    for (int k = 0; k < Calibration_Map::Point_Count; ++k) {
        points << QString::number(k);
        // Times show as milliseconds and factors as whole units, both with two decimals: 2500
        // becomes "2.50" and 12500 becomes "1.25".
        petrol << locale.toString(map.Petrol_Time[size_t(k)] / 1000.0, 'f', 2);
        factor << locale.toString(map.Factor[size_t(k)] / 10000.0, 'f', 2);
    }
    table.Rows = {points, petrol, factor};
    return table;
}

} // namespace Report_Parts
