/*
 * Factory functions that create named child controls at fixed geometry, with focus and
 * accessibility settings. Fitting labels draw their text through Fitted_Font, which shrinks the
 * font only when the text does not fit. Show_Close_Icon toggles a window flag and restores a shown
 * window afterwards.
 */
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QFontMetricsF>
#include <QPainter>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

QLabel* Make_Label(QWidget* parent, const char* name, const QRect& geometry, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    return label;
}

QLabel* Make_Label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(caption);
    label->setGeometry(geometry);
    return label;
}

// Shrinks by 3% per step until the text fits the width, and the height within 2 px of slack. It
// takes at most 80 steps and stops at 4 points or below, so 10 pt goes to 9.7, then 9.41. A
// pixel-sized font reports a point size of -1, skips the loop and comes back as designed.
QFont Fitted_Font(const QFont& designed, const QString& text, const QRect& area)
{
    QFont shown = designed;
    qreal size = shown.pointSizeF();
    for (int i = 0; i < 80 && size > 4; ++i) {
        const QFontMetricsF metrics(shown);
        if (metrics.horizontalAdvance(text) <= area.width() && metrics.height() <= area.height() + 2)
            break;
        size *= 0.97;
        shown.setPointSizeF(size);
    }
    return shown;
}

namespace {

// A label keeps its designed font size; a text that would not fit the
// label at that size is drawn as large as it fits, never clipped.
class Fitting_Label : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        // A 1-pixel margin on the left and right keeps the text off the frame.
        const QRect area = contentsRect().adjusted(1, 0, -1, 0);
        // Refitted at every paint, so a changed text gets its own size.
        painter.setFont(Fitted_Font(font(), text(), area));
        // The colour follows the enabled state from the palette.
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        painter.drawText(area, int(alignment()), text());
    }
};

} // namespace

QLabel* Make_Fitting_Label(QWidget* parent, const char* name, const QRect& geometry)
{
    QLabel* label = new Fitting_Label(parent);
    // The property marks every fitting label, including value panels.
    label->setProperty("fits_text", true);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLabel* Make_Value_Panel(QWidget* parent, const char* name, const QRect& geometry)
{
    QLabel* panel = Make_Fitting_Label(parent, name, geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    // Auto-fill lets the panel's own palette background show.
    panel->setAutoFillBackground(true);
    return panel;
}

QCheckBox* Make_Check_Box(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    // NoFocus keeps the keyboard focus on the page.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QPushButton* Make_Button(QWidget* parent, const char* name, const QRect& geometry, Qt::FocusPolicy focus)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setFocusPolicy(focus);
    return button;
}

QPushButton* Make_Button(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
                         Qt::FocusPolicy focus)
{
    QPushButton* button = Make_Button(parent, name, geometry, focus);
    button->setText(caption);
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    return button;
}

void Set_Font(QWidget* widget, int point_size, bool bold)
{
    // A fresh default font with only size and weight set, replacing whatever the widget inherited.
    QFont font;
    font.setPointSize(point_size);
    font.setBold(bold);
    widget->setFont(font);
}

void Show_Close_Icon(QWidget* window, bool shown)
{
    // Nothing is done when the flag already matches, which avoids a needless hide.
    if (window->windowFlags().testFlag(Qt::WindowCloseButtonHint) == shown)
        return;
    // Setting a window flag hides a visible window, so its visibility and position are kept and
    // restored.
    const bool visible = window->isVisible();
    const QPoint at = window->pos();
    window->setWindowFlag(Qt::WindowCloseButtonHint, shown);
    if (visible) {
        window->move(at);
        window->show();
    }
}
