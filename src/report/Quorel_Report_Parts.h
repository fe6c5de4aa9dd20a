#pragma once

// What the report's files share: texts, the A4 page, its inks and fonts, and the painters of its blocks.

#include "report/Quorel_Report.h"

#include "calibration/Quorel_Factor_Cells.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace Report_Parts {

// ---------------------------------------------------------------- texts and fonts

QString T(const char* key, const char* fallback = nullptr);
QString On_Off(bool on);

// Page coordinates in tenths of a millimetre on A4.
constexpr double Page_W = 2100;
constexpr double Page_H = 2970;
constexpr double Margin_X = 150;
constexpr double Body_W = Page_W - 2 * Margin_X;
constexpr double Body_Top = 150;
constexpr double Body_Bottom = Page_H - 170;
constexpr double Footer_Y = Page_H - 120;
constexpr double Gap = 40;
constexpr double Column_Gap = 60;
constexpr double Half_W = (Body_W - Column_Gap) / 2;

inline const QColor Ink(0, 0, 0);
inline const QColor Grey_Ink(0x8A, 0x8A, 0x8A);
inline const QColor Rule(0xA8, 0xA8, 0xA8);
inline const QColor Title_Fill(0xDC, 0xEA, 0xDC);
inline const QColor Heading_Fill(0xF0, 0xF0, 0xF0);

// A font of the given points in page units (1 pt = 3.528 tenths of a mm).
QFont Font(double points, bool bold = false);
QFont Body_Font();
QFont Bold_Font();
QFont Small_Font();
QFont Cell_Font();
QFont Heading_Font();
QFont Title_Font();

double Line_Height(const QFont& font);
double Wrapped_Height(const QFont& font, double width, const QString& text);
// A text cut to what fits on one line of width.
QString Elided(const QFont& font, const QString& text, double width);
// Free texts are kept to a few lines.
QString Free_Text(const QString& text);

// ---------------------------------------------------------------- a group of captions and values

constexpr double Box_Title_H = 52;
constexpr double Row_Pad = 7;
constexpr double Cell_Pad = 14;
constexpr double Indent = 40;
// Text is measured this much narrower than it is painted: the device's
// metrics may differ from the measure's by a fraction.
constexpr double Measure_Slack = 12;

double Group_Height(const Report_Group& group, double width);
void Paint_Box_Title(QPainter& p, const QRectF& rect, const QString& title);
void Paint_Group(QPainter& p, const QRectF& rect, const Report_Group& group);
double Heading_Height();
void Paint_Heading(QPainter& p, const QRectF& rect, const QString& text);

// ---------------------------------------------------------------- tables

struct Table
{
    QString Title;
    QString Note;                  // under the title, may be empty
    std::vector<QStringList> Rows;   // row 0 and column 0 are headings
    double Column_Max = 200;       // widest column
    QFont Font = Cell_Font();
};

double Table_Row_H(const Table& table);
double Table_Height(const Table& table);
void Paint_Table(QPainter& p, const QRectF& rect, const Table& table);
// A grid cut into tables that fit the page: columns into pieces no wider
// than the body, rows into pieces no longer than a page; the headings are
// repeated in every piece.
std::vector<Table> Grid_Tables(const Factor_Grids& grids, Grid_Kind kind, const QString& title, bool axes_known);

// ---------------------------------------------------------------- the calibration map

// Its graph, drawn in the tab's design pixels, scaled to the rectangle.
void Paint_Map(QPainter& p, const QRectF& rect, const Calibration_Map& map, bool grid);
// Its points: petrol time and factor of each.
Table Map_Table(const Calibration_Map& map);

// ---------------------------------------------------------------- page header, footer, comments and signatures

double Header_Height(const Report_Facts& facts);
void Paint_First_Header(QPainter& p, const Report_Facts& facts);
void Paint_Page_Frame(QPainter& p, const Report_Facts& facts, int page, int pages);
// The comment's lines as the page width breaks them.
QStringList Comment_Lines(const QString& comments);
double Signature_Height();
void Paint_Signatures(QPainter& p, const QRectF& rect);

} // namespace Report_Parts
