#include "widgets/Quorel_Make_Controls_Form.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

QLabel* Make_Label(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

QLabel* Make_Value_Panel(QWidget* parent, const char* name, const QRect& geometry)
{
    QLabel* panel = Make_Label(parent, name, geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setAutoFillBackground(true);
    return panel;
}

QCheckBox* Make_Check_Box(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QPushButton* Make_Button(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

void Set_Font(QWidget* widget, int point_size, bool bold)
{
    QFont font;
    font.setPointSize(point_size);
    font.setBold(bold);
    widget->setFont(font);
}

void Show_Close_Icon(QWidget* window, bool shown)
{
    if (window->windowFlags().testFlag(Qt::WindowCloseButtonHint) == shown)
        return;
    const bool visible = window->isVisible();
    const QPoint at = window->pos();
    window->setWindowFlag(Qt::WindowCloseButtonHint, shown);
    if (visible) {
        window->move(at);
        window->show();
    }
}
