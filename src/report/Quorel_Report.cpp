// The report's layout: its blocks flowed over the A4 pages, painted onto a device or written as PDF.

#include "report/Quorel_Report.h"

#include "calibration/Quorel_Calibration_Editor.h"
#include "calibration/Quorel_Calibration_Map.h"
#include "config/Quorel_Configuration.h"
#include "core/Quorel_Atomic_Save.h"
#include "report/Quorel_Report_Parts.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <functional>

using namespace Report_Parts;

namespace {

// ---------------------------------------------------------------- the flow of blocks over the pages

using Painter_Fn = std::function<void(QPainter&, const QRectF&)>;

// One block placed on a page in report units, with the function that paints it there.
struct Placed
{
    int Page = 0;
    QRectF Rect;
    Painter_Fn Paint;
};

// Blocks go down the page; half-width blocks fill the left column, then the
// right one, then the next page. A block that does not fit below starts a
// new page unless it already stands at the top.
class Flow
{
public:
    // first_top lies below the first page's header.
    explicit Flow(double first_top) : y_(first_top) {}

    // A full-width block; keep: the height that must fit below it too.
    // gap: the space below it.
    void Full(double height, Painter_Fn paint, double keep = 0, double gap = Gap)
    {
        End_Columns();
        // A new page starts only when the block and its keep do not fit and the flow is not
        // already at the body's top, so a block taller than the body is still placed at the top.
        if (y_ + height + keep > Body_Bottom && y_ > Body_Top + 1)
            New_Page();
        items_.push_back({page_, QRectF(Margin_X, y_, Body_W, height), std::move(paint)});
        y_ += height + gap;
    }

    void Half(double height, Painter_Fn paint)
    {
        // The first half block of a run records the top that both columns share.
        if (!in_columns_) {
            in_columns_ = true;
            column_ = 0;
            column_top_ = y_;
            column_y_[0] = column_y_[1] = y_;
        }
        // When the left column is full the block moves to the right one; if that is full too, a
        // new page restarts both columns at the body's top.
        if (column_y_[column_] + height > Body_Bottom && column_y_[column_] > column_top_ + 1) {
            if (column_ == 0) {
                column_ = 1;
            }
            if (column_ == 1 && column_y_[1] + height > Body_Bottom && column_y_[1] > column_top_ + 1) {
                New_Page();
                in_columns_ = true;
                column_ = 0;
                column_top_ = y_;
                column_y_[0] = column_y_[1] = y_;
            }
        }
        // Column 1 lies one half width plus the column gap to the right.
        const double x = Margin_X + column_ * (Half_W + Column_Gap);
        items_.push_back({page_, QRectF(x, column_y_[column_], Half_W, height), std::move(paint)});
        // Only the current column grows; End_Columns continues below the longer one.
        column_y_[column_] += height + Gap;
    }

    // Half-width blocks in their order over two columns: the left column
    // first, then the right one, each page's pair about even once the rest
    // fits on the page.
    void Columns(const std::vector<std::pair<double, Painter_Fn>>& blocks)
    {
        End_Columns();
        size_t i = 0;
        while (i < blocks.size()) {
            // A new page starts when even the first remaining block does not fit.
            if (y_ + blocks[i].first > Body_Bottom && y_ > Body_Top + 1)
                New_Page();
            double rest = 0;
            // rest is the height of every remaining block with its gap.
            for (size_t k = i; k < blocks.size(); ++k)
                rest += blocks[k].first + Gap;
            // The target is half of the rest, at least the first block and at most the room left.
            // Ignoring Gap, heights 300, 200 and 200 give a rest of 700 and a target of 350, so
            // the left column takes 300 and stops before 500, and the right column takes the other
            // two.
            const double target = std::min(Body_Bottom - y_, std::max(rest / 2, blocks[i].first + Gap));
            double y[2] = {y_, y_};
            for (int column = 0; column < 2; ++column) {
                bool first = true;
                while (i < blocks.size()) {
                    const double h = blocks[i].first;
                    const bool fits = y[column] + h <= Body_Bottom;
                    // The right column has no evenness limit and takes whatever fits.
                    const bool even = column == 1 || y[column] + h + Gap - y_ <= target + 1;
                    // After its first block, a column takes a block only if it fits and, on the
                    // left, stays within the target.
                    if (!first && !(fits && even))
                        break;
                    // A column's first block goes in even when it does not fit, but only while
                    // that column stands at the body's top.
                    if (first && !fits && y[column] > Body_Top + 1)
                        break;
                    const double x = Margin_X + column * (Half_W + Column_Gap);
                    items_.push_back({page_, QRectF(x, y[column], Half_W, h), blocks[i].second});
                    y[column] += h + Gap;
                    ++i;
                    first = false;
                }
            }
            // The flow goes on below the longer column.
            y_ = std::max(y[0], y[1]);
            // Blocks that are left over continue on the next page with a fresh pair of columns.
            if (i < blocks.size())
                New_Page();
        }
    }

    // The next half-width block goes into the right column.
    void Column_Break()
    {
        // Outside a column run this has no effect, and the next Half starts in the left column.
        if (in_columns_)
            column_ = 1;
    }

    void End_Columns()
    {
        if (!in_columns_)
            return;
        in_columns_ = false;
        y_ = std::max(column_y_[0], column_y_[1]);
    }

    void New_Page()
    {
        ++page_;
        y_ = Body_Top;
        // A new page ends any column run; Half starts a new run if it continues.
        in_columns_ = false;
    }

    double Room() const { return Body_Bottom - y_; }
    const std::vector<Placed>& Items() const { return items_; }
    // page_ counts from zero.
    int Pages() const { return page_ + 1; }

private:
    std::vector<Placed> items_;
    int page_ = 0;
    double y_;
    bool in_columns_ = false;
    int column_ = 0;
    double column_top_ = 0;
    double column_y_[2] = {0, 0};
};

// ---------------------------------------------------------------- the whole report

struct Layout
{
    std::vector<Placed> Items;
    int Pages = 1;
};

Layout Lay_Out(const Report_Input& input)
{
    const Report_Facts& facts = input.Facts;
    // On the first page the flow starts below the header.
    Flow flow(Body_Top + Header_Height(facts) + Gap);

    // Car, owner and dates on the left; the ECU, service time and password on the right.
    const std::vector<Report_Group> client = Report_Client(input.Config, facts);
    for (size_t i = 0; i < client.size(); ++i) {
        // The first three client groups fill the left column and the rest go to the right one.
        if (i == 3)
            flow.Column_Break();
        // Copied so that each closure owns its group after the loop.
        const Report_Group group = client[i];
        flow.Half(Group_Height(group, Half_W), [group](QPainter& p, const QRectF& r) { Paint_Group(p, r, group); });
    }

    // The comments, line by line so that long ones go on over the page.
    const QStringList lines = Comment_Lines(input.Config.Car_Comments);
    if (!lines.isEmpty()) {
        const QString title = T("GroupBox_CFG_Comments", "Comments");
        const double line_h = Line_Height(Body_Font());
        // The title keeps one line height below it, so it is never left alone at the page's foot.
        flow.Full(Box_Title_H, [title](QPainter& p, const QRectF& r) { Paint_Box_Title(p, r, title); }, line_h, 10);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines[i];
            // Each line is its own block so that long comments can break between pages; only the
            // last line gets the normal gap.
            flow.Full(line_h, [line](QPainter& p, const QRectF& r) {
                p.setFont(Body_Font());
                p.setPen(Ink);
                p.drawText(r.adjusted(Cell_Pad, 0, -Cell_Pad, 0), Qt::AlignLeft | Qt::AlignTop, line);
            }, 0, i + 1 == lines.size() ? Gap : 0);
        }
    }

    // The configuration, group by group in the option list's order.
    const std::vector<Report_Group> groups = Report_Configuration(input.Config, facts);
    const QString configuration = T("Report_Configuration", "Configuration");
    flow.Full(Heading_Height(), [configuration](QPainter& p, const QRectF& r) { Paint_Heading(p, r, configuration); },
              groups.empty() ? 0 : Group_Height(groups.front(), Half_W));
    std::vector<std::pair<double, Painter_Fn>> blocks;
    for (const Report_Group& group : groups)
        blocks.emplace_back(Group_Height(group, Half_W),
                            [group](QPainter& p, const QRectF& r) { Paint_Group(p, r, group); });
    flow.Columns(blocks);

    // The calibration map: the graph and its points.
    const double graph_h = Body_W * Calibration_Editor::Image_Height / Calibration_Editor::Image_Width;
    const Table points = Map_Table(input.Map);
    const QString map_title = T("Report_Calibration_Map", "Calibration map");
    // The closure holds a pointer to input.Map, so painting needs that input to still exist;
    // Paint_Report lays out and paints within one call.
    const Calibration_Map* map = &input.Map;
    const bool grid = facts.Map_Grid;
    // Heading, graph and points form one block and therefore stay together on one page, with 30
    // units between the graph and the table.
    flow.Full(Heading_Height() + graph_h + 30 + Table_Height(points),
              [map_title, map, grid, points, graph_h](QPainter& p, const QRectF& r) {
                  Paint_Heading(p, QRectF(r.left(), r.top(), r.width(), Heading_Height()), map_title);
                  Paint_Map(p, QRectF(r.left(), r.top() + Heading_Height(), r.width(), graph_h), *map, grid);
                  Paint_Table(p, QRectF(r.left(), r.top() + Heading_Height() + graph_h + 30, r.width(),
                                        Table_Height(points)),
                              points);
              });

    // The correction grids.
    const QString correction = T("Report_Correction", "Correction factors");
    const Grid_Kind kinds[] = {Grid_Kind::Pressure_Factor, Grid_Kind::Gas_Offset, Grid_Kind::Petrol_Offset};
    const char* names[][2] = {{"CFG_Option_Factor_Press_Petrol", "Pressure factors"},
                              {"CFG_Option_Factor_Press_Power", "Offset gas"},
                              {"CFG_Option_Factor_OffSet_Petrol", "Offset petrol"}};
    // The correction heading goes before the first table only, kept with its height; with no
    // tables there is no heading.
    bool first = true;
    for (int i = 0; i < 3; ++i) {
        for (const Table& table : Grid_Tables(input.Grids, kinds[i], T(names[i][0], names[i][1]), facts.Grid_Axes_Known)) {
            const double h = Table_Height(table);
            if (first) {
                flow.Full(Heading_Height(), [correction](QPainter& p, const QRectF& r) { Paint_Heading(p, r, correction); },
                          h);
                first = false;
            }
            flow.Full(h, [table](QPainter& p, const QRectF& r) { Paint_Table(p, r, table); });
        }
    }

    // The signatures close the report.
    flow.Full(Signature_Height(), [](QPainter& p, const QRectF& r) { Paint_Signatures(p, r); });

    Layout layout;
    layout.Items = flow.Items();
    layout.Pages = flow.Pages();
    return layout;
}

} // namespace

int Paint_Report(QPagedPaintDevice& device, const Report_Input& input)
{
    const Layout layout = Lay_Out(input);
    QPainter p;
    // A painter that cannot begin yields 0 pages.
    if (!p.begin(&device))
        return 0;
    // A4 in tenths of a millimetre, scaled to the device's paper.
    const QRectF paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    // One scale for both axes, chosen to fit the page; at Report_PDF's 254 dpi one pixel is a
    // tenth of a millimetre, so on A4 the scale is 1.
    const double scale = std::min(paper.width() / Page_W, paper.height() / Page_H);
    for (int page = 0; page < layout.Pages; ++page) {
        // A failed page break ends painting and reports 0 pages.
        if (page > 0 && !device.newPage()) {
            p.end();
            return 0;
        }
        p.resetTransform();
        // Centres the page horizontally and keeps it at the top.
        p.translate((paper.width() - Page_W * scale) / 2, 0);
        p.scale(scale, scale);
        if (page == 0)
            Paint_First_Header(p, input.Facts);
        for (const Placed& item : layout.Items)
            if (item.Page == page) {
                // save and restore keep one block's pen and font changes from reaching the next
                // block.
                p.save();
                item.Paint(p, item.Rect);
                p.restore();
            }
        // The frame is painted after the blocks and numbers the pages from 1.
        Paint_Page_Frame(p, input.Facts, page + 1, layout.Pages);
    }
    // A failing end also counts as 0 pages.
    return p.end() ? layout.Pages : 0;
}

QByteArray Report_PDF(const Report_Input& input, int* pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    int count = 0;
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // One device pixel is a tenth of a millimetre.
        writer.setResolution(254);
        writer.setTitle(T("Report_Title", "Installation report") + QStringLiteral(" ") + input.Facts.Car_Num);
        writer.setCreator(input.Facts.Program);
        count = Paint_Report(writer, input);
    }
    buffer.close();
    if (pages)
        *pages = count;
    // A failed painting returns no bytes at all, which Write_Report_PDF treats as an error.
    if (count == 0)
        bytes.clear();
    return bytes;
}

std::optional<QString> Write_Report_PDF(const QString& path, const Report_Input& input)
{
    const QByteArray pdf = Report_PDF(input);
    if (pdf.isEmpty())
        return QStringLiteral("the report could not be painted");
    // Atomic_Save's error text is passed on; nullopt means the file was written.
    const Atomic_Save_Result saved = Atomic_Save(path, pdf);
    if (!saved.Ok)
        return saved.Error;
    return std::nullopt;
}
