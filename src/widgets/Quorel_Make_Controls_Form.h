#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

// Named controls placed at their designed position on a page or a dialog.
// Every form makes its labels and push buttons here.

QLabel* Make_Label(QWidget* parent, const char* name, const QRect& geometry,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// A fixed caption, which is also the label's accessible name.
QLabel* Make_Label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
// A value display: the text centred in a sunken panel with its own colours,
// drawn at its font's size or, where the value would not fit, as large as fits.
QLabel* Make_Value_Panel(QWidget* parent, const char* name, const QRect& geometry);
// A caption that shrinks its text, not cuts it, where the designed size
// does not fit (a longer language, a larger common font).
QLabel* Make_Fitting_Label(QWidget* parent, const char* name, const QRect& geometry);
// The font such a label draws text with inside area: the designed one, or
// smaller where the text would not fit. Both labels carry the property
// "fits_text".
QFont Fitted_Font(const QFont& designed, const QString& text, const QRect& area);
// A push button the keyboard reaches only with Tab (the page's keys are hot
// keys); a dialog's buttons take Qt::StrongFocus, a click focuses them too.
QPushButton* Make_Button(QWidget* parent, const char* name, const QRect& geometry,
                         Qt::FocusPolicy focus = Qt::TabFocus);
// With its caption; the accessible name is the caption without its '&' mark.
QPushButton* Make_Button(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
                         Qt::FocusPolicy focus = Qt::TabFocus);
// A check box that leaves the keyboard focus with the page (its caption is
// a label of its own beside it).
QCheckBox* Make_Check_Box(QWidget* parent, const char* name, const QRect& geometry);
// A font of the control's own, so the window's scaling grows it with the page.
void Set_Font(QWidget* widget, int point_size, bool bold);
// Shows or hides a window's close icon. Changing the flag hides the window,
// so a shown window is shown again, where it was.
void Show_Close_Icon(QWidget* window, bool shown);
